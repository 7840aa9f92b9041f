// The menu editors as the cook uses them, from the main window's menu.
#include "support/testdatabase.h"
#include "support/whenmodal.h"
#include "webserver.h"

#include "app/commands.h"
#include "app/session.h"
#include "app/vyber.h"
#include "core/inifile.h"
#include "db/sqltext.h"
#include "menu/jidelak.h"
#include "menu/jidelak2.h"
#include "menu/register.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace testing_support;

namespace {

// Drives the menu editors through the real TForm4 main window. Each test registers the menu
// commands and starts the window against a test database. The database is seeded with one canteen,
// two price-list articles with allergens 1 and 3, and two norms built from them. whenModal
// supplies the steps to run inside the dialog, and runCommand then opens the editor. An editor
// created before the command, with its own clock, is the one the command shows. The internet
// export goes to a WebServer whose address SetUp writes into the workstation's configuration
// before the window starts.
struct MenuWindowTest : ::testing::Test {
    TestDatabase db;
    TestWorkstation ws;
    ui::ScriptedPrompter prompter;
    app::CommandRegistry commands;
    std::unique_ptr<app::TForm4> w;
    menu_testing::WebServer web;

    void SetUp() override {
        web.configure(ws.env().configPath(), menu_testing::WebServer::testPort());
        db.addCanteen("Školní jídelna", "A");
        // Article 100001 carries allergen 1 and 100002 carries allergen 3. The Vepřo knedlo zelo
        // norm uses both, so the composed main course later expects "1,3".
        db.script("insert into cenik (jkpov, nazev, mj, alergen) values ('100001', 'Mouka', 'kg', 1), ('100002', 'Vejce', 'ks', 3);"
                  "insert into norma (typjid, popis, jkpov, mnozstvi) values ('Hlavní', 'Vepřo knedlo zelo', '100001', 0.1), "
                  "('Hlavní', 'Vepřo knedlo zelo', '100002', 0.02), ('Polévka', 'Česnečka', '100001', 0.01)");
        menu::registerCommands(commands);
        app::TForm4Options o;
        o.prompter = &prompter;
        o.connection = db.params();
        o.splash = false;
        // 600000 ms is ten minutes, longer than any test here waits. With the splash off, the
        // window is ready as soon as it shows.
        o.startupTimerMs = 600000;
        w = std::make_unique<app::TForm4>(ws.env(), commands, o);
        w->show();
        // Polls every 10 ms, up to about five seconds in all, then stops SetUp if the form never
        // showed.
        for (int i = 0; i < 500 && !w->formShown(); ++i) QTest::qWait(10);
        ASSERT_TRUE(w->formShown());
        // Makes the canteen at index 0 current; the editor later shows Školní jídelna as its
        // label.
        w->selectCanteen(0);
    }
};

} // namespace

