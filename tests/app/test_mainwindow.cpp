/*
 * Tests the main window TForm4 built through MainWindowFixture over a test database and
 * workstation settings. They cover its commands and menus, how the [Omezeni] settings hide menus
 * and buttons, the choice of canteen and the saving of settings. They also cover status line
 * texts, the help, about and hotkey commands, the startup timer, window position, closing, splash,
 * wheel forwarding and the crash-marker check. The fixture's prompter records each message instead
 * of showing it and can be given answers in advance. f.commands lets a test replace a command by a
 * lambda to see when it runs. open() builds the window and show() shows it, and a test closes it
 * with "Opravduukonit1" when the settings written on exit matter.
 */
#include "support/mainwindowfixture.h"
#include "support/testdatabase.h"

#include "app/vyber.h"
#include "norms/mealsource.h"
#include "ui/fileopener.h"
#include "ui/inputbox.h"
#include "ui/messagedialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace testing_support;

namespace {

// The splash picture while it is on the screen.
QWidget* visibleSplash() {
    // The splash is recognised by its object name among the visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "TStartDialog" && w->isVisible()) return w;
    return nullptr;
}

// Object names of the menu bar's visible menus, in menu bar order.
QStringList visibleMenus(app::TForm4& w) {
    QStringList out;
    for (QAction* a : w.menuBar()->actions())
        if (a->isVisible() && a->menu()) out << a->menu()->objectName();
    return out;
}

// Buttons suiImageButton1 to suiImageButton5 that are not hidden, in number order; a missing
// button is skipped.
QStringList visibleButtons(app::TForm4& w) {
    QStringList out;
    for (int i = 1; i <= 5; ++i) {
        auto* b = w.findChild<QToolButton*>(QString("suiImageButton%1").arg(i));
        if (b && !b->isHidden()) out << b->objectName();
    }
    return out;
}

// Visible items by their text, with separators as "-", so a list shows both order and grouping.
QStringList visibleItems(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions())
        if (a->isVisible()) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

} // namespace

// Every command must exist as an action under its component name, whether or not its menu item is
// visible.
TEST(MainWindow, MenuHasEveryCommandWithItsComponentName) {
    MainWindowFixture f;
    f.db.addCanteen("Jídelna", "A");
    auto& w = f.open();
    const QStringList components = {
        "a1", "b1", "Pjemzbo1", "Vdejzbo1", "Skladovakarta21", "Adres1", "Konec1", "Zaloit1", "Kalkulacenormy1",
        "isksurovinznorem1", "iskpodledata1", "Vyhlednedostatkusurovin1", "Vmazpeponorem1", "Pjmyavdejezaobdob1", "Pijatavydanzaobdobdokladov1",
        "Konenstavykdatu1", "Potenstavykdatu1", "Seznamdokladzaobdob1", "Seznamkoeficient1", "Vytvoenjdelnholstku1",
        "Seznamalergen1", "Alergenyknormm1", "Nastaventiskrny1", "Nastavennormy1", "Aktivnpenosjdelnkunainternet1",
        "Jdelnekcelodenn1", "Datovzdroj1", "drbadatovchsoubor1", "Ruennepouitchpoloekcenku1",
        "Ruenprzdnchpoloekcenku1", "Ruennulovchsklkaretstarchdvoulet1", "Zkontrolovatnovouverzinainternetu1",
        "Popisprogramu1", "Poslednzmny1", "Oprogramu2", "Opravduukonit1", "N3"};
    for (const auto& c : components) EXPECT_NE(w.action(c), nullptr) << c.toStdString();
    EXPECT_EQ(visibleItems(w.menu("Sklad1")),
              QStringList({"Příjem zboží", "Výdej zboží", "-", "Skladová karta", "Adresář", "-", "Konec"}));
    EXPECT_EQ(visibleItems(w.menu("Normy1")),
              QStringList({"Definice norem jídel", "Kalkulace normy podle počtu", "Kumulace surovin z norem",
                           "Normy do výdejky", "Výhled nedostatku surovin", "-", "Výmaz přepoč.norem"}));
    EXPECT_TRUE(w.action("Aktivnpenosjdelnkunainternet1")->isCheckable());
    EXPECT_TRUE(w.action("Jdelnekcelodenn1")->isCheckable());
    // Tooltips go by button number, from suiImageButton1 to suiImageButton5.
    const QStringList hints = {"Příjmový doklad", "Výdajový doklad", "Aktuelní stav", "Skladová karta", "Jídelní lístek"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.findChild<QToolButton*>(QString("suiImageButton%1").arg(i + 1))->toolTip(), hints[i]);
}

