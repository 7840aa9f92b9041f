// The commands of "Tisky" and "Alergeny" from the real main window: the dialog prepared for each
// report, "tisknout" opening the preview on page 1, "zpět" showing nothing.
#include "reportfixture.h"

#include "app/vyber.h"
#include "reporting/dotisku.h"
#include "reports/register.h"
#include "support/whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace testing_support;
using namespace reports_test;

namespace {

// Drives the report commands through the real main window: each case clicks a picture button or
// triggers a menu action, waits for the modal dialog or preview with whenShown, and checks what
// appears. SetUp fills the store, gives one article allergen 7, registers the commands with kToday
// as their date and builds the window on the test database with the scripted prompter. For dialog
// cases the test checks how the dialog was prepared, applies the choices, arms the wait for the
// preview and presses the first button; ZpetShowsNothing presses the second and expects no
// document. kToday is the date the reports print as today.
const QDate kToday(2026, 12, 1);

// Runs `step` once a modal window of type W is up (a report may take a moment to lay out).
template <class W> void whenShown(std::function<void(W*)> step) {
    // The timer has no parent and is removed with deleteLater once it stops, either when the
    // window appears or after 1000 ticks of 10 ms, about ten seconds, when the test fails instead.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Shared, so every copy of the lambda counts the same ticks.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, waited] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Stopped before step runs, because step may open the next modal window and not return
            // until it closes; a running timer would call step again meanwhile.
            timer->stop();
            timer->deleteLater();
            step(w);
        } else if (++*waited > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected window did not open";
        }
    });
    timer->start();
}

// With dialog false the command opens its preview at once, and check and choices go unused.
struct CommandCase {
    const char* name;
    const char* component;       // menu item, or the picture button
    bool dialog;
    std::function<void(reports::Tvybptisk*)> check;   // how the dialog was prepared
    Choices choices;
    QString firstLine;           // the report's first line on page 1 (its start)
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class ReportCommands : public ::testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override {
        fillStore(db);
        // The allergen table is replaced by code 0 with an empty text and code 7 "Mléko", and
        // flour 120001 gets code 7, so the allergen lists have rows to print.
        db.exec("delete from alergeny");
        db.exec("insert into alergeny (alergen, popis) values (0, \"\"), (7, \"Mléko\")");
        db.exec("update cenik set alergen = 7 where jkpov = \"120001\"");
        // The commands read today from this lambda, so page headers show 01.12.2026 whatever the
        // real date.
        reports::registerCommands(commands, [] { return kToday; });
        app::TForm4Options o;
        o.prompter = &prompter;
        o.connection = db.params();
        o.splash = false;
        w = std::make_unique<app::TForm4>(ws.env(), commands, o);
        // Cleared after the window is built, so only what the command says is counted.
        prompter.clear();
        watchdog();
    }
    void run(const QString& component) {
        // A picture button is looked up by object name first; any other component is taken as an
        // action of the window.
        if (auto* b = w->findChild<QToolButton*>(component)) b->click();
        else w->action(component)->trigger();
    }
    TestDatabase db;
    TestWorkstation ws;
    ui::ScriptedPrompter prompter;
    app::CommandRegistry commands;
    std::unique_ptr<app::TForm4> w;
};

// The March cases expect 1.3.2024 and 30.3.2024 in their first lines from these default choices.
Choices march() { return Choices{}; }
Choices february() {
    Choices c;
    c.from = "2024-02-01";
    c.to = "2024-02-29";
    return c;
}

// From the real clock: the dialogs open on the current date, unlike the printed kToday.
const QDate today = QDate::currentDate();

} // namespace

TEST_P(ReportCommands, TisknoutOpensThePreviewOnPageOne) {
    const CommandCase& c = GetParam();
    int page = -1;
    QString first;
    // Records the page the preview opened on and its first line, then closes it with reject so the
    // command can finish.
    auto onPreview = [&](reporting::TPrevForm* p) {
        page = p->currentPage();
        first = p->document().lines().value(0);
        p->reject();
    };
    // The preview wait is armed inside the dialog step, before the first button is clicked,
    // because the preview opens from that click.
    if (c.dialog) {
        whenShown<reports::Tvybptisk>([&](reports::Tvybptisk* d) {
            c.check(d);
            apply(*d, c.choices);
            whenShown<reporting::TPrevForm>(onPreview);
            QTest::mouseClick(d->suiButton1, Qt::LeftButton);
        });
    } else {
        whenShown<reporting::TPrevForm>(onPreview);
    }
    // The checks below rely on the modal windows having been handled inside this call.
    run(c.component);
    // currentPage counts from 0, while the first line carries page 1 as its prefix.
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(first.startsWith(c.firstLine)) << first.toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("; ").toStdString();
}

class ReportDialogs : public ReportCommands {};