TEST_F(MenuWindowTest, ACookComposesPrintsAndSavesAWeek) {
    // A Wednesday. The editor is expected to open the following week, so its Tuesday is 10.3.2026.
    const QDate today(2026, 3, 4);
    // Made before the command, with its clock; the command finds and opens this one.
    auto* editor = new menu::Tjidelnicek(w->session(), w.get());
    editor->week().clock = [today] { return today; };
    QStringList opened;
    // Records the PDF path instead of opening a viewer.
    editor->printer().openFile = [&](const QString& path) { opened << path; };

    // The export switch on; the organisation id as the start-up check reads it.
    prompter.answerInput(QString("12345678"));
    // Turning the switch on asks for the id, which uses the answer queued above.
    w->action("Aktivnpenosjdelnkunainternet1")->trigger();
    w->session().icoOrg = "12345678";
    // Empties the prompter so that the later check of its texts sees only the editor's messages.
    prompter.clear();

    watchdog();
    // Runs once the editor becomes modal, which happens during the runCommand after this block.
    whenModal<menu::Tjidelnicek>([&](menu::Tjidelnicek* e) {
        EXPECT_EQ(e->windowTitle(), "Talírka - jídelní lístek");
        EXPECT_EQ(e->canteenLabel->text(), "Školní jídelna");
        EXPECT_EQ(e->dayLabels[1]->text(), "úterý 10.3.2026");
        // Tuesday's main course, then the norm by a double-click.
        QTest::mouseClick(e->dayGrids[1]->viewport(), Qt::LeftButton, {}, e->dayGrids[1]->visualRect(e->dayGrids[1]->model()->index(1, 1)).center());
        EXPECT_EQ(e->week().selectedBlock, 1);
        ASSERT_EQ(e->week().day(1).text("typ"), "hlavní jídlo");
        ASSERT_TRUE(e->week().normList().locate("popis", "Vepřo knedlo zelo"));
        // Moves the norm grid's cursor onto the located record before its row number is passed
        // with the double-click.
        e->suiDBGrid1->syncToDataset();
        emit e->suiDBGrid1->rowDoubleClicked(e->week().normList().recNo());
        // The soup by hand, with its allergens typed.
        auto* model = e->dayGrids[1]->model();
        // The quotes must reach the database unchanged, as the query after the command shows.
        EXPECT_TRUE(model->setData(model->index(0, 1), "Česnečka \"s krutony\"", Qt::EditRole));
        // "1,a" is refused: setData returns false, and the prompter receives the allergen-format
        // text.
        EXPECT_FALSE(model->setData(model->index(0, 2), "1,a", Qt::EditRole));
        // The refused cell opens again with what was typed; the cook corrects it there.
        QApplication::processEvents();
        QLineEdit* cell = nullptr;
        for (auto* le : e->dayGrids[1]->viewport()->findChildren<QLineEdit*>())
            if (le->isVisible()) cell = le;
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(), "1,a");
        // Typed as "7, 1". The database later holds "1,7", so allergens entered in the grid are
        // stored sorted and without spaces.
        cell->setText("7, 1");
        QTest::keyClick(cell, Qt::Key_Return);
        e->suiMemo1->setPlainText("Dobrou chuť");
        // Between them, the two clicks are expected to produce everything the checks after
        // runCommand look for: the saved memo, the printed files and the web export.
        e->suiButton2->click();
        e->Button1->click();
    });
    w->runCommand("Vytvoenjdelnholstku1");

    // Only Tuesday's filled slots: slot 2 is the soup with "1,7", and slot 3 is the norm's meal
    // with "1,3" taken from its articles.
    EXPECT_EQ(db.scalar("select group_concat(concat(poradi, ':', jidlo, ':', alergeny) order by poradi) from jidelnicek "
                        "where datum = '2026-03-10' and jidlo <> ''"),
              "2:Česnečka \"s krutony\":1,7,3:Vepřo knedlo zelo:1,3");
    // The allergen-format text from the refused "1,a" is the only message.
    EXPECT_EQ(prompter.texts(), QStringList{menu::kAllergenFormatText});
    const QString dir = w->session().env.programDir;
    EXPECT_EQ(opened, QStringList{dir + "/jidelnicek.pdf"});
    EXPECT_TRUE(QFile::exists(dir + "/jidelnicek.jpg"));
    EXPECT_EQ(w->session().settings.readStringList("Tjidelnicek", "suiMemo1_Lines"), QStringList{"Dobrou chuť"});
    // On the web: the week's picture and the coming days' main courses.
    QFile jpeg(dir + "/jidelnicek.jpg");
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    // The uploaded picture is compared byte for byte, as hex, under the organisation id and Monday
    // 9.3. of the week shown.
    EXPECT_EQ(web.db.scalar("select concat(ico, ' ', datum, ' ', hex(PDF) = " + sql::q(QString::fromLatin1(jpeg.readAll().toHex())) +
                            ") from jidelnicek_pdf"),
              "12345678 2026-03-09 1");
    // Tuesday's main course and its allergens go into the A columns of the web row.
    EXPECT_EQ(web.db.scalar("select concat_ws('|', oznac, text_a, alergen_a) from jidelnicek where datum = '2026-03-10'"),
              "A|Vepřo knedlo zelo|1,3");
    // Seven rows, one per day from 9.3. to 15.3.: only the opened week has rows, and every one of
    // those days comes after today, 4.3.
    EXPECT_EQ(web.db.scalar("select count(*) from jidelnicek"), "7");
    // One completion call for the whole export.
    EXPECT_EQ(web.db.scalar("select count(*) from jidelnicek_dopln_volani"), "1");

    // Opened again: the same window, its selected day kept.
    whenModal<menu::Tjidelnicek>([&](menu::Tjidelnicek* e) {
        // The command shows the same window again, and its Tuesday selection has survived.
        EXPECT_EQ(e, editor);
        EXPECT_EQ(e->week().selectedBlock, 1);
        e->suiButton1->click();
    });
    w->runCommand("Vytvoenjdelnholstku1");

    // With Jdelnekcelodenn1 checked, the same command opens Tjidelnicek2 and its eight slot boxes
    // instead.
    w->action("Jdelnekcelodenn1")->setChecked(true);
    whenModal<menu::Tjidelnicek2>([&](menu::Tjidelnicek2* e) {
        EXPECT_EQ(e->windowTitle(), "Talírka - jídelní lístek");
        EXPECT_EQ(e->slotBoxes.size(), 8);
        e->suiButton1->click();
    });
    w->runCommand("Vytvoenjdelnholstku1");
}