struct ProfileCase {
    const char* settings;
    QStringList menus;
    QStringList buttons;
};

class MainWindowProfiles : public ::testing::TestWithParam<ProfileCase> {};

// Each case gives the settings text and the menus and buttons expected after show().
TEST_P(MainWindowProfiles, LeaveExactlyTheirMenusAndButtons) {
    MainWindowFixture f;
    f.db.addCanteen("Jídelna", "A");
    f.settings(GetParam().settings);
    auto& w = f.open();
    f.show();
    EXPECT_EQ(visibleMenus(w), GetParam().menus);
    EXPECT_EQ(visibleButtons(w), GetParam().buttons);
}

// The section and key match whatever their case. Only the value A turns a restriction on, so N and
// x leave everything visible. With both restrictions on, the norms profile decides the menus and
// no button is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowProfiles,
    ::testing::Values(
        ProfileCase{"", {"Vyberjidelny1", "Sklad1", "Normy1", "Tisky1", "Servis1", "Pomoc1", "Konec2"},
                    {"suiImageButton1", "suiImageButton2", "suiImageButton3", "suiImageButton4", "suiImageButton5"}},
        ProfileCase{"[omezeni]\njen_JIDELNICEK=A\n", {"Vyberjidelny1", "Pomoc1", "Konec2"}, {"suiImageButton5"}},
        ProfileCase{"[Omezeni]\nJen_normy=A\n", {"Vyberjidelny1", "Normy1", "Pomoc1", "Konec2"}, {}},
        ProfileCase{"[Omezeni]\nJen_jidelnicek=A\nJen_normy=A\n", {"Vyberjidelny1", "Normy1", "Pomoc1", "Konec2"}, {}},
        ProfileCase{"[Omezeni]\nJen_jidelnicek=N\nJen_normy=x\n",
                    {"Vyberjidelny1", "Sklad1", "Normy1", "Tisky1", "Servis1", "Pomoc1", "Konec2"},
                    {"suiImageButton1", "suiImageButton2", "suiImageButton3", "suiImageButton4", "suiImageButton5"}}));

// The position is read before show(), while the layout still has every button, and button 5 must
// end up where button 1 was.
TEST(MainWindow, MenuOnlyProfileMovesTheMenuButtonToTheLeftEdge) {
    MainWindowFixture f;
    f.settings("[Omezeni]\nJen_jidelnicek=A\n");
    auto& w = f.open();
    const QPoint first = w.findChild<QToolButton*>("suiImageButton1")->pos();
    f.show();
    EXPECT_EQ(w.findChild<QToolButton*>("suiImageButton5")->pos(), first);
}

TEST(MainWindow, NormsProfileOffersOnlyTheThreeNormCommands) {
    MainWindowFixture f;
    f.settings("[Omezeni]\nJen_normy=A\n");
    auto& w = f.open();
    f.show();
    EXPECT_EQ(visibleItems(w.menu("Normy1")),
              QStringList({"Definice norem jídel", "Kalkulace normy podle počtu", "Kumulace surovin z norem"}));
}

// With both restrictions the norms menu stays in the bar, but its title is empty.
TEST(MainWindow, BothProfilesLeaveTheNormsMenuWithoutCaption) {
    MainWindowFixture f;
    f.settings("[Omezeni]\nJen_jidelnicek=A\nJen_normy=A\n");
    auto& w = f.open();
    f.show();
    EXPECT_TRUE(w.menu("Normy1")->menuAction()->isVisible());
    EXPECT_EQ(w.menu("Normy1")->title(), "");
}

// With no canteen the menu is removed, the index is -1 and the label is empty; closing writes -1
// over any earlier value.
TEST(MainWindow, NoCanteensRemovesTheCanteenMenuAndRemembersMinusOne) {
    MainWindowFixture f;
    auto& w = f.open();
    f.show();
    EXPECT_FALSE(visibleMenus(w).contains("Vyberjidelny1"));
    EXPECT_EQ(w.session().aktIndex, -1);
    EXPECT_EQ(w.Label1()->text(), "");
    w.runCommand("Opravduukonit1");
    EXPECT_EQ(core::IniFile(f.ws.env().settingsPath).readInteger("Jidelny", "Aktivni_jidelna", 99), -1);
}

