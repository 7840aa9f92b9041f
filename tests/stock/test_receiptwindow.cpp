#include "stockfixture.h"
#include "typing.h"

#include "app/commands.h"
#include "app/osetrenichyb.h"
#include "app/vyber.h"
#include "cards/skarta.h"
#include "db/datasetmodel.h"
#include "stock/adresar.h"
#include "stock/oprava.h"
#include "stock/prijemka.h"
#include "stock/register.h"
#include "support/whenmodal.h"
#include "ui/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace testing_support;
using namespace stock_test;

namespace {

QString number(int n) {
    return receiptNumber(n);
}

QLineEdit* cellEditor(stock::TForm1* f) {
    return qobject_cast<QLineEdit*>(f->suitempDBGrid1->indexWidget(f->suitempDBGrid1->currentIndex()));
}
QLineEdit* cellEditor(const std::unique_ptr<stock::TForm1>& f) {
    return cellEditor(f.get());
}

// A card taken in the stock-card browser that `button` opens.
void pick(QPushButton* button, const QString& jkpov, const QString& card) {
    whenModal<cards::Tfskarta>([=](cards::Tfskarta* b) {
        b->browser().moveTo(jkpov, card);
        QTest::mouseClick(b->Button4, Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
}

class ReceiptWindow : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addFlourAndSugar(*db);
    }
    // A window shown without a modal loop, with the print counted.
    std::unique_ptr<stock::TForm1> openWindow() {
        auto f = std::make_unique<stock::TForm1>(session());
        f->document().print = [this] { ++printed; };
        f->setDate(QDate::currentDate());
        f->show();
        return f;
    }
    // In the total-price mode: card 10000101 picked, the quantity typed, then the total typed
    // into its cell and the column left.
    std::unique_ptr<stock::TForm1> totalTyped(const QString& quantity, const QString& total) {
        auto f = openWindow();
        f->vpc->setChecked(true);
        f->Edit5->setText("1");
        f->document().header().PROVOZOVNA = "1";
        whenModal<cards::Tfskarta>([](cards::Tfskarta* b) {
            EXPECT_EQ(b->Tag, 1);
            b->browser().moveTo("100001", "10000101");
            QTest::mouseClick(b->Button4, Qt::LeftButton);
        });
        QTest::mouseClick(f->Panel5, Qt::LeftButton);
        auto& m = f->gridModel();
        const int celkem = f->gridColumn("CELKEM");
        EXPECT_TRUE(m.flags(m.index(0, celkem)) & Qt::ItemIsEditable);
        EXPECT_EQ(session().dm.table3.number("NAKUPCENA"), 0);
        if (!cellEditor(f)) ADD_FAILURE() << "no cell editor after the pick";
        else {
            typeText(cellEditor(f), quantity);
            QTest::keyClick(cellEditor(f), Qt::Key_Return);
        }
        QApplication::processEvents();
        f->suitempDBGrid1->setCurrentIndex(m.index(0, celkem));
        f->suitempDBGrid1->edit(m.index(0, celkem));
        if (!cellEditor(f)) ADD_FAILURE() << "no cell editor in the total";
        else {
            typeText(cellEditor(f), total);
            QTest::keyClick(cellEditor(f), Qt::Key_Return);
        }
        QApplication::processEvents();
        f->suitempDBGrid1->setCurrentIndex(m.index(0, f->gridColumn("TEXT")));
        QApplication::processEvents();
        return f;
    }
    int printed = 0;
};

} // namespace

// The whole way of a receipt: opened as the menu command opens it, header typed, a card picked
// in the stock-card browser, the quantity typed into the grid, saved.
TEST_F(ReceiptWindow, ReceivesAPickedCardThroughTheWindow) {
    app::CommandRegistry commands;
    stock::registerCommands(commands);
    ASSERT_TRUE(commands.has("Pjemzbo1"));
    watchdog();
    QString shownNumber, numberAfter;
    QDate shownDate;
    whenModal<stock::TForm1>([&](stock::TForm1* f) {
        f->document().print = [&] { ++printed; };
        shownNumber = f->Edit2->text();
        shownDate = f->DateEdit1->date();
        typeText(f->Edit4, "Pekárna \"U Nováků\"");
        typeText(f->MaskEdit2, "1234567890");
        typeText(f->Edit3, "Brno");
        f->Edit1->selectAll(); // as entering the field with Tab does
        typeText(f->Edit1, "FA-77");
        f->Edit5->clear();
        typeText(f->Edit5, "3");
        typeText(f->Edit6, "Dvořáková");

        whenModal<cards::Tfskarta>([](cards::Tfskarta* b) {
            EXPECT_EQ(b->Tag, 0);
            EXPECT_EQ(b->stredisko, "3");
            EXPECT_TRUE(b->browser().moveTo("100001", "10000101"));
            QTest::mouseClick(b->Button4, Qt::LeftButton);
        });
        QTest::mouseClick(f->Button7, Qt::LeftButton);

        // The quantity cell of the picked line is open.
        EXPECT_EQ(f->suitempDBGrid1->currentIndex().column(), f->gridColumn("MNOZSTVI"));
        QLineEdit* editor = cellEditor(f);
        if (!editor) {
            ADD_FAILURE() << "the quantity cell did not open";
            f->reject();
            return;
        }
        typeText(editor, "2");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the grid takes the value on its next round
        QTest::mouseClick(f->suitempButton3, Qt::LeftButton);
        numberAfter = f->Edit2->text();
        QTest::mouseClick(f->suitempButton6, Qt::LeftButton); // "Konec": nothing to ask, closes
    });
    // Opened from the main menu of a main window on the same workstation.
    ui::ScriptedPrompter mainPrompter;
    app::TForm4Options o;
    o.prompter = &mainPrompter;
    o.connection = db->params();
    o.splash = false;
    // Another workstation: one program per workstation buffer.
    app::TForm4 mainWindow(started->ws.env("TESTPC-2"), commands, o);
    mainPrompter.clear(); // the fixture's own session counts as a second connection
    mainWindow.action("Pjemzbo1")->trigger();

    EXPECT_EQ(shownNumber, number(1));
    EXPECT_EQ(shownDate, QDate::currentDate());
    EXPECT_EQ(
        db->scalar("select concat_ws('|', cislo, typ, dodavatel, ico, orgjd, cisldokl, provozovna, prevzal, "
                   "cislpoloz, jkpov, text, mnozstvi, nakupcena, celkem) from vse"),
        number(1) + "|P|Pekárna \"U Nováků\"|12345678|Brno|FA-77|3|Dvořáková|10000101|100001|Mouka hladká|"
                    "2.0000|15.5000|31.00");
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 7);
    EXPECT_EQ(mainPrompter.texts(), QStringList({"Doklad byl uložen"}));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(numberAfter, number(2));
    // The establishment and the mode are remembered for the next run.
    EXPECT_EQ(mainWindow.session().settings.readProperty("TForm1", "Edit5", "Text"), "3");
    EXPECT_EQ(mainWindow.session().settings.readProperty("TForm1", "vpc", "Checked"), "False");
}

