// "Normy do výdejky" from the main window: the accumulation chosen in TForm15, the shortage list,
// the issue window on the generated lines, saved.
#include "normsfixture.h"
#include "stock/typing.h"

#include "app/commands.h"
#include "app/vyber.h"
#include "norms/register.h"
#include "norms/vyberdledata.h"
#include "stock/register.h"
#include "stock/vydejka.h"
#include "support/mainwindowfixture.h"
#include "support/whenmodal.h"
#include "ui/datagrid.h"

#include "ui/fileopener.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace testing_support;
using namespace stock_test;
using namespace norms_test;

namespace {

// Stands in for the desktop's viewer of local files.
class FileViewer : public QObject {
    Q_OBJECT
public:
    // Paths of the files opened, in order.
    QStringList opened;
public slots:
    // Records the local file path the URL points to.
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// Like whenModal, for a window that opens only after other work (the working window keeps the
// event loop turning meanwhile): waits until it is the modal one.
template <class W> void whenOpened(std::function<void(W*)> step) {
    // Checks every 50 ms and re-arms itself while the active modal widget is not a W; step runs
    // once, on the first check that finds one.
    QTimer::singleShot(50, [step] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()))
            step(w);
        else
            whenOpened<W>(step);
    });
}

} // namespace

TEST(NormsToIssueWindow, AnAccumulationBecomesASavedIssue) {
    MainWindowFixture m;
    auto& db = m.db;
    auto& prompter = m.prompter;
    // Card 101 holds 2 at price 10 and card 102 holds 10 at price 12; sugar has no card, so the
    // issue will have a shortage.
    addArticle(db, "100001", "Mouka hladká");
    addCard(db, "10000101", 10, 2);
    addCard(db, "10000102", 12, 10);
    // Both command sets are registered so the main window has the action triggered below.
    stock::registerCommands(m.commands);
    norms::registerCommands(m.commands);
    auto& mainWindow = m.open();
    prompter.clear();
    watchdog(60000);
    FileViewer viewer;
    // The desktop opener records the path and reports success, so no viewer really starts.
    ui::setDesktopOpener([&viewer](const QString& path) {
        viewer.opened << path;
        return true;
    });
    const QString oznac = mainWindow.session().aktOznac;
    // Labels groups 1 and 2 in every canteen, as these updates have no canteen condition.
    db.exec("update dnorm set oznaceni = \"Třída 1\", skupina = 11 where poradi = 1");
    db.exec("update dnorm set oznaceni = \"Třída 2\", skupina = 12 where poradi = 2");
    // Two accumulations of the session's canteen; the second, 5, splits 4 of flour 75/25 and needs
    // 1 of sugar.
    addAccumulation(db, 4, {{"100001", "Mouka hladká", 1, {{1, 100}}}}, "Rizoto(10/1)", oznac);
    addAccumulation(db, 5,
                    {{"100001", "Mouka hladká", 4, {{1, 75}, {2, 25}}}, {"100002", "Cukr", 1, {{1, 100}}}},
                    "Guláš(30/1), Guláš(10/2)", oznac);

    int chosenFrom = 0;
    // Registered before the action; runs when the choice window is modal, and Button1 takes the
    // selected accumulation 5.
    whenModal<norms::TForm15>([&](norms::TForm15* f) {
        chosenFrom = f->accumulations().list.rowCount();
        // The cursor stands on the last accumulation, which is the one selected.
        EXPECT_EQ(f->selectedRows(), QList<int>{1});
        QTest::mouseClick(f->Button1, Qt::LeftButton);
    });
    // "pokračovat" answers the shortage question raised by the sugar.
    prompter.answer("pokračovat"); // no sugar in store
    QStringList generated;
    bool shortageShaded = false;
    // Waits for the issue window, which opens only after the lines are generated.
    whenOpened<stock::Tfvydejka>([&](stock::Tfvydejka* f) {
        auto& t = f->document().session().dm.table3;
        for (int r = 0; r < t.rowCount(); ++r)
            generated << QStringList{t.valueAt(r, "SKUPINA").toString(), t.valueAt(r, "CISLPOLOZ").toString(),
                                     t.valueAt(r, "ICO").toString(), t.valueAt(r, "MNOZSTVI").toString()}
                             .join("|");
        EXPECT_EQ(f->Memo1->toPlainText(), "Guláš(30/1), Guláš(10/2)");
        // The background colour the grid's delegate gives a row's MNOZSTVI cell.
        const auto shade = [&](int row) {
            return f->gridDelegate
                ->optionFor(QStyleOptionViewItem(), f->gridModel().index(row, f->gridColumn("MNOZSTVI")))
                .backgroundBrush.color();
        };
        // The shortage line, row 3, must be shaded differently from row 0 and in a light colour.
        shortageShaded = t.rowCount() == 4 && shade(3) != shade(0) && shade(3).lightness() > 180;
        // The shortage line is no line to save: it goes.
        f->suitempDBGrid1->setCurrentIndex(f->gridModel().index(3, f->gridColumn("MNOZSTVI")));
        t.setRecNo(3);
        prompter.answer("OK");
        QTest::mouseClick(f->suitempButton9, Qt::LeftButton);
        // Printing is replaced by a no-op before the remaining two buttons finish with the issue.
        f->document().print = [] {};
        QTest::mouseClick(f->suitempButton3, Qt::LeftButton);
        QTest::mouseClick(f->suitempButton6, Qt::LeftButton);
    });
    // Everything above runs inside this call's modal loops; the checks below run after it returns.
    mainWindow.action("iskpodledata1")->trigger();

    EXPECT_EQ(chosenFrom, 2);
    // A need of 4 at 75/25: card 101's 2 and 1 of 102 for group 1, 1 of 102 for group 2, and the
    // missing sugar as a "malo" line.
    EXPECT_EQ(generated, (QStringList{"1|10000101||2", "1|10000102||1", "2|10000102||1", "1||malo|1"}));
    EXPECT_TRUE(shortageShaded);
    EXPECT_EQ(viewer.opened, QStringList{m.ws.env().inProgramDir("_chybi.txt")});
    // Only the three card lines are saved as the issue; the balances fall to 0 and 8, and
    // accumulation 5 is removed while 4 remains.
    EXPECT_EQ(
        db.scalar("select group_concat(concat_ws('|', skupina, cislpoloz, mnozstvi) order by id) from vse "
                  "where typ = \"V\""),
        "1|10000101|2.0000,1|10000102|1.0000,2|10000102|1.0000");
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 0);
    EXPECT_DOUBLE_EQ(balance(db, "10000102"), 8);
    EXPECT_EQ(db.scalar("select group_concat(distinct identv) from prackalv"), "4")
        << "the issued accumulation is gone";
    EXPECT_TRUE(prompter.texts().contains("Doklad byl úspěšně uložen!"))
        << prompter.texts().join(" / ").toStdString();
    // Resets the opener for tests that run later.
    ui::setDesktopOpener({});
}