// With one canteen, items a1 and b1 both carry its name, its code goes to oznacB and a1 is
// checked.
TEST(MainWindow, OneCanteenGivesTwoItemsWithTheSameName) {
    MainWindowFixture f;
    f.db.addCanteen("ZŠ Lipová", "L");
    auto& w = f.open();
    EXPECT_EQ(w.action("a1")->text(), "ZŠ Lipová");
    EXPECT_EQ(w.action("b1")->text(), "ZŠ Lipová");
    EXPECT_EQ(w.session().oznacB, "L");
    EXPECT_TRUE(w.action("a1")->isChecked());
}

// A remembered index of 5 with two canteens makes the second one active, and the index itself
// stays 5 until a canteen is chosen.
TEST(MainWindow, RememberedSecondCanteenIsActiveAndChoosingTheFirstIsSaved) {
    MainWindowFixture f;
    f.db.addCanteen("První", "A");
    f.db.addCanteen("Druhá", "B");
    f.settings("[Jidelny]\nAktivni_jidelna=5\n");
    auto& w = f.open();
    EXPECT_EQ(w.session().aktIndex, 5);   // kept as read until a canteen is chosen
    EXPECT_EQ(w.session().aktOznac, "B");
    EXPECT_EQ(w.Label1()->text(), "Druhá");
    EXPECT_TRUE(w.action("b1")->isChecked());
    EXPECT_FALSE(w.action("a1")->isChecked());

    // Choosing the first canteen saves its index 0 at once, without closing the window.
    w.action("a1")->trigger();
    EXPECT_EQ(w.session().aktOznac, "A");
    EXPECT_EQ(w.Label1()->text(), "První");
    EXPECT_TRUE(w.action("a1")->isChecked());
    EXPECT_FALSE(w.action("b1")->isChecked());
    EXPECT_EQ(core::IniFile(f.ws.env().settingsPath).readInteger("Jidelny", "Aktivni_jidelna", 99), 0);
}

// The settings key is read whatever its case and written back in the form the window uses.
TEST(MainWindow, CheckItemsAreRestoredAndSaved) {
    MainWindowFixture f;
    f.settings("[TForm4]\njdelnekcelodenn1_checked=True\n");
    {
        auto& w = f.open();
        f.show();
        EXPECT_TRUE(w.action("Jdelnekcelodenn1")->isChecked());
        EXPECT_FALSE(w.action("Aktivnpenosjdelnkunainternet1")->isChecked());
        f.prompter.answerInput(QString("12345678"));   // switching on asks for the organisation id
        w.action("Aktivnpenosjdelnkunainternet1")->trigger();
        w.runCommand("Opravduukonit1");
    }
    // Both check items are saved as "True" when the window closes.
    const core::IniFile ini(f.ws.env().settingsPath);
    EXPECT_EQ(ini.readString("TForm4", "Aktivnpenosjdelnkunainternet1_Checked"), "True");
    EXPECT_EQ(ini.readString("TForm4", "Jdelnekcelodenn1_Checked"), "True");
}

// The year is the date's year minus two and the day is always 1 January: 2025-01-01 and 2024-03-15
// give 1.1.2023 and 1.1.2022.
TEST(MainWindow, TwoYearCleanupCaptionNamesFirstJanuaryTwoYearsBack) {
    EXPECT_EQ(app::TForm4::twoYearCleanupCaption(QDate(2025, 1, 1)), "Rušení nulových skladových karet k 1.1.2023");
    EXPECT_EQ(app::TForm4::twoYearCleanupCaption(QDate(2024, 3, 15)), "Rušení nulových skladových karet k 1.1.2022");
    MainWindowFixture f;
    auto& w = f.open();
    f.show();
    EXPECT_EQ(w.action("Ruennulovchsklkaretstarchdvoulet1")->text(),
              app::TForm4::twoYearCleanupCaption(QDate::currentDate()));
}

