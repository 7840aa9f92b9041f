// The norm windows at the keyboard: Esc closes an open list or cell and nothing else, closing with
// work not stored asks, a picked article leaves the cursor in its quantity, and what "Uložit"
// and "Kumulace norem" show.
#include "recalculations.h"
#include "stock/typing.h"
#include "support/testdatabase.h"
#include "support/whenmodal.h"

#include "cards/skarta.h"
#include "db/sqltext.h"
#include "norms/kaln.h"
#include "norms/norma.h"
#include "norms/normvydf.h"
#include "norms/zalozeni.h"
#include "reporting/preview.h"
#include "ui/datagrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace testing_support;

namespace {

using stock_test::typeText;

// Gives the line edit open on the grid's current cell, or null when no cell is being edited; the
// tests read null as the editor having closed, whether by Enter or by Esc.
QLineEdit* cellEditor(ui::DataGrid* g) { return qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex())); }

// Types into a grid cell as the user does: the first key opens the editor, Enter takes the value.
void typeIntoCell(ui::DataGrid* g, const QString& text) {
    // Focus first, so that F2 reaches the grid and opens the editor on its current cell instead of
    // going to whichever widget had the focus.
    g->setFocus();
    QTest::keyClick(g, Qt::Key_F2);
    QLineEdit* e = cellEditor(g);
    // A fatal assertion in a void helper returns only from the helper; the failure is still
    // recorded for the calling test.
    ASSERT_TRUE(e);
    // Selecting the old value first makes the typed text replace it instead of being added to it.
    e->selectAll();
    typeText(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    // The delegate takes the value once the editor has seen the key.
    QApplication::processEvents();
}

// Each test starts from canteen A with a session opened as KUCHYN, one stored norm (Polévka,
// Hrachová) holding a single line of 0.08 kg of article 101001, and a price list of 101001 and
// 101002; 101002 is in no norm, so it is the one a test can pick as a new line.
class NormKeys : public DbTest {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>();
        db->addCanteen("ZŠ Lipová", "A");
        started = std::make_unique<StartedSession>(*db, "KUCHYN");
        // Gives the canteen's first group a label and the group number 11.
        db->exec("update dnorm set oznaceni = \"Třída 1\", skupina = 11 where oznac = \"A\" and poradi = 1");
        // The stored quantity 0.08 is what the tests read back as "0.0800", and what 25 portions
        // turn into 2,0000 in the recalculation.
        db->exec("insert into norma (jkpov, typjid, popis, text, mnozstvi, mj, cnormy) values "
                 "(\"101001\", \"Polévka\", \"Hrachová\", \"Hrách\", 0.08, \"kg\", \"5\")");
        db->exec("insert into cenik (jkpov, nazev, mj) values (\"101001\", \"Hrách\", \"kg\"), "
                 "(\"101002\", \"Slanina\", \"kg\")");
        // Writes Polévka as the only line of typjidla.txt in the program directory, the meal type
        // the tests enter in ComboBox1; the file is closed when f goes out of scope at the end of
        // SetUp.
        QFile f(started->ws.env().inProgramDir("typjidla.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Polévka\n");
        watchdog();
    }
    // Esc on each of the widgets and on an open list: the window stays.
    void escapeEverywhere(QDialog& w, QComboBox* list) {
        // Only widgets the user can reach by keyboard are tried: hidden ones and those with
        // Qt::NoFocus are skipped. The assertion stops the helper at the first widget whose Esc
        // closed the window and names it by its object name.
        for (QWidget* target : w.findChildren<QWidget*>()) {
            if (!target->isVisible() || target->focusPolicy() == Qt::NoFocus) continue;
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            ASSERT_TRUE(w.isVisible()) << "Esc on " << target->objectName().toStdString();
        }
        // Then the same for an open drop-down: Esc goes to the popup's view, must close it and
        // must not travel on to the window.
        list->showPopup();
        ASSERT_TRUE(list->view()->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Escape);
        EXPECT_FALSE(list->view()->isVisible()) << "the list closes";
        EXPECT_TRUE(w.isVisible()) << "and only the list";
    }
};

} // namespace