// The accumulation chosen in the list was issued by another workstation meanwhile: the user is told
// so, and no issue window opens on an empty issue that could only be refused.
TEST(NormsToIssueWindow, AnAccumulationIssuedMeanwhileOpensNoEmptyIssue) {
    MainWindowFixture m;
    auto& db = m.db;
    auto& prompter = m.prompter;
    addArticle(db, "100001", "Mouka hladká");
    addCard(db, "10000101", 10, 20);
    stock::registerCommands(m.commands);
    norms::registerCommands(m.commands);
    auto& mainWindow = m.open();
    prompter.clear();
    watchdog(60000);
    addAccumulation(db, 5, {{"100001", "Mouka hladká", 4, {{1, 100}}}}, "Guláš(30/1)", mainWindow.session().aktOznac);
    whenModal<norms::TForm15>([&](norms::TForm15* f) {
        EXPECT_EQ(f->accumulations().list.rowCount(), 1);
        db.exec("delete from prackalv where identv = 5"); // saved as an issue at another workstation
        QTest::mouseClick(f->Button1, Qt::LeftButton);
    });
    // Polls every 20 ms while the action runs; an issue window that opens is recorded and
    // rejected, so the test cannot wait on it.
    bool issueOpened = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto* f = qobject_cast<stock::Tfvydejka*>(QApplication::activeModalWidget())) {
            issueOpened = true;
            f->reject();
        }
    });
    probe.start(20);
    mainWindow.action("iskpodledata1")->trigger();
    probe.stop();
    EXPECT_FALSE(issueOpened);
    EXPECT_EQ(prompter.texts(),
              QStringList({"Kumulace norem č. 5 už byla vydána nebo smazána na jiné stanici, výdejku z ní nelze "
                           "vytvořit."}));
    // No document was stored.
    EXPECT_EQ(db.scalar("select count(*) from vse"), "0");
}

namespace {

class ChoiceWindow : public DbTest {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>();
        db->addCanteen("ZŠ Lipová", "A");
        started = std::make_unique<StartedSession>(*db, "KUCHYN");
        addAccumulation(*db, 1, {{"100001", "Mouka hladká", 1, {{1, 100}}}});
        addAccumulation(*db, 2, {{"100001", "Mouka hladká", 2, {{1, 100}}, kDay.addDays(1)}});
        f = std::make_unique<norms::TForm15>(session());
        f->show();
    }
    void select(const QList<int>& rows) {
        // Clears the selection first, so only the given rows are selected, each as a whole row.
        f->DBGrid1->clearSelection();
        for (int r : rows)
            f->DBGrid1->selectionModel()->select(f->DBGrid1->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::unique_ptr<norms::TForm15> f;
};

TEST_F(ChoiceWindow, OneAccumulationIsTakenByTheButtonOrADoubleClick) {
    // Label2 shows the session's canteen name.
    EXPECT_EQ(f->Label2->text(), "ZŠ Lipová");
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 2);
    select({0, 1});
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(prompter().lastText(), "Vyberte pouze jednu kumulaci");
    // Two selected rows are refused: the window stays open and its result is still Rejected.
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_TRUE(f->isVisible());
    // The selected row counts, not the cursor.
    select({0});
    // Double-clicking row 1 while row 0 is selected takes accumulation 1, the selected one.
    emit f->DBGrid1->rowDoubleClicked(1);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->identv(), 1);
}

TEST_F(ChoiceWindow, DeletingReloadsTheList) {
    // Deleting accumulation 2, the selected row, confirmed by "OK", leaves one row in the grid and
    // accumulation 1 in prackalv.
    select({1});
    prompter().answer("OK");
    QTest::mouseClick(f->Button3, Qt::LeftButton);
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(db->scalar("select group_concat(distinct identv) from prackalv"), "1");
}

} // namespace

#include "test_normstoissuegui.moc"
