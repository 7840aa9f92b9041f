// The cook's way from the main menu: a norm defined with an article from the real browser, then
// calculated for a number of portions and stored.
#include "support/mainwindowfixture.h"
#include "support/testdatabase.h"
#include "support/whenmodal.h"

#include "app/commands.h"
#include "app/vyber.h"
#include "cards/register.h"
#include "cards/skarta.h"
#include "db/datasetmodel.h"
#include "norms/kaln.h"
#include "norms/norma.h"
#include "norms/normvydf.h"
#include "norms/vyhled.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "norms/register.h"
#include "norms/zalozeni.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testing_support;

namespace {

// Takes the last row whose column text equals value, because the loop does not stop at the first
// match. It scrolls the row into view so visualRect gives a point on screen, then clicks to select
// and double-clicks.
void doubleClickRow(ui::DataGrid* g, const QString& field, const QString& value) {
    const int c = g->columnOf(field);
    int row = -1;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (g->model()->index(r, c).data().toString() == value) row = r;
    ASSERT_GE(row, 0) << value.toStdString();
    g->scrollTo(g->model()->index(row, 0));
    const QRect rect = g->visualRect(g->model()->index(row, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

TEST(NormGui, DefinedInZalozeniThenCalculatedForThirtySevenPortions) {
    MainWindowFixture m;
    auto& db = m.db;
    auto& prompter = m.prompter;
    db.addCanteen("ZŠ Lipová", "A");
    // Two articles in the price list. The browser offers 101001, and the norm line takes its name
    // from here.
    db.exec("insert into cenik (jkpov, nazev, mj) values (\"101001\", \"Hrách žlutý\", \"kg\"), "
            "(\"101002\", \"Slanina\", \"kg\")");
    {
        // The meal types are written one per line into the program folder before the window opens.
        QFile f(m.ws.env().inProgramDir("typjidla.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Polévka\nHlavní jídlo\n");
    }
    // Registering both command sets gives the main window the menu actions triggered below.
    cards::registerCommands(m.commands);
    norms::registerCommands(m.commands);
    auto& w = m.open();
    // Labels canteen A's first group "Třída 1", which the calculation form must then show as its
    // current group.
    db.exec("update dnorm set oznaceni = \"Třída 1\", skupina = 11 where oznac = \"A\" and poradi = 1");
    watchdog();

    // whenModal is registered before the action is triggered, because the form runs modally and
    // the trigger does not return until it closes.
    whenModal<norms::TForm7>([&](norms::TForm7* f) {
        f->ComboBox1->setEditText("Polévka");
        f->ComboBox2->setEditText("Hrachová");
        QTest::mouseClick(f->suiButton1, Qt::LeftButton);
        // This handler is set up before the click on Button6, which brings up the card browser for
        // the new line.
        whenModal<cards::Tfskarta>([](cards::Tfskarta* b) { doubleClickRow(b->DBGrid2, "JKPOV", "101001"); });
        QTest::mouseClick(f->Button6, Qt::LeftButton);
        auto& m = f->gridModel();
        ASSERT_EQ(m.rowCount(), 1);
        EXPECT_EQ(m.index(0, m.columnOf("TEXT")).data().toString(), "Hrách žlutý");
        // The quantity is typed with a decimal comma and stored as 0.1250.
        EXPECT_TRUE(m.setData(m.index(0, m.columnOf("MNOZSTVI")), "0,125", Qt::EditRole));
        // The queued answer becomes the norm's number when saving asks for it.
        prompter.answerInput(QString("H-1"));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        EXPECT_EQ(prompter.lastText(), "Norma uložena");
        QTest::mouseClick(f->Button1, Qt::LeftButton);
    });
    w.action("Zaloit1")->trigger();
    EXPECT_EQ(db.scalar("select group_concat(concat_ws('|', typjid, popis, jkpov, text, mnozstvi, cnormy)) from norma"),
              "Polévka|Hrachová|101001|Hrách žlutý|0.1250|H-1");

    whenModal<norms::TForm14>([&](norms::TForm14* f) {
        EXPECT_EQ(f->windowTitle(), "Kalkulace normy");
        // The session has no meal count source, so the button that reads ordered portions stays
        // disabled.
        EXPECT_FALSE(f->suiButton1->isEnabled()) << "no meal-ordering data";
        EXPECT_EQ(f->suiComboBox1->currentText(), "Třída 1");
        f->ComboBox1->setCurrentText("Polévka");
        f->ComboBox2->setCurrentIndex(f->ComboBox2->findText("Hrachová"));
        f->MaskEdit1->setFocus();
        f->MaskEdit1->selectAll();
        // Pressing Enter recalculates the totals: 0.125 × 37 = 4.625, shown as "4,6250".
        QTest::keyClicks(f->MaskEdit1, "37");
        QTest::keyClick(f->MaskEdit1, Qt::Key_Return);
        auto& m = f->gridModel();
        EXPECT_EQ(m.index(0, m.columnOf("celkem")).data().toString(), "4,6250");
        // A total too large for its column (a scanned EAN-13) is told and not sent.
        prompter.clear();
        // Thirteen digits do not fit the column, so the edit is refused with a message and the
        // shown total stays.
        EXPECT_FALSE(m.setData(m.index(0, m.columnOf("celkem")), "8594001234567", Qt::EditRole));
        EXPECT_EQ(prompter.texts(), QStringList{"Chyba při vyplnění položky množství!"});
        EXPECT_EQ(m.index(0, m.columnOf("celkem")).data().toString(), "4,6250");
        // The description typed over to a text that is no norm: nothing is stored.
        f->ComboBox2->setEditText("Hrachová s uzeným");
        QTest::mouseClick(f->Button4, Qt::LeftButton);
        // A description that is no stored norm is refused, and prackal stays empty.
        EXPECT_EQ(prompter.lastText(), norms::kNoDescriptionText);
        EXPECT_EQ(db.scalar("select count(*) from prackal"), "0");
        f->ComboBox2->setEditText("Hrachová");
        f->MaskEdit1->setFocus();
        // Enter is pressed again after restoring the description, so the rows are recalculated
        // before Button4 stores them.
        QTest::keyClick(f->MaskEdit1, Qt::Key_Return);
        QTest::mouseClick(f->Button4, Qt::LeftButton);
        QTest::mouseClick(f->Button1, Qt::LeftButton);
    });
    w.action("Kalkulacenormy1")->trigger();
    // One stored row: 37 portions, total 4.6250, canteen A, dated today.
    EXPECT_EQ(db.scalar("select group_concat(concat_ws('|', ident, jkpov, popis, pocet, celkem, skupina, oznac, "
                        "date(datum) = curdate())) from prackal"),
              "1|101001|Hrachová|37|4.6250|1|A|1");

    // The calculation accumulated: every row selected, revised, confirmed and printed.
    reporting::PreviewCapture capture;
    whenModal<norms::Tform20>([&](norms::Tform20* f) {
        EXPECT_EQ(f->Label2->text(), "ZŠ Lipová");
        f->findChild<QAction*>("vsechnyradky1")->trigger();
        whenModal<norms::Tnormvyd>([](norms::Tnormvyd* v) {
            auto& m = v->gridModel();
            // The total is revised to 5 in the confirmation form; prackalv keeps both the
            // calculated 4.6250 and the revised 5.0000.
            EXPECT_TRUE(m.setData(m.index(0, m.columnOf("ucelkem")), "5", Qt::EditRole));
            QTest::mouseClick(v->Button2, Qt::LeftButton);
        });
        QTest::mouseClick(f->Button3, Qt::LeftButton);
        QTest::mouseClick(f->Button6, Qt::LeftButton);
    });
    w.action("isksurovinznorem1")->trigger();
    EXPECT_EQ(db.scalar("select concat_ws('|', identv, jkpov, mnozstvi, ucelkem, s1, popis) from prackalv"),
              "1|101001|4.6250|5.0000|100.0000|Hrachová(37/1)");
    // The accumulation's print, then what a portion costs each group.
    ASSERT_EQ(capture.documents.size(), 2u);
    capture.documents[1]->completeLayout();
    EXPECT_TRUE(capture.documents[1]->lines().join('\n').contains("CENA PORCE PODLE SKUPIN - 1"));

    // No card holds the article: short from today on.
    whenModal<norms::Tfvyhled>([&](norms::Tfvyhled* f) {
        EXPECT_EQ(f->windowTitle(), "Výhled nedostatku surovin");
        // The outlook defaults to today through six days ahead, seven days in all.
        EXPECT_EQ(f->DateEdit1->date(), QDate::currentDate());
        EXPECT_EQ(f->DateEdit2->date(), QDate::currentDate().addDays(6));
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        QTest::mouseClick(f->Button2, Qt::LeftButton);
    });
    w.action("Vyhlednedostatkusurovin1")->trigger();
    ASSERT_EQ(capture.documents.size(), 3u);
    capture.last().completeLayout();
    // No card holds 101001, so stock is 0,0000 and today's need of 4,6250 is the whole shortfall.
    EXPECT_EQ(capture.last().lines("detail"),
              QStringList({"101001 | Hrách žlutý | kg | 0,0000 | " + QDate::currentDate().toString("d.M.yyyy") +
                           " | 4,6250 | 4,6250"}));
}