TEST_F(MenuWindowTest, TheInternetSwitchAsksForTheIdAndStoresItAtOnce) {
    QAction* a = w->action("Aktivnpenosjdelnkunainternet1");
    // Reads the settings file itself, not the session, so each step shows what the trigger has
    // already written. The result is the Checked value and the dialog's ValueText joined by a
    // space.
    auto stored = [&] {
        core::IniFile ini(ws.env().settingsPath);
        return ini.readString("TForm4", "Aktivnpenosjdelnkunainternet1_Checked") + ' ' +
               ini.readProperty("TForm4", "suiInputDialog1", "ValueText");
    };
    // The order matters, because each trigger toggles the switch from the state the previous step
    // left. An input with no answer and an input of blanks both leave it off with no id stored. A
    // padded id turns it on with the id trimmed. Triggering again turns it off without asking and
    // keeps the stored id.
    const struct {
        std::optional<QString> typed;   // nothing asked when switching off
        bool asked;
        bool on;
        const char* message;
        const char* file;
    } steps[] = {
        {std::nullopt, true, false, "Přenos jídelního lístku pro internet VYPNUT!", "False "},
        {QString("   "), true, false, "Přenos jídelního lístku pro internet VYPNUT!", "False "},
        {QString(" 12345678 "), true, true, "Přenos jídelního lístku pro internet ZAPNUT!", "True 12345678"},
        {std::nullopt, false, false, "Přenos jídelního lístku pro internet VYPNUT!", "False 12345678"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.message);
        prompter.clear();
        if (st.asked) prompter.answerInput(st.typed);
        a->trigger();
        EXPECT_EQ(a->isChecked(), st.on);
        EXPECT_EQ(prompter.lastText(), st.message);
        // Two records when the id is asked for (the question and the result message), otherwise
        // one.
        EXPECT_EQ(prompter.records().size(), st.asked ? 2u : 1u);
        if (st.asked) EXPECT_EQ(prompter.records().front().message.text, "Vložte IČ organizace");
        EXPECT_EQ(stored(), st.file);
    }
}