TEST_F(NormKeys, ZalozeniKeepsItsLinesUntilTheUserLetsThemGo) {
    norms::TForm7 f(session());
    f.show();
    // Esc on the meal type list while nothing is loaded yet must not close the window either.
    QTest::keyClick(f.ComboBox1, Qt::Key_Escape);
    ASSERT_TRUE(f.isVisible());
    f.ComboBox1->setFocus();
    // Typing the meal type and then the norm's name loads the stored norm, here its single line,
    // into the grid.
    typeText(f.ComboBox1->lineEdit(), "Polévka");
    f.ComboBox2->setFocus();
    typeText(f.ComboBox2->lineEdit(), "Hrachová");
    ASSERT_EQ(f.gridModel().rowCount(), 1);
    auto* g = f.DBGrid1;
    g->setCurrentIndex(f.gridModel().index(0, f.gridModel().columnOf("MNOZSTVI")));
    // Typed with a decimal comma, the value lands in the working table pracnorm as 0.1000, while
    // the stored norma row still holds 0.08.
    typeIntoCell(g, "0,1");
    EXPECT_EQ(scalarOn(session().conn(), "select concat(mnozstvi) from pracnorm"), "0.1000");

    // Run over the loaded window, so Esc is tried with a grid that has rows and a changed line.
    escapeEverywhere(f, f.ComboBox2);
    // Esc in an open cell drops the typing, not the window.
    g->setFocus();
    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_TRUE(cellEditor(g));
    // Whatever the editor holds after this key is dropped by Esc, so the working table still shows
    // 0.1000.
    typeText(cellEditor(g), "9");
    QTest::keyClick(cellEditor(g), Qt::Key_Escape);
    EXPECT_FALSE(cellEditor(g));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(scalarOn(session().conn(), "select concat(mnozstvi) from pracnorm"), "0.1000");

    // "Zpět" with a changed line asks; "storno" stays, "ne" leaves the stored norm as it was.
    prompter().answer("storno");
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(prompter().lastText(), "Norma není uložena. Uložit?");
    EXPECT_TRUE(f.isVisible());
    prompter().answer("ne");
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    // The stored norma table still has 0.0800, so "ne" threw the change to 0.1 away.
    EXPECT_EQ(db->scalar("select concat(mnozstvi) from norma"), "0.0800");
    // Both queued answers were taken by the two clicks.
    EXPECT_TRUE(prompter().allAnswersUsed());
}

TEST_F(NormKeys, ZalozeniSavesWhenAskedAndClosesWithoutAWordWhenNothingChanged) {
    {
        norms::TForm7 f(session());
        f.show();
        f.ComboBox1->setEditText("Polévka");
        f.ComboBox2->setEditText("Hrachová");
        // Cleared after loading, so only a question raised by closing would be recorded.
        prompter().clear();
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(prompter().texts().isEmpty()) << "the loaded norm as stored";
    }
    norms::TForm7 f(session());
    f.show();
    f.ComboBox1->setEditText("Polévka");
    f.ComboBox2->setEditText("Hrachová");
    // Changes the quantity through the model, with no editor open, to "0,12".
    f.gridModel().setData(f.gridModel().index(0, f.gridModel().columnOf("MNOZSTVI")), "0,12", Qt::EditRole);
    prompter().answer("ano");
    // Closing the window instead of clicking Button1 asks the same question, and "ano" stores 0.12
    // into norma.
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(db->scalar("select concat(mnozstvi) from norma"), "0.1200");
}

// The article picked by Enter in the price list; the cursor waits in its quantity.
TEST_F(NormKeys, APickedArticleLeavesTheCursorInItsQuantity) {
    norms::TForm7 f(session());
    f.show();
    f.ComboBox1->setEditText("Polévka");
    f.ComboBox2->setEditText("Hrachová");
    // suiButton1 adds a second line to the norm; the picked article is to fill row 1.
    QTest::mouseClick(f.suiButton1, Qt::LeftButton);
    ASSERT_EQ(f.gridModel().rowCount(), 2);
    // The step runs once the price list opened by Button6 is modal; it puts the cursor on 101002
    // and presses Enter, which must close the list with that article taken.
    whenModal<cards::Tfskarta>([](cards::Tfskarta* b) {
        auto* prices = b->DBGrid2;
        const int c = prices->columnOf("JKPOV");
        for (int r = 0; r < prices->model()->rowCount(); ++r)
            if (prices->model()->index(r, c).data().toString() == "101002") prices->setCurrentIndex(prices->model()->index(r, c));
        prices->setFocus();
        QTest::keyClick(prices, Qt::Key_Return);
        // Rejecting a list that stayed open lets Button6's click return and the test go on.
        if (b->isVisible()) {
            ADD_FAILURE() << "Enter took nothing over";
            b->reject();
        }
    });
    QTest::mouseClick(f.Button6, Qt::LeftButton);
    auto* g = f.DBGrid1;
    // After the pick, the cursor stands in row 1's MNOZSTVI cell and the grid itself has the
    // focus, with no editor open yet.
    EXPECT_EQ(g->currentIndex(), f.gridModel().index(1, f.gridModel().columnOf("MNOZSTVI")));
    EXPECT_EQ(f.focusWidget(), g);
    // Typing goes straight into the quantity.
    // The first key opens the cell's editor, which then has the focus and takes the rest.
    typeText(g, "0");
    ASSERT_TRUE(cellEditor(g));
    typeText(cellEditor(g), ",05");
    QTest::keyClick(cellEditor(g), Qt::Key_Return);
    // Gives the grid time to pass the value on before the working table is read.
    QTest::qWait(100);
    // Row 1 holds the picked article with the typed 0,05, and row 0 keeps Hrách at 0.08.
    EXPECT_EQ(scalarOn(session().conn(),
                       "select group_concat(concat_ws('|', jkpov, text, mnozstvi) order by id separator ';') from pracnorm"),
              "101001|Hrách|0.0800;101002|Slanina|0.0500");
}