// Time first, then the date as day, month and two-digit year joined by the locale's date
// separator, with a trailing space. 3 Feb 2025 shows as 03.02.25, 03/02/25 or 03-02-25, the day
// first even for the US locale.
TEST(MainWindow, StatusBarClockFormat) {
    const QDateTime at(QDate(2025, 2, 3), QTime(14, 5, 9));
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* shown;
    } desktops[] = {{QLocale::Czech, QLocale::CzechRepublic, "14:05:09 03.02.25 "},
                    {QLocale::English, QLocale::UnitedStates, "14:05:09 03/02/25 "},
                    {QLocale::Dutch, QLocale::Netherlands, "14:05:09 03-02-25 "}};
    for (const auto& d : desktops)
        EXPECT_EQ(app::TForm4::statusClockText(at, QLocale(d.language, d.territory)), d.shown) << d.shown;
    MainWindowFixture f;
    auto& w = f.open();
    // Both status panels start hidden.
    EXPECT_TRUE(w.stav()->isHidden());
    EXPECT_TRUE(w.konkaret()->isHidden());
}

// With several servers in "[LogOn] IP", the status line says once which one the program went on
// with after its connection was lost.
TEST(MainWindow, TheStatusLineNamesTheServerTheProgramWentOnWith) {
    MainWindowFixture f;
    const QString here = "127.0.0.1:" + QString::number(f.db.params().port);
    // The live server is listed first and a dead port second; clearing the socket makes the
    // connection go through the host list.
    f.configure = [&](app::TForm4Options& o) {
        o.connection->socket.clear();
        o.connection->host = here + ", 127.0.0.1:" + QString::number(deadPort());
    };
    auto& w = f.open();
    auto& c = w.session().conn();
    // Killing the connection on the server makes the next query throw; the query after it
    // reconnects, and the status line then names the server it went on with.
    f.db.exec("kill connection " + c.query("select connection_id() as id").text(0, "id"));
    EXPECT_THROW(c.query("select 1"), db::Error);
    c.query("select 1");
    EXPECT_EQ(w.statusBar()->currentMessage(),
              "Spojení se serverem bylo přerušeno, program nyní pracuje se serverem " + here + ".");
}

// Each command first records the row count of the work table and of table3, then inserts a row, so
// a count above 0 would show that a previous run's row was left behind.
TEST(MainWindow, ReceiptAndIssueStartWithAnEmptyWorkTableEachTime) {
    MainWindowFixture f;
    QVector<int> rowsSeen;
    for (const char* c : {"Pjemzbo1", "Vdejzbo1"})
        f.commands.add(c, [&](app::Session& s, QWidget*) {
            rowsSeen << s.conn().query("select * from " + s.dm.pracTabulka).rowCount() << s.dm.table3.rowCount();
            s.conn().exec("insert into " + s.dm.pracTabulka + " (cislo) values (default)");
        });
    auto& w = f.open();
    w.action("Pjemzbo1")->trigger();
    w.action("Pjemzbo1")->trigger();
    w.action("Vdejzbo1")->trigger();
    EXPECT_EQ(rowsSeen, QVector<int>({0, 0, 0, 0, 0, 0}));
}

// The buttons run the commands in number order; the lambda captures c by value, so each records
// its own name.
TEST(MainWindow, PictureButtonsRunTheirMenuCommands) {
    MainWindowFixture f;
    QStringList ran;
    for (const char* c : {"Pjemzbo1", "Vdejzbo1", "Konenstavykdatu1", "Skladovakarta21", "Tjidelnicek", "Tjidelnicek2"})
        f.commands.add(c, [&ran, c](app::Session&, QWidget*) { ran << c; });
    auto& w = f.open();
    for (int i = 1; i <= 5; ++i) w.findChild<QToolButton*>(QString("suiImageButton%1").arg(i))->click();
    EXPECT_EQ(ran, QStringList({"Pjemzbo1", "Vdejzbo1", "Konenstavykdatu1", "Skladovakarta21", "Tjidelnicek"}));
    // "Jídelníček celodenní" checked: the same button opens the full-day editor.
    w.action("Jdelnekcelodenn1")->trigger();
    // With the full-day item checked, button 5 runs Tjidelnicek2 instead of Tjidelnicek.
    w.findChild<QToolButton*>("suiImageButton5")->click();
    EXPECT_EQ(ran.last(), "Tjidelnicek2");
}