TEST_F(ReceiptWindow, RemembersTheEstablishmentAndTheTotalPriceMode) {
    session().settings.writeProperty("TForm1", "Edit5", "Text", "12");
    session().settings.writeProperty("TForm1", "vpc", "Checked", "True");
    auto f = openWindow();
    EXPECT_EQ(f->Edit5->text(), "12");
    EXPECT_TRUE(f->vpc->isChecked());
    EXPECT_TRUE(f->document().vpc);
    f->vpc->setChecked(false);
    f->Edit5->clear();
    typeText(f->Edit5, "4");
    f->reject();
    core::IniFile reread(session().settings.path());
    reread.load();
    EXPECT_EQ(reread.readProperty("TForm1", "Edit5", "Text"), "4");
    EXPECT_EQ(reread.readProperty("TForm1", "vpc", "Checked"), "False");
}

TEST_F(ReceiptWindow, TheEstablishmentMustBeANumberBeforeAPick) {
    auto f = openWindow();
    f->Edit5->clear();
    typeText(f->Edit5, "dílna");
    QTest::mouseClick(f->Panel6, Qt::LeftButton); // no browser opens: the test would wait otherwise
    EXPECT_EQ(prompter().texts(), QStringList({"Není vyplněno číslo provozovny!"}));
    EXPECT_EQ(f->Edit5->text(), "");
}