TEST_F(NormKeys, KalkulaceAsksBeforeDroppingARecalculationAndSaysWhereItStoredIt) {
    norms::TForm14 f(session(), nullptr, QDate(2024, 3, 6));
    f.show();
    f.ComboBox1->setCurrentText("Polévka");
    f.ComboBox2->setCurrentIndex(f.ComboBox2->findText("Hrachová"));
    // The portion count 25 replaces what the field held; Enter recalculates, and 0.08 kg × 25
    // gives the total 2,0000, shown with a decimal comma and four places.
    f.MaskEdit1->setFocus();
    f.MaskEdit1->selectAll();
    QTest::keyClicks(f.MaskEdit1, "25");
    QTest::keyClick(f.MaskEdit1, Qt::Key_Return);
    ASSERT_EQ(f.gridModel().displayText(0, f.gridModel().columnOf("celkem")), "2,0000");
    escapeEverywhere(f, f.suiComboBox1);

    // Button1 with a recalculation not stored: "storno" keeps the window, "ano" stores it under
    // number 1, the first in the empty prackal, and closes.
    prompter().answer("storno");
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(prompter().lastText(), "Přepočet není uložen. Uložit?");
    EXPECT_TRUE(f.isVisible());
    prompter().answer("ano");
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(prompter().lastText(), "Přepočet uložen pod číslem 1.");
    EXPECT_FALSE(f.isVisible());
    // The stored row: ident 1, total 2.0000 and the 25 portions.
    EXPECT_EQ(db->scalar("select concat_ws('|', ident, celkem, pocet) from prackal"), "1|2.0000|25");
}

TEST_F(NormKeys, KalkulaceSaysWhatUlozitStored) {
    // A recalculation is already stored under number 4, so the next one gets 5.
    addRecalc(*db, 4, QDate(2024, 3, 5), "Hrachová", 10, 1, {{"101001", "Hrách", 0.8}});
    norms::TForm14 f(session(), nullptr, QDate(2024, 3, 6));
    f.show();
    f.ComboBox1->setCurrentText("Polévka");
    f.ComboBox2->setCurrentIndex(f.ComboBox2->findText("Hrachová"));
    // Ten portions; after Button3 and then Button4, the message tells the number the recalculation
    // was stored under.
    f.MaskEdit1->setText("10");
    QTest::mouseClick(f.Button3, Qt::LeftButton);
    QTest::mouseClick(f.Button4, Qt::LeftButton);
    EXPECT_EQ(prompter().lastText(), "Přepočet uložen pod číslem 5.");
    // Stored: closing asks nothing.
    prompter().clear();
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(prompter().texts().isEmpty());
}

TEST_F(NormKeys, NormaStaysOnEscAndKumulaceNoremShowsEveryColumn) {
    addRecalc(*db, 1, QDate(2024, 3, 6), "Hrachová", 10, 1, {{"101001", "Hrách", 0.8}});
    reporting::PreviewCapture capture;
    norms::Tform20 f(session());
    f.show();
    QTest::keyClick(f.DBGrid1, Qt::Key_Escape);
    ASSERT_TRUE(f.isVisible());
    // The action is triggered directly by its object name; the window the step below handles opens
    // on Button3's click.
    f.findChild<QAction*>("vsechnyradky1")->trigger();
    whenModal<norms::Tnormvyd>([](norms::Tnormvyd* w) {
        QStringList captions;
        for (int c = 0; c < w->gridModel().columnCount(); ++c)
            captions << w->gridModel().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(captions, QStringList({"Číslo zboží", "Popis zboží", "MJ", "Množství", "revize"}));
        // "revize", the column to type into, in view without scrolling on a screen of 1366×768.
        auto* g = w->DBGrid1;
        // The column captioned "revize" is the ucelkem field.
        const int revize = w->gridModel().columnOf("ucelkem");
        // Its right edge must fit in the viewport and the scroll bar must have no range, so the
        // column needs no scrolling; the window itself must fit 1366 pixels wide.
        EXPECT_LE(g->columnViewportPosition(revize) + g->columnWidth(revize), g->viewport()->width());
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(w->frameGeometry().width(), 1366);
        // Closing the window lets Button3's click return.
        w->Button1->click();
    });
    f.Button3->click();
    // Button6 closes the norm window.
    QTest::mouseClick(f.Button6, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
}