TEST_P(ReportDialogs, ZpetShowsNothing) {
    const CommandCase& c = GetParam();
    // The capture collects every document a preview would show; after the second button it must
    // stay empty.
    reporting::PreviewCapture capture;
    bool asked = false;
    whenShown<reports::Tvybptisk>([&](reports::Tvybptisk* d) {
        asked = true;
        QTest::mouseClick(d->suiButton2, Qt::LeftButton);
    });
    run(c.component);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(capture.documents.empty());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// These cases also feed ReportDialogs; each check states which controls the command enables and
// what they hold.
const std::vector<CommandCase> kDialogCases{
        CommandCase{"ByItem", "Pjmyavdejezaobdob1", true,
                    [](reports::Tvybptisk* d) {
                        EXPECT_FALSE(d->DateEdit3->isEnabled());
                        EXPECT_FALSE(d->jennenul->isEnabled());
                        EXPECT_FALSE(d->jensumar->isEnabled());
                        EXPECT_EQ(d->fromDate(), today);
                        EXPECT_EQ(d->toDate(), today);
                        EXPECT_EQ(d->tickedTypes(), QStringList({"P", "V", "Z"}));
                        EXPECT_EQ(d->sezjkpov1->count(), 7);
                    },
                    march(), "1|title|Přijaté a vydané za období"},
        CommandCase{"ByDocument", "Pijatavydanzaobdobdokladov1", true,
                    [](reports::Tvybptisk* d) {
                        // The by-document command sets Tag 100, offers two types and lists two
                        // entries in JICO.
                        EXPECT_EQ(d->Tag, 100);
                        EXPECT_EQ(d->typyItems.size(), 2);
                        EXPECT_EQ(d->tickedTypes(), QStringList({"P", "V"}));
                        EXPECT_TRUE(d->kumulace->isEnabled());
                        EXPECT_TRUE(d->JICO->isEnabled());
                        EXPECT_EQ(d->JICO->count(), 2);
                        EXPECT_FALSE(d->suiRadioGroup1->isEnabled());
                    },
                    march(), "1|cisloHeader|PŘÍJEMKA | Číslo dokladu | 20240005"},
        CommandCase{"FinalBalances", "Konenstavykdatu1", true,
                    [](reports::Tvybptisk* d) {
                        EXPECT_TRUE(d->invent->isEnabled());
                        EXPECT_FALSE(d->DateEdit1->isEnabled());
                        EXPECT_FALSE(d->typy->isEnabled());
                        EXPECT_EQ(d->atDate(), today);
                    },
                    march(), "1|pageHeader|Ze dne: | 01.12.2026 | Konečné stavy ke dni: 30.3.2024"},
        CommandCase{"PictureButton", "suiImageButton3", true, [](reports::Tvybptisk* d) { EXPECT_TRUE(d->invent->isEnabled()); },
                    march(), "1|pageHeader|Ze dne: | 01.12.2026 | Konečné stavy ke dni: 30.3.2024"},
        CommandCase{"Turnovers", "Potenstavykdatu1", true,
                    [](reports::Tvybptisk* d) {
                        EXPECT_FALSE(d->DateEdit3->isEnabled());
                        EXPECT_FALSE(d->typy->isEnabled());
                        EXPECT_TRUE(d->jennenul->isChecked());
                        EXPECT_FALSE(d->jennenul->isEnabled());
                    },
                    february(), "1|pageHeader|Obraty na kartách za odbobí | Od data: | 1.2.2024"},
        CommandCase{"DocumentList", "Seznamdokladzaobdob1", true,
                    [](reports::Tvybptisk* d) {
                        EXPECT_TRUE(d->sdokl->isEnabled());
                        EXPECT_TRUE(d->kumulace->isEnabled());
                        EXPECT_EQ(d->JICO->count(), 2);
                        EXPECT_FALSE(d->jkpovGroup->isEnabled());
                    },
                    march(), "1|pageHeader|Seznam dokladů za období | Ze dne: | 1.12.2026 | Od data: | 1.3.2024"},
};
// List reports open their preview without a dialog, so check and choices stay empty.
const std::vector<CommandCase> kListCases{
        CommandCase{"Coefficients", "Seznamkoeficient1", false, {}, {}, "1|pageHeader|Seznam zadaných koeficientů | Ze dne: | 1.12.2026"},
        CommandCase{"AllergenTable", "Seznamalergen1", false, {}, {}, "1|title|SEZNAM ALERGENŮ"},
        CommandCase{"ArticleAllergens", "Alergenyknormm1", false, {}, {}, "1|title|SEZNAM DEFINOVANÝCH ALERGENŮ"}};

// ReportCommands runs every case, ReportDialogs only the ones with a dialog.
std::vector<CommandCase> allCases() {
    std::vector<CommandCase> all = kDialogCases;
    all.insert(all.end(), kListCases.begin(), kListCases.end());
    return all;
}

// Names each instance after its case, e.g. Menu/ReportDialogs.ZpetShowsNothing/ByItem.
const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Menu, ReportCommands, ::testing::ValuesIn(allCases()), kCaseName);
INSTANTIATE_TEST_SUITE_P(Menu, ReportDialogs, ::testing::ValuesIn(kDialogCases), kCaseName);