TEST_F(ReceiptWindow, TotalPriceModeMakesTheTotalEditableAfterAPick) {
    // The total typed, then the column left: the price follows.
    auto f = totalTyped("3", "10");
    auto& m = f->gridModel();
    const int celkem = f->gridColumn("CELKEM");
    EXPECT_EQ(m.displayText(0, f->gridColumn("NAKUPCENA")), "3,33");
    EXPECT_EQ(m.displayText(0, celkem), "10,00");

    // In normal mode the next pick leaves the total to the price.
    f->vpc->setChecked(false);
    whenModal<cards::Tfskarta>([](cards::Tfskarta* b) {
        EXPECT_EQ(b->Tag, 2);
        EXPECT_EQ(b->najdi_jkpov, "100001");
        EXPECT_EQ(b->najdi_kartu, "10000101");
        b->browser().moveTo("100002", "10000201");
        QTest::mouseClick(b->Button4, Qt::LeftButton);
    });
    QTest::mouseClick(f->Panel6, Qt::LeftButton);
    EXPECT_FALSE(m.flags(m.index(0, celkem)) & Qt::ItemIsEditable);
}

// A bar code scanned into the total of a line of 10: the price it would give (150 244 773 103,15 Kč)
// does not fit the price column. The user is told, the line keeps its price, and saving is refused
// with the same words instead of the program ending on an unexpected error.
TEST_F(ReceiptWindow, ATotalGivingAPriceTooLargeIsRefused) {
    auto f = totalTyped("10", "1502447731031,5");
    auto& m = f->gridModel();
    const int celkem = f->gridColumn("CELKEM"), cena = f->gridColumn("NAKUPCENA");
    const QString refusal = "Nákupní cena za jednotku (celkem ÷ množství) by vyšla 150 244 773 103,15 Kč, takovou nelze "
                            "uložit. Opravte celkovou cenu nebo množství.";
    EXPECT_EQ(prompter().texts(), QStringList({refusal}));
    EXPECT_EQ(m.displayText(0, cena), "0,00");
    EXPECT_TRUE(f->isVisible());

    // Stored in the line by another way than typing: "uložit" refuses it with the same words and
    // shows the cell.
    session().dm.table3.store(0, "CELKEM", 1502447731031.5);
    fillHeader(f->document());
    prompter().clear();
    QTest::mouseClick(f->suitempButton3, Qt::LeftButton);
    EXPECT_EQ(prompter().texts(), QStringList({refusal}));
    EXPECT_EQ(f->suitempDBGrid1->currentIndex(), m.index(0, celkem));
    EXPECT_EQ(count(*db, "select count(*) from vse where typ = \"P\""), 0);
}