// The id goes into every row of the web menu, ten characters at most: an id that cannot be stored
// there (a scanned EAN-13, a pasted text, letters) is turned down when it is typed, not at every
// later export with the server's words.
TEST_F(MenuWindowTest, AnIdTheWebMenuCannotHoldIsTurnedDownWhenTyped) {
    QAction* a = w->action("Aktivnpenosjdelnkunainternet1");
    // Each refused case is a different kind of text the web column cannot take. The accepted ones
    // show that ten digits with leading zeros fit and that outer spaces are trimmed away.
    const struct {
        QString typed;
        bool on;
    } cases[] = {
        {"8594001021500", false}, {QString(10000, 'W'), false},  {"abc", false},
        {"1234 5678", false},     {"-1", false},                 {"'", false},
        {"0012345678", true},     {" 70998877 ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        // Each case starts switched off, so the trigger always asks for the id.
        a->setChecked(false);
        prompter.clear();
        prompter.answerInput(c.typed);
        a->trigger();
        EXPECT_EQ(a->isChecked(), c.on);
        QStringList expected{"Vložte IČ organizace"};
        // A refused id puts kBadOrganisationIdText between the question and the switched-off
        // message.
        if (!c.on) expected << app::TForm4::kBadOrganisationIdText;
        expected << (c.on ? "Přenos jídelního lístku pro internet ZAPNUT!" : "Přenos jídelního lístku pro internet VYPNUT!");
        EXPECT_EQ(prompter.texts().join(" / ").toStdString(), expected.join(" / ").toStdString());
        const core::IniFile ini(ws.env().settingsPath);
        EXPECT_EQ(ini.readString("TForm4", "Aktivnpenosjdelnkunainternet1_Checked"), c.on ? "True" : "False");
        // The stored id is the trimmed text when accepted. When refused, the typed text must not
        // end up stored.
        if (c.on) EXPECT_EQ(ini.readProperty("TForm4", "suiInputDialog1", "ValueText"), c.typed.trimmed());
        else EXPECT_NE(ini.readProperty("TForm4", "suiInputDialog1", "ValueText"), c.typed.trimmed());
    }
}

TEST_F(MenuWindowTest, TheFullDayEditorOpensWithoutTouchingSlotsAndNamesASlotWhenChecked) {
    {
        auto& ini = w->session().settings;
        // Checkbox 2, which stands for slot 2, is saved as checked with the caption přesnídávka
        // before the editor restores it.
        ini.writeProperty("Tjidelnicek2", "suiCheckBox2", "Checked", "True");
        ini.writeProperty("Tjidelnicek2", "suiCheckBox2", "Caption", "přesnídávka");
    }
    // A row of an unchecked slot in the week that opens: the restored states must not delete it.
    db.exec("insert into jidelnicek (datum, poradi, typ, jidlo) values ('2026-03-09', 5, 'večeře', 'Chléb')");
    auto* editor = new menu::Tjidelnicek2(w->session(), w.get());
    editor->week().clock = [] { return QDate(2026, 3, 4); };
    w->action("Jdelnekcelodenn1")->setChecked(true);
    auto rows = [&] {
        return db.scalar("select group_concat(concat(poradi, typ) order by poradi) from jidelnicek where datum = '2026-03-10'");
    };
    watchdog();
    whenModal<menu::Tjidelnicek2>([&](menu::Tjidelnicek2* e) {
        // Tuesday gets only slot 2, with its caption as typ, while Monday's existing slot 5 row
        // stays.
        EXPECT_EQ(rows(), "2přesnídávka") << "a new day gets the checked slots";
        EXPECT_EQ(db.scalar("select count(*) from jidelnicek where datum = '2026-03-09'"), "1") << "Monday had a row";
        EXPECT_EQ(e->slotBoxes[1]->text(), "přesnídávka");
        // Queued before checking slot 3, because checking it asks for the slot's name.
        prompter.answerInput(QString("oběd"));
        e->slotBoxes[2]->setChecked(true);
        EXPECT_EQ(e->slotBoxes[2]->text(), "oběd");
        EXPECT_EQ(rows(), "2přesnídávka,3oběd");
        // All seven days of the opened week get a slot 3 row named oběd.
        EXPECT_EQ(db.scalar("select count(*) from jidelnicek where poradi = 3 and typ = 'oběd'"), "7");
        e->slotBoxes[1]->setChecked(false);   // no meals: no question
        EXPECT_EQ(rows(), "3oběd");
        e->suiButton1->click();
    });
    w->runCommand("Vytvoenjdelnholstku1");
    // Closing saves checkbox 3 as checked with the caption oběd, and checkbox 2 as unchecked.
    EXPECT_EQ(w->session().settings.readProperty("Tjidelnicek2", "suiCheckBox3", "Caption"), "oběd");
    EXPECT_EQ(w->session().settings.readProperty("Tjidelnicek2", "suiCheckBox3", "Checked"), "True");
    EXPECT_EQ(w->session().settings.readProperty("Tjidelnicek2", "suiCheckBox2", "Checked"), "False");
    // Every queued answer, oběd included, was asked for.
    EXPECT_TRUE(prompter.allAnswersUsed());
}

// "so + ne" in both editors: Saturday and Sunday in the first two blocks, the others hidden; a
// norm inserted with Wednesday selected before goes into Saturday; pressed again, the weekdays.
TEST_F(MenuWindowTest, WeekendModeShowsSaturdayAndSundayInBothEditors) {
    for (const bool fullDay : {false, true}) {
        SCOPED_TRACE(fullDay ? "full day" : "weekly");
        w->action("Jdelnekcelodenn1")->setChecked(fullDay);
        // Both editors are handled as menu::MenuWindow, so one check lambda serves both passes.
        menu::MenuWindow* editor = fullDay ? static_cast<menu::MenuWindow*>(new menu::Tjidelnicek2(w->session(), w.get()))
                                           : new menu::Tjidelnicek(w->session(), w.get());
        editor->week().clock = [] { return QDate(2026, 3, 4); };
        // Switches slot 3 on in the full-day editor's saved settings before it opens.
        if (fullDay) w->session().settings.writeProperty("Tjidelnicek2", "suiCheckBox3", "Checked", "True");
        watchdog();
        auto check = [&](menu::MenuWindow* e) {
            auto* wednesday = e->dayGrids[2];
            QTest::mouseClick(wednesday->viewport(), Qt::LeftButton, {},
                              wednesday->visualRect(wednesday->model()->index(0, 1)).center());
            // Clicking the Wednesday grid selects block 2. After suiButton4 the selection moves to
            // block 0, which is Saturday.
            EXPECT_EQ(e->week().selectedBlock, 2);
            e->suiButton4->click();
            EXPECT_TRUE(e->week().weekend());
            EXPECT_EQ(e->dayLabels[0]->text(), "sobota 14.3.2026");
            EXPECT_EQ(e->dayLabels[1]->text(), "neděle 15.3.2026");
            for (int b = 0; b < 5; ++b) EXPECT_EQ(e->dayFrames[b]->isVisible(), b < 2) << b;
            EXPECT_EQ(e->week().selectedBlock, 0);
            ASSERT_GT(e->dayGrids[0]->model()->rowCount(), 0);
            // day(5) counts from Monday (day(1) was Tuesday earlier), so it is Saturday's dataset.
            // Its first row is where the norm goes.
            e->week().day(5).first();
            ASSERT_TRUE(e->week().normList().locate("popis", "Česnečka"));
            e->suiDBGrid1->syncToDataset();
            emit e->suiDBGrid1->rowDoubleClicked(e->week().normList().recNo());
            EXPECT_EQ(e->dayGrids[0]->model()->index(0, 1).data().toString(), "Česnečka");
            e->suiButton4->click();
            // Pressed again, the weekday labels return, Wednesday reading 11.3.2026 once more.
            EXPECT_EQ(e->dayLabels[2]->text(), "středa 11.3.2026");
            for (int b = 0; b < 5; ++b) EXPECT_TRUE(e->dayFrames[b]->isVisible()) << b;
            e->suiButton1->click();
        };
        if (fullDay) whenModal<menu::Tjidelnicek2>([&](menu::Tjidelnicek2* e) { check(e); });
        else whenModal<menu::Tjidelnicek>([&](menu::Tjidelnicek* e) { check(e); });
        w->runCommand("Vytvoenjdelnholstku1");
        // Exactly one Saturday row holds the soup. The blanking afterwards gives the second pass
        // an empty week.
        EXPECT_EQ(db.scalar("select count(*) from jidelnicek where datum = '2026-03-14' and jidlo = 'Česnečka'"), "1");
        db.exec("update jidelnicek set jidlo = ''");
    }
    // Neither pass may show a message.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.lastText().toStdString();
}
