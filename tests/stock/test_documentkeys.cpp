// The receipt at the keyboard: Tab reaches "?", Enter takes a row over in the address book and
// in the stock-card browser, "Hledat" keeps the letter that opened it, a refused quantity waits
// in its cell, a negative quantity is asked about once.
#include "stockfixture.h"
#include "typing.h"

#include "app/osetrenichyb.h"
#include "cards/skarta.h"
#include "db/datasetmodel.h"
#include "stock/adresar.h"
#include "stock/prijemka.h"
#include "support/whenmodal.h"
#include "ui/datagrid.h"
#include "ui/searchdialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testing_support;
using namespace stock_test;

namespace {

class ReceiptKeys : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addFlourAndSugar(*db);
        watchdog();
    }
    std::unique_ptr<stock::TForm1> openWindow() {
        auto f = std::make_unique<stock::TForm1>(session());
        f->document().print = [] {};
        f->setDate(QDate::currentDate());
        f->show();
        return f;
    }
    QLineEdit* cellEditor(stock::TForm1& f) {
        return qobject_cast<QLineEdit*>(f.suitempDBGrid1->indexWidget(f.suitempDBGrid1->currentIndex()));
    }
};

// Leaves a modal window that a key should have closed, so that the test goes on.
void closeIfStillOpen(QDialog* w, const char* what) {
    if (!w->isVisible()) return;
    ADD_FAILURE() << what;
    w->reject();
}

} // namespace

TEST_F(ReceiptKeys, TabReachesTheAddressBookAndEnterTakesTheSupplier) {
    db->exec("insert into adresar (nazevpodni, sidlo, ulicecislo, ico, psc, misto) values "
             "(\"Mlýn Brno\", \"Brno\", \"Hlavní 5\", \"11223344\", \"60200\", \"Brno\"), "
             "(\"Pekárna Novák\", \"Zlín\", \"Dlouhá 1\", \"87654321\", \"76001\", \"Zlín\")");
    session().dm.table1.refresh();
    auto f = openWindow();
    QApplication::setActiveWindow(f.get());
    f->Edit4->setFocus();
    QTest::keyClick(f->Edit4, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f->Button1) << "Tab from the supplier goes to \"?\"";
    QTest::keyClick(f->Button1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->MaskEdit2) << "and on to the IČO";

    whenModal<stock::TForm2>([](stock::TForm2* book) {
        book->book().table1().locate("NAZEVPODNI", QString("Pekárna Novák"));
        book->DBGrid1->syncToDataset();
        book->DBGrid1->setFocus();
        QTest::keyClick(book->DBGrid1, Qt::Key_Return);
        closeIfStillOpen(book, "Enter took no supplier");
    });
    f->Button1->setFocus();
    QTest::keyClick(f->Button1, Qt::Key_Space);
    EXPECT_EQ(f->Edit4->text(), "Pekárna Novák");
    EXPECT_EQ(f->MaskEdit2->text(), "87654321");

    // The supplier's field stops at its column's 30 characters.
    f->Edit4->clear();
    f->Edit4->setFocus();
    typeText(f->Edit4, "Zemědělské družstvo Horní Lhota u Brna");
    EXPECT_EQ(f->Edit4->text(), "Zemědělské družstvo Horní Lhot");
    EXPECT_EQ(f->document().header().DODAVATEL, "Zemědělské družstvo Horní Lhot");
}