// Help documents are looked for in helpFolders in order; the desktop opener is replaced so the
// test sees the path and decides whether a viewer exists.
TEST(MainWindow, HelpCommandsOpenTheirDocumentOrSayWhereTheyLooked) {
    QTemporaryDir program, shared;
    QFile pdf(shared.filePath("talirka.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    MainWindowFixture f;
    QStringList opened;
    bool viewer = true;
    f.configure = [&](app::TForm4Options& o) {
        o.helpFolders = {program.path(), shared.path()};
    };
    ui::setDesktopOpener([&](const QString& path) {
        opened << path;
        return viewer;
    });
    auto& w = f.open();
    // Not in the program folder: the one the package installs is opened, without a word.
    w.action("Popisprogramu1")->trigger();
    EXPECT_EQ(opened, QStringList({shared.filePath("talirka.pdf")}));
    EXPECT_TRUE(f.prompter.records().empty());
    // Missing everywhere: the user is told where it was looked for.
    w.action("Poslednzmny1")->trigger();
    // The opener was not called again, and the message lists every folder searched, with native
    // separators.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(f.prompter.lastText(), "Dokument zmeny.pdf nebyl nalezen.\nHledáno: " +
                                         QDir::toNativeSeparators(program.filePath("zmeny.pdf")) + ", " +
                                         QDir::toNativeSeparators(shared.filePath("zmeny.pdf")));
    // Found, but nothing on the computer opens a PDF.
    viewer = false;
    w.action("Popisprogramu1")->trigger();
    EXPECT_EQ(f.prompter.lastText(), ui::notOpenedText(shared.filePath("talirka.pdf")));
    // The opener is reset so later tests do not use this lambda.
    ui::setDesktopOpener({});
}

// The about box is one message: the name, then "verze" with four dot-separated numbers that match
// the build's TALIRKA_VERSION.
TEST(MainWindow, AboutBoxNamesTheProgramAndItsVersion) {
    MainWindowFixture f;
    auto& w = f.open();
    w.action("Oprogramu2")->trigger();
    ASSERT_EQ(f.prompter.records().size(), 1u);
    EXPECT_TRUE(f.prompter.lastText().startsWith("TalírkaSQL\nverze "));
    EXPECT_TRUE(QRegularExpression("verze \\d+\\.\\d+\\.\\d+\\.\\d+\n").match(f.prompter.lastText()).hasMatch());
    // The build's version, as the project declares it.
    EXPECT_TRUE(f.prompter.lastText().contains("verze " TALIRKA_VERSION "\n"));
}

// Ctrl+Shift+F10 shows the connection's database, user and password, separated by single spaces,
// with the warning icon.
TEST(MainWindow, HotKeyShowsDatabaseUserAndPassword) {
    MainWindowFixture f;
    auto& w = f.open();
    auto* sc = w.findChild<QShortcut*>("hotKey");
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->key(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10));
    emit sc->activated();
    const auto p = f.db.params();
    EXPECT_EQ(f.prompter.lastText(), p.database + " " + p.user + " " + p.password);
    EXPECT_EQ(f.prompter.records().back().message.icon, ui::Icon::Warning);
}

// The callback is set before show(), and the timer must fire once, 900 to 1500 ms after the first
// show.
TEST(MainWindow, StartupTimerRunsOnceAboutOneSecondAfterTheFirstShow) {
    MainWindowFixture f;
    auto& w = f.open();
    int runs = 0;
    QElapsedTimer t;
    qint64 at = 0;
    w.onStartupTimer = [&](app::Session&) {
        ++runs;
        at = t.elapsed();
    };
    t.start();
    f.show();
    QTest::qWait(1600);
    EXPECT_EQ(runs, 1);
    EXPECT_GE(at, 900);
    EXPECT_LE(at, 1500);
}

// The window manager's frame never moves the window: it opens where it was closed, start after
// start, and one closed at the screen's corner opens with its title bar and menu on the screen.
TEST(MainWindow, OpensWhereItWasClosedAfterEveryStart) {
    // (100, 100) must come back exactly on each of three starts. (0, 0) checks that the frame and
    // the menu bar stay inside the screen's available area and that the position does not drift.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint closedAt : {QPoint(100, 100), QPoint(0, 0)}) {
        SCOPED_TRACE(closedAt.x());
        MainWindowFixture f;
        {
            auto& w = f.open();
            f.show();
            w.move(closedAt);
            w.runCommand("Opravduukonit1");
        }
        QPoint first;
        for (int start = 0; start < 3; ++start) {
            f.w.reset();
            auto& w = f.open();
            f.show();
            if (start == 0) first = w.pos();
            EXPECT_EQ(w.pos(), first) << "start " << start;
            EXPECT_TRUE(screen.contains(w.frameGeometry())) << "start " << start;
            EXPECT_TRUE(screen.contains(w.menuBar()->mapToGlobal(QPoint(0, 0)))) << "start " << start;
            w.runCommand("Opravduukonit1");
        }
        if (closedAt == QPoint(100, 100)) EXPECT_EQ(first, closedAt);
    }
}