// Every column shows its content whole at the window's own size: a 40-character article name in
// the description, which takes the room the number columns leave; those are as wide as their values.
TEST_F(ReceiptWindow, ColumnsShowTheirContentWhole) {
    const QString name = "Sýr \"Žervé\" s bylinkami a česnekem, 80 g";
    ASSERT_EQ(name.size(), 40);
    addArticle(*db, "300001", name, "ks");
    addCard(*db, "30000101", 1234.56, 3, name);
    auto f = openWindow();
    receiveLine(session(), f->document(), "30000101", 12.5);
    QApplication::processEvents();
    auto* g = f->suitempDBGrid1;
    auto& m = f->gridModel();
    const int text = f->gridColumn("TEXT");
    for (int c = 0; c < m.columnCount(); ++c) {
        const QString shown = m.displayText(0, c);
        EXPECT_LE(g->sizeHintForIndex(m.index(0, c)).width(), g->columnWidth(c))
            << shown.toStdString() << " is cut";
        if (c != text) EXPECT_LT(g->columnWidth(c), g->columnWidth(text)) << m.columns()[c].caption.toStdString();
    }
    EXPECT_EQ(m.displayText(0, f->gridColumn("CELKEM")), "15 432,00");
    // The description column stretches: the grid has no empty room at its right.
    int sum = 0;
    for (int c = 0; c < m.columnCount(); ++c) sum += g->columnWidth(c);
    EXPECT_GE(sum, g->viewport()->width());
    EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "every column is in sight";
    EXPECT_LT(g->columnWidth(f->gridColumn("CELKEM")), 150);
}