// "c", "u", "k", "r" typed in the price list: "Hledat" opens on the "c" and searches "cukr"; Enter
// takes the article, Enter in the cards takes the card into the receipt.
TEST_F(ReceiptKeys, TheBrowserSearchesWhatWasTypedAndEnterTakesTheCard) {
    auto f = openWindow();
    f->Edit5->setText("1");
    f->document().header().PROVOZOVNA = "1";
    QString searched;
    whenModal<cards::Tfskarta>([&](cards::Tfskarta* b) {
        whenModal<ui::SearchDialog>([&](ui::SearchDialog* d) {
            auto* typing = d->findChild<QLineEdit*>("Edit1");
            ASSERT_TRUE(typing);
            QTest::keyClicks(typing, "ukr");
            searched = d->searchText();
            QTest::keyClick(typing, Qt::Key_Return);
            closeIfStillOpen(d, "Enter took no article");
        });
        b->DBGrid2->setFocus();
        QTest::keyClick(b->DBGrid2, Qt::Key_C);
        auto* cards = b->DBGrid1;
        if (!cards->currentIndex().isValid() && cards->model()->rowCount() > 0)
            cards->setCurrentIndex(cards->model()->index(0, 0));
        cards->setFocus();
        QTest::keyClick(cards, Qt::Key_Return);
        closeIfStillOpen(b, "Enter took no card");
    });
    QTest::mouseClick(f->Button7, Qt::LeftButton);
    EXPECT_EQ(searched, "cukr");
    ASSERT_EQ(session().dm.table3.rowCount(), 1);
    EXPECT_EQ(session().dm.table3.valueAt(0, "CISLPOLOZ").toString(), "10000201");
}

// "abc" in the quantity and Enter: the message, then the cursor in the same cell with "abc"
// selected; no new line, nothing stored.
TEST_F(ReceiptKeys, ARefusedQuantityWaitsInItsCell) {
    app::ErrorHandler handler(session().env.programDir, prompter(), &session().conn());
    handler.setExitAction([](int) { ADD_FAILURE() << "the program would end"; });
    handler.install();
    auto f = openWindow();
    takeOver(session(), f->document(), "10000101");
    auto& m = f->gridModel();
    auto* g = f->suitempDBGrid1;
    const QModelIndex q = m.index(0, f->gridColumn("MNOZSTVI"));
    g->setFocus();
    g->setCurrentIndex(q);
    g->edit(q);
    ASSERT_TRUE(cellEditor(*f));
    cellEditor(*f)->selectAll();
    typeText(cellEditor(*f), "abc");
    QTest::keyClick(cellEditor(*f), Qt::Key_Return);
    // The message is told once the editor has closed, and the cell opens again after it.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(prompter().lastText(), "Chyba při vyplnění položky množství!");
    EXPECT_EQ(m.rowCount(), 1) << "no new line";
    EXPECT_EQ(g->currentIndex(), q);
    ASSERT_TRUE(cellEditor(*f)) << "the cell is open again";
    EXPECT_EQ(cellEditor(*f)->text(), "abc");
    EXPECT_EQ(cellEditor(*f)->selectedText(), "abc");
    // The correction replaces the selection and goes through.
    typeText(cellEditor(*f), "3");
    QTest::keyClick(cellEditor(*f), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(session().dm.table3.valueAt(0, "MNOZSTVI").toDouble(), 3);
}

TEST_F(ReceiptKeys, ANegativeQuantityIsAskedAboutOnceBeforeSaving) {
    auto f = openWindow();
    fillHeader(f->document());
    receiveLine(session(), f->document(), "10000101", -2);
    receiveLine(session(), f->document(), "10000201", -1);
    const QString question = "Záporné množství na příjemce – opravdu uložit?";
    prompter().answer("ne");
    QTest::mouseClick(f->suitempButton3, Qt::LeftButton);
    EXPECT_EQ(prompter().texts(), QStringList{question});
    EXPECT_EQ(count(*db, "select count(*) from vse where typ = \"P\""), 0);
    EXPECT_EQ(f->suitempDBGrid1->currentIndex(), f->gridModel().index(0, f->gridColumn("MNOZSTVI")));

    prompter().clear();
    prompter().answer("ano");
    QTest::mouseClick(f->suitempButton3, Qt::LeftButton);
    EXPECT_EQ(prompter().texts().count(question), 1);
    EXPECT_EQ(count(*db, "select count(*) from vse where typ = \"P\""), 2);
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 3);
}