// The title bar and Alt+F4 ask what the menu's "Konec" asks; the menu's own item does not ask again.
TEST(MainWindow, ClosingByTheWindowManagerAsksFirst) {
    // Closing the window asks the same yes/no question as the menu; "ne" keeps it open and "ano"
    // lets it close.
    MainWindowFixture f;
    auto& w = f.open();
    f.show();
    f.prompter.answer("ne");
    w.close();   // what the window manager does on Alt+F4
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(f.prompter.records().size(), 1u);
    EXPECT_EQ(f.prompter.lastText(), "Opravdu ukončit!");
    EXPECT_EQ(f.prompter.records().back().message.buttons, QStringList({"ano", "ne"}));
    f.prompter.answer("ano");
    w.close();
    EXPECT_FALSE(w.isVisible());

    f.prompter.clear();
    f.w.reset();
    auto& again = f.open();
    f.show();
    // Konec1 closes at once, without a question.
    again.runCommand("Konec1");
    EXPECT_FALSE(again.isVisible());
    EXPECT_TRUE(f.prompter.records().empty());
}

// open(1500) asks for a splash of at least 1500 ms. The splash is the picture plus 4 px on each
// axis, and show() waits out the rest before the splash goes and the window appears.
TEST(MainWindow, SplashStaysAtLeastItsMinimumTime) {
    MainWindowFixture f;
    QElapsedTimer t;
    t.start();
    auto& w = f.open(1500);
    QWidget* splash = visibleSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), app::TStartDialog::picture().size() + QSize(4, 4));
    f.show();
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_EQ(visibleSplash(), nullptr);
    EXPECT_TRUE(w.isVisible());
}

// A warning raised while the program starts is not hidden behind the splash, which stays on top:
// the splash steps aside while the user reads it and comes back.
TEST(MainWindow, AStartUpWarningShowsAboveTheSplash) {
    // A second connection on the same account makes the start warn about concurrent work. Watching
    // records every message asked while the splash is visible, and it must record none.
    MainWindowFixture f;
    db::Connection other;   // another workstation on the same account
    other.open(f.db.params());
    struct Watching : ui::ScriptedPrompter {
        QStringList behindSplash;
        int ask(const ui::Message& m) override {
            if (visibleSplash()) behindSplash << m.text;
            return ScriptedPrompter::ask(m);
        }
    } watching;
    app::TForm4Options o;
    o.prompter = &watching;
    o.connection = f.db.params();
    o.splash = true;
    o.splashMinimumMs = 100;
    app::TForm4 w(f.ws.env(), f.commands, o);
    EXPECT_EQ(watching.texts(), QStringList{"POZOR - souběžná práce na více PC!"});
    EXPECT_TRUE(watching.behindSplash.isEmpty());
    EXPECT_NE(visibleSplash(), nullptr) << "the splash comes back for the rest of the start";
}