// A delivery note typed with the keyboard: the article picked, the quantity typed, Enter takes it
// and the line's value and the document's total follow at once; the cursor waits in a new line.
TEST_F(ReceiptWindow, KeyboardTypesADeliveryNote) {
    auto f = openWindow();
    auto* grid = f->suitempDBGrid1;
    auto& m = f->gridModel();
    const int quantity = f->gridColumn("MNOZSTVI"), total = f->gridColumn("CELKEM");
    f->Edit5->setText("1");
    f->document().header().PROVOZOVNA = "1";
    watchdog();
    pick(f->Button7, "100001", "10000101");
    ASSERT_TRUE(cellEditor(f));
    typeText(cellEditor(f), "2");
    QTest::keyClick(cellEditor(f), Qt::Key_Return);
    EXPECT_EQ(m.displayText(0, total), "31,00");
    EXPECT_EQ(f->celkemDokladu->text(), "31,00");
    ASSERT_EQ(m.rowCount(), 2) << "Enter in the last editable cell of the last line goes to a new line";
    EXPECT_EQ(grid->currentIndex(), m.index(1, quantity));
    ASSERT_TRUE(cellEditor(f)) << "the new line's quantity is open";

    // Down on the blank last line adds nothing: never two blank lines.
    QTest::keyClick(cellEditor(f), Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(m.rowCount(), 2);

    // The next article goes into the blank line; Down out of its quantity takes the value and adds a line.
    pick(f->Panel6, "100002", "10000201");
    ASSERT_TRUE(cellEditor(f));
    typeText(cellEditor(f), "1,5");
    QTest::keyClick(cellEditor(f), Qt::Key_Down);
    EXPECT_EQ(m.displayText(1, total), "34,35");
    EXPECT_EQ(f->celkemDokladu->text(), "65,35");
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(count(*db, "select count(*) from " + session().dm.pracTabulka), 3);
    // Down on other lines only moves.
    if (cellEditor(f)) QTest::keyClick(cellEditor(f), Qt::Key_Escape);
    grid->setCurrentIndex(m.index(0, quantity));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(m.rowCount(), 3);
}

// Tab and Shift+Tab go between the editable cells (the total is one in total-price mode), Enter
// too, and a value typed before Tab is kept.
TEST_F(ReceiptWindow, TabAndEnterGoBetweenTheEditableCells) {
    auto f = openWindow();
    f->vpc->setChecked(true);   // total-price mode: the total column takes typing
    f->Edit5->setText("1");
    f->document().header().PROVOZOVNA = "1";
    watchdog();
    auto* grid = f->suitempDBGrid1;
    auto& m = f->gridModel();
    for (const QString card : {"10000101", "10000201"}) {
        if (m.rowCount() > 0 && !f->document().isBlank(m.rowCount() - 1)) QTest::keyClick(grid, Qt::Key_Down);
        pick(f->Button7, card.left(6), card);
        ASSERT_TRUE(cellEditor(f));
        QTest::keyClick(cellEditor(f), Qt::Key_Escape);
    }
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_TRUE(m.flags(m.index(0, f->gridColumn("CELKEM"))) & Qt::ItemIsEditable);
    grid->setFocus();
    const struct {
        int row;
        const char* from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int toRow;
        const char* to;
    } moves[] = {
        {0, "MNOZSTVI", Qt::Key_Tab, Qt::NoModifier, 0, "CELKEM"},
        {0, "CELKEM", Qt::Key_Tab, Qt::NoModifier, 1, "MNOZSTVI"},
        {1, "MNOZSTVI", Qt::Key_Backtab, Qt::ShiftModifier, 0, "CELKEM"},
        {0, "TEXT", Qt::Key_Tab, Qt::NoModifier, 0, "MNOZSTVI"},
        {0, "JKPOV", Qt::Key_Return, Qt::NoModifier, 0, "MNOZSTVI"},
        {0, "CELKEM", Qt::Key_Return, Qt::NoModifier, 1, "MNOZSTVI"},
        {1, "CELKEM", Qt::Key_Tab, Qt::NoModifier, 1, "CELKEM"},   // the end: Tab stays
    };
    for (const auto& mv : moves) {
        grid->setCurrentIndex(m.index(mv.row, f->gridColumn(mv.from)));
        QTest::keyClick(grid, mv.key, mv.mods);
        EXPECT_EQ(grid->currentIndex(), m.index(mv.toRow, f->gridColumn(mv.to)))
            << "key " << mv.key << " from " << mv.row << " " << mv.from;
    }
    EXPECT_EQ(m.rowCount(), 2) << "Tab never adds a line";

    // Tab out of an open quantity cell keeps the value and recomputes the line.
    grid->setCurrentIndex(m.index(1, f->gridColumn("MNOZSTVI")));
    grid->edit(grid->currentIndex());
    ASSERT_TRUE(cellEditor(f));
    cellEditor(f)->selectAll();
    typeText(cellEditor(f), "6");
    QTest::keyClick(cellEditor(f), Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex().column(), f->gridColumn("CELKEM"));
    EXPECT_DOUBLE_EQ(session().dm.table3.valueAt(1, "MNOZSTVI").toDouble(), 6);
}

TEST_F(ReceiptWindow, LeavingTheQuantityRecomputesTheLineValue) {
    auto f = openWindow();
    takeOver(session(), f->document(), "10000101");
    auto& m = f->gridModel();
    m.setData(m.index(0, f->gridColumn("MNOZSTVI")), "1,5", Qt::EditRole);
    f->suitempDBGrid1->setCurrentIndex(m.index(0, f->gridColumn("MNOZSTVI")));
    f->suitempDBGrid1->setCurrentIndex(m.index(0, f->gridColumn("NAKUPCENA")));
    EXPECT_EQ(m.displayText(0, f->gridColumn("CELKEM")), "23,25");
}

// "abc" in the quantity cell only warns; so does a value the column cannot hold, before the
// server sees it.
TEST_F(ReceiptWindow, BadQuantitiesWarnAndLeaveTheLine) {
    app::ErrorHandler handler(session().env.programDir, prompter(), &session().conn());
    int exits = 0;
    handler.setExitAction([&](int) { ++exits; });
    handler.install();
    auto f = openWindow();
    receiveLine(session(), f->document(), "10000101", 2);
    auto& m = f->gridModel();
    const QModelIndex q = m.index(0, f->gridColumn("MNOZSTVI"));

    EXPECT_FALSE(m.setData(q, "abc", Qt::EditRole));
    EXPECT_EQ(prompter().lastText(), "Chyba při vyplnění položky množství!");
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(QDir(session().env.inProgramDir("screen")).exists());

    prompter().clear();
    EXPECT_FALSE(m.setData(q, "1000000000000", Qt::EditRole));
    EXPECT_EQ(prompter().texts(), QStringList{"Chyba při vyplnění položky množství!"});
    EXPECT_DOUBLE_EQ(db->scalar("select mnozstvi from " + session().dm.pracTabulka).toDouble(), 2);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(exits, 0);
}

TEST_F(ReceiptWindow, OpravaReopensTheChosenReceipt) {
    auto f = openWindow();
    fillHeader(f->document(), "Mlékárna Kunín");
    receiveLine(session(), f->document(), "10000101", 2);
    ASSERT_TRUE(f->document().save());
    fillHeader(f->document(), "Pekárna Novák");
    f->document().header().CISLDOKL = "DL-5";
    receiveLine(session(), f->document(), "10000201", 1);
    receiveLine(session(), f->document(), "10000101", 1);
    ASSERT_TRUE(f->document().save());
    prompter().clear();
    watchdog();
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    whenModal<stock::TForm3>([&](stock::TForm3* list) {
        EXPECT_EQ(list->windowTitle(), "Oprava");
        EXPECT_EQ(list->list().rowCount(), 2);
        EXPECT_EQ(list->list().recNo(), 1) << "the newest number is current";
        // Documents told apart by supplier, the supplier's number and the total.
        const auto* m = list->DBGrid1()->model();
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            rows << cells.join(" | ");
        }
        EXPECT_EQ(rows, QStringList({number(1) + " | " + today + " | P | Mlékárna Kunín | FA-77 | 31,00",
                                     number(2) + " | " + today + " | P | Pekárna Novák | DL-5 | 38,40"}));
        list->list().first();
        QTest::mouseClick(list->Vybrat(), Qt::LeftButton);
    });
    QTest::mouseClick(f->suitempButton5, Qt::LeftButton);
    EXPECT_EQ(f->Edit2->text(), number(1));
    EXPECT_EQ(f->Edit4->text(), "Mlékárna Kunín");
    EXPECT_EQ(f->gridModel().displayText(0, f->gridColumn("CISLPOLOZ")), "10000101");
    EXPECT_TRUE(f->document().reopened());
}

TEST_F(ReceiptWindow, TheAddressBookFillsTheSupplier) {
    db->exec("insert into adresar (nazevpodni, sidlo, ulicecislo, ico, psc, misto) values "
             "(\"Mlýn Brno\", \"Brno\", \"Hlavní 5\", \"1122334455\", \"60200\", \"Brno\"), "
             "(\"Pekárna Novák\", \"Zlín\", \"Dlouhá 1\", \"87654321\", \"76001\", \"Zlín\")");
    session().dm.table1.refresh();
    auto f = openWindow();
    watchdog();
    whenModal<stock::TForm2>([](stock::TForm2* book) {
        EXPECT_TRUE(book->Button1->isVisible());
        book->book().table1().locate("NAZEVPODNI", QString("Pekárna Novák"));
        book->DBGrid1->syncToDataset();
        QTest::mouseClick(book->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(f->Edit4->text(), "Pekárna Novák");
    EXPECT_EQ(f->MaskEdit2->text(), "87654321");
    EXPECT_EQ(f->Edit3->text(), "Zlín");
    EXPECT_EQ(f->document().header().DODAVATEL, "Pekárna Novák");

    // A ten-digit IČO of the address book fits the receipt's eight characters.
    whenModal<stock::TForm2>([](stock::TForm2* book) {
        book->book().table1().locate("NAZEVPODNI", QString("Mlýn Brno"));
        book->DBGrid1->syncToDataset();
        emit book->DBGrid1->rowDoubleClicked(book->book().table1().recNo());
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(f->Edit4->text(), "Mlýn Brno");
    EXPECT_EQ(f->document().header().ICO, "11223344");
}

// A receipt with typed lines never disappears without the guard question: Esc does nothing, the
// title bar's close and "Konec" ask, and "storno" keeps every line.
TEST_F(ReceiptWindow, ClosingWithTypedLinesAsksFirst) {
    auto f = openWindow();
    receiveLine(session(), f->document(), "10000101", 2);
    receiveLine(session(), f->document(), "10000201", 1);
    const QString buffer = "select count(*) from " + session().dm.pracTabulka + " where jkpov <> \"\"";
    prompter().clear();

    QTest::keyClick(f.get(), Qt::Key_Escape);
    QTest::keyClick(f->suitempDBGrid1, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(prompter().records().empty()) << prompter().lastText().toStdString();

    const struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {{"title bar", [&] { f->close(); }},
                {"Konec", [&] { QTest::mouseClick(f->suitempButton6, Qt::LeftButton); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        prompter().clear();
        prompter().answer("storno");
        way.close();
        ASSERT_EQ(prompter().records().size(), 1u);
        EXPECT_EQ(prompter().lastText(), "Uložit aktuelní doklad?");
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(db->scalar(buffer), "2");
        EXPECT_EQ(f->document().lineCount(), 2);
    }

    // "ne" lets the title bar close the window.
    prompter().clear();
    prompter().answer("ne");
    f->close();
    EXPECT_FALSE(f->isVisible());
}

// A refused save keeps its message and puts the grid's cursor on the first line and cell at fault.
TEST_F(ReceiptWindow, ARefusedSaveShowsTheOffendingLine) {
    const struct {
        const char* name;
        std::function<void(stock::ReceiptDocument&)> lines;
        QString message;
        int row;
        const char* column;
    } cases[] = {
        {"a line without an article",
         [this](stock::ReceiptDocument& d) {
             receiveLine(session(), d, "10000101", 2);
             receiveLine(session(), d, "10000201", 1);
             session().dm.table3.store(0, "JKPOV", "");
         },
         "Nelze uložit, špatné vyplnění hodnot", 0, "JKPOV"},
        {"a line without a quantity",
         [this](stock::ReceiptDocument& d) {
             receiveLine(session(), d, "10000101", 2);
             takeOver(session(), d, "10000201");
             receiveLine(session(), d, "10000101", 1);
         },
         "Nelze uložit, nulové hodnoty!", 1, "MNOZSTVI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = openWindow();
        fillHeader(f->document());
        c.lines(f->document());
        auto& m = f->gridModel();
        f->suitempDBGrid1->setCurrentIndex(m.index(m.rowCount() - 1, f->gridColumn("TEXT")));
        prompter().clear();
        QTest::mouseClick(f->suitempButton3, Qt::LeftButton);
        EXPECT_EQ(prompter().texts(), QStringList{c.message});
        EXPECT_EQ(f->suitempDBGrid1->currentIndex(), m.index(c.row, f->gridColumn(c.column)));
        EXPECT_EQ(session().dm.table3.recNo(), c.row);
        EXPECT_EQ(count(*db, "select count(*) from vse where typ = \"P\""), 0);
        f->document().NovejDoklad();
    }
}

// "nový řádek" on a document whose last line is blank adds none but puts the cursor there, so that
// "smazat řádek" then deletes the line the user sees highlighted.
TEST_F(ReceiptWindow, NewLineOnABlankLastLineMovesTheCursorThere) {
    auto f = openWindow();
    receiveLine(session(), f->document(), "10000101", 2);
    f->document().newLine();
    auto& m = f->gridModel();
    ASSERT_EQ(m.rowCount(), 2);
    f->suitempDBGrid1->setCurrentIndex(m.index(0, f->gridColumn("TEXT")));
    QTest::mouseClick(f->suitempButton4, Qt::LeftButton);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(f->suitempDBGrid1->currentIndex().row(), 1);
    prompter().answer("ANO");
    QTest::mouseClick(f->suitempButton9, Qt::LeftButton);
    EXPECT_EQ(db->scalar("select group_concat(text) from " + session().dm.pracTabulka), "Mouka hladká");
}