// The wheel scrolls the grid under the pointer, whichever widget has the focus: the event comes to
// the window as the window system delivers it, and the window hands it to the widget under the
// pointer; the grid with the focus does not move.
TEST(MainWindow, WheelScrollsTheGridUnderThePointer) {
    // Two tables in one window; the focus goes to the one that is not under the pointer.
    QWidget top;
    auto* focus = new QTableView(&top);
    auto* grid = new QTableView(&top);
    QStandardItemModel model(200, 2), other(200, 2);
    grid->setModel(&model);
    focus->setModel(&other);
    focus->setGeometry(0, 0, 100, 200);
    grid->setGeometry(110, 0, 200, 200);
    top.resize(320, 220);
    top.show();
    focus->setFocus();
    QApplication::processEvents();
    ASSERT_NE(top.windowHandle(), nullptr);
    const int before = grid->verticalScrollBar()->value();
    const QPointF pos(200, 100);   // over the grid, in the window
    // The event is sent to the window handle, as the window system delivers it, so the window must
    // pass it on to the widget under the point.
    QWheelEvent ev(pos, top.mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(top.windowHandle(), &ev);
    EXPECT_GT(grid->verticalScrollBar()->value(), before);
    EXPECT_EQ(focus->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(focus->hasFocus());
}

// The marker is chyba.txt in the screen folder. The window checks for it through the startup
// timer, so the message appears between 400 and 1600 ms after show.
TEST(MainWindow, CrashMarkerIsCheckedAboutOneSecondAfterTheFirstShowAndOnlyOnce) {
    MainWindowFixture f;
    QDir(f.ws.env().programDir).mkpath("screen");
    const QString marker = f.ws.env().programDir + "/screen/chyba.txt";
    {
        QFile m(marker);
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("Byla chyba!\n");
    }
    int maintenance = 0;
    f.commands.add(app::kDataMaintenance, [&](app::Session&, QWidget*) { ++maintenance; });
    norms::registerMealCountSource(f.commands);   // as the program has it
    // Setting ico and the database name in ident lets the check read the organisation id and, with
    // the meal count source registered, choose "sql" as the count source.
    f.db.exec("update ident set ico = '70998877', obedar_databaze = 'obedar'");
    const QString crashText = "Program skončilou chybou, bude provedena kontrola dat!";
    {
        auto& w = f.open();
        f.show();
        QTest::qWait(400);
        EXPECT_FALSE(f.prompter.texts().contains(crashText));   // not before the timer
        QTest::qWait(1200);
        EXPECT_EQ(f.prompter.texts().count(crashText), 1);
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_EQ(maintenance, 1);
        EXPECT_EQ(w.session().icoOrg, "70998877");
        EXPECT_EQ(w.session().zdrojPoctu, "sql");
        w.runCommand("Opravduukonit1");
    }
    f.w.reset();
    f.prompter.clear();
    // The marker was removed after the first check, so a fresh start shows nothing and runs no
    // maintenance.
    auto& again = f.open();
    f.show();
    QTest::qWait(1500);
    EXPECT_TRUE(f.prompter.texts().isEmpty());
    EXPECT_EQ(maintenance, 1);
    again.runCommand("Opravduukonit1");
}

// Each reusable dialog has a fixed caption, buttons and text; reset() brings back the text after a
// command has borrowed the dialog.
TEST(MainWindow, ReusableDialogsHaveTheirRestingCaptionsAndButtons) {
    MainWindowFixture f;
    auto& w = f.open();
    EXPECT_EQ(w.suiMessageDialog1()->windowTitle(), "Talírka");
    EXPECT_EQ(w.suiMessageDialog1()->buttonCaptions(), QStringList({"smazat", "zpět"}));
    EXPECT_EQ(w.suiMessageDialog1()->text(), "Opravdu vymazat zásobník přepočtených norem?");
    EXPECT_EQ(w.prochybu()->windowTitle(), "Talírka SQL");
    EXPECT_EQ(w.prochybu()->buttonCaptions(), QStringList({"OK"}));
    EXPECT_EQ(w.suiMessageDialog2()->buttonCaptions(), QStringList({"OK"}));
    EXPECT_EQ(w.suiInputDialog1()->windowTitle(), "Talírka SQL");
    EXPECT_EQ(w.suiInputDialog1()->prompt(), "Vložte IČ organizace");
    // Borrowed by a service command and put back.
    w.suiMessageDialog1()->setMessage({"Talírka", "Jiný text", ui::Icon::Question, {"ano", "ne"}});
    w.suiMessageDialog1()->reset();
    EXPECT_EQ(w.suiMessageDialog1()->text(), "Opravdu vymazat zásobník přepočtených norem?");
}

// The input box's value is restored from the settings and saved on exit, matching the key whatever
// its case.
TEST(MainWindow, OrganisationNumberOfTheInputBoxIsRemembered) {
    MainWindowFixture f;
    f.settings("[TForm4]\nSuiInputDialog1_valueText=12345678\n");
    auto& w = f.open();
    f.show();
    EXPECT_EQ(w.suiInputDialog1()->valueText(), "12345678");
    w.suiInputDialog1()->setValueText("87654321");
    w.runCommand("Opravduukonit1");
    EXPECT_EQ(core::IniFile(f.ws.env().settingsPath).readString("TForm4", "suiInputDialog1_ValueText"), "87654321");
}
