/*
 * Exercises the stock-card browser window cards::Tfskarta through the BrowserTest fixture, whose
 * open(tag, setup) builds the window in the mode given by the tag after letting a lambda set its
 * fields, such as the najdi, najdi_jkpov and najdi_kartu positioning request. Data flows from the
 * price-list grid DBGrid2 to the article's cards in DBGrid1 and on to the current card's movements
 * in DBGrid3, and the tests drive that chain with clicks, keys and title clicks. Button4
 * ("převzít") writes the current card into the shared document buffer table or the current article
 * into the pracnorm buffer, depending on mode and hooks. Other tests cover formats, saved layouts
 * and window position, child dialogs, printing and the main-menu command. The LongPriceList
 * fixture adds 400 articles so that the price list arrives in parts while the cursor, cards and
 * painting must stay consistent.
 */
#include "browserfixture.h"

#include "reporting/document.h"
#include "reporting/preview.h"
#include "reporting/report.h"
#include "cards/register.h"
#include "cards/yalskarta.h"
#include "cards/zalzbozi.h"
#include "app/commands.h"
#include "db/sqltext.h"
#include "schema/schema.h"
#include "ui/searchdialog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

// One row per window mode: tag goes to open(), cardTail is the expected end of the card query's
// order-by after the balance column, and the flags give the expected visibility of the edit
// buttons and whether Button4 is the default button.
struct ModeCase {
    int tag;
    QString cardTail;
    QString firstArticle;   // price-list order
    bool editButtons;       // "nové zboží", "nová karta", "převzít"
    bool takeOverIsDefault;
};
// Lets googletest print a failing parameter as "Tag N" instead of its raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "Tag " << c.tag; }

// Joins the fixture with the parameter interface so the same body runs once for each ModeCase
// listed below.
class BrowserModes : public BrowserTest, public ::testing::WithParamInterface<ModeCase> {};

// The title is the same in every mode; only the order of the price list and cards and the set of
// buttons change with the tag.
TEST_P(BrowserModes, OrdersAndButtonsFollowTheMode) {
    const auto& m = GetParam();
    auto f = open(m.tag);
    EXPECT_EQ(f->windowTitle(), "Práce se skl.kartami");
    // Only the current article's cards are read.
    EXPECT_EQ(f->browser().sqlkarta.statement(),
              "select * from sklkarta where jkpov = \"" + m.firstArticle + "\" order by\nmnoz\n" + m.cardTail);
    // In tags 0 and 11 the price list starts at 100001, the lowest number; in the others it starts
    // at 200002, whose name "Akát med" sorts first.
    EXPECT_EQ(column(f->DBGrid2, "JKPOV").value(0), m.firstArticle);
    // Only tag 100 hides the three editing buttons, and only tags 11 and 12 make Button4 the
    // default, so Enter takes the line over there.
    EXPECT_EQ(f->Button2->isVisible(), m.editButtons);
    EXPECT_EQ(f->Button3->isVisible(), m.editButtons);
    EXPECT_EQ(f->Button4->isVisible(), m.editButtons);
    EXPECT_EQ(f->Button4->isDefault(), m.takeOverIsDefault);
    // Close and both print buttons are shown in every mode, including the view-only one.
    EXPECT_TRUE(f->Button1->isVisible());
    EXPECT_TRUE(f->Button5->isVisible());
    EXPECT_TRUE(f->Button6->isVisible());

    // The article's cards by balance from the highest; the cursor on the first.
    ASSERT_TRUE(f->browser().moveTo("100001"));
    // Balance descending puts 10000102 last; it is the card that jen_nenulove hides in
    // ZeroBalancesAreHiddenOnlyWhenAsked, so it holds the zero balance.
    EXPECT_EQ(column(f->DBGrid1, "CISLOKARTY"), (QStringList{"10000104", "10000101", "10000103", "10000102"}));
    EXPECT_EQ(current(f->DBGrid1, "CISLOKARTY"), "10000104");
    // The movements belong to the current card 10000104, so the cursor landing on the first card
    // is what fills DBGrid3.
    EXPECT_EQ(column(f->DBGrid3, "TYP"), (QStringList{"Z", "P", "V"}));
}

// The name generator gives test names such as
// "Modes/BrowserModes.OrdersAndButtonsFollowTheMode/Tag11"; it only uses letters and digits, which
// googletest requires.
INSTANTIATE_TEST_SUITE_P(Modes, BrowserModes,
                         ::testing::Values(ModeCase{0, "desc, jkpov, cislokarty", "100001", true, false},
                                           ModeCase{1, "desc, cislokarty, nazev", "200002", true, false},
                                           ModeCase{2, "desc, cislokarty", "200002", true, false},
                                           ModeCase{11, "desc, jkpov, cislokarty", "100001", true, true},
                                           ModeCase{12, "desc, cislokarty", "200002", true, true},
                                           ModeCase{100, "desc, cislokarty, nazev", "200002", false, false}),
                         [](const auto& info) { return "Tag" + std::to_string(info.param.tag); });

// Checks the user-facing column titles, the Czech number and date formats, the bold balance and
// that none of the grids can be edited.
TEST_F(BrowserTest, GridsShowTheirColumnsFormatsAndBoldBalance) {
    auto f = open(0);
    // Reads the horizontal header text of each model column, so the titles are compared in model
    // order, not in the order the user dragged them into.
    auto titles = [](ui::DataGrid* g) {
        QStringList t;
        for (int c = 0; c < g->model()->columnCount(); ++c) t << g->model()->headerData(c, Qt::Horizontal).toString();
        return t;
    };
    EXPECT_EQ(titles(f->DBGrid2), (QStringList{"JKPOV", "Název", "MJ"}));
    EXPECT_EQ(titles(f->DBGrid1), (QStringList{"Číslo karty", "Středisko", "Název", "Druh", "Mn. cena", "Zůstatek", "MJ"}));
    EXPECT_EQ(titles(f->DBGrid3), (QStringList{"Doklad", "Typ", "Doklad dod.", "Datum", "Množství", "Celkem"}));
    // Decimal comma with two places for the unit price and four for the balance; the first card
    // row is 10000104, as the mode test shows.
    EXPECT_EQ(column(f->DBGrid1, "MCENA").value(0), "15,00");
    EXPECT_EQ(column(f->DBGrid1, "MNOZ").value(0), "8,0000");
    EXPECT_EQ(column(f->DBGrid3, "CELKEM").value(1), "150,00");
    // Dates are shown as day.month.year with leading zeros.
    EXPECT_EQ(column(f->DBGrid3, "DATUM").value(1), "03.01.2024");
    // Asks the grid's delegate for the style it would paint with, so the bold font is checked
    // without grabbing pixels.
    const auto idx = f->DBGrid1->model()->index(0, f->DBGrid1->columnOf("MNOZ"));
    QStyleOptionViewItem base;
    base.initFrom(f->DBGrid1);
    EXPECT_TRUE(f->DBGrid1->gridDelegate()->optionFor(base, idx).font.bold());
    // Column 0 of the same row stays normal, so bold belongs to the MNOZ column, not to the row.
    EXPECT_FALSE(f->DBGrid1->gridDelegate()->optionFor(base, idx.siblingAtColumn(0)).font.bold());
    // Every grid is read-only and selects whole rows, which the click helpers rely on.
    for (auto* g : {f->DBGrid1, f->DBGrid2, f->DBGrid3}) {
        EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(g->selectionBehavior(), QAbstractItemView::SelectRows);
    }
}

// Walks the master-detail chain: a price-list move re-reads the cards and a card move re-reads the
// movements.
TEST_F(BrowserTest, MovingThePriceListFiltersTheCardsAndTheCardsTheMovements) {
    auto f = open(0);
    // Article 200001 has a single card, 20000101, and that card has no movements, so DBGrid3 ends
    // up empty.
    clickRow(f->DBGrid2, rowOf(f->DBGrid2, "JKPOV", "200001"));
    EXPECT_EQ(f->browser().currentJkpov(), "200001");
    EXPECT_EQ(column(f->DBGrid1, "CISLOKARTY"), QStringList{"20000101"});
    EXPECT_EQ(f->DBGrid3->model()->rowCount(), 0);

    clickRow(f->DBGrid2, rowOf(f->DBGrid2, "JKPOV", "100001"));
    // Returning to 100001 brings back all four of its cards.
    EXPECT_EQ(column(f->DBGrid1, "CISLOKARTY").size(), 4);
    clickRow(f->DBGrid1, rowOf(f->DBGrid1, "CISLOKARTY", "10000101"));
    // Clicking 10000101 makes it the browser's current card, and its only movement has type Z.
    EXPECT_EQ(f->browser().currentCard(), "10000101");
    EXPECT_EQ(column(f->DBGrid3, "TYP"), QStringList{"Z"});

    // An article without cards shows none.
    clickRow(f->DBGrid2, rowOf(f->DBGrid2, "JKPOV", "200002"));
    // With no card there is no current card, so the movements grid must be cleared rather than
    // left from 200001.
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(f->DBGrid3->model()->rowCount(), 0);
}

// Tag 2 with jen_nenulove drops zero-balance cards; without the flag the same mode lists them all.
TEST_F(BrowserTest, ZeroBalancesAreHiddenOnlyWhenAsked) {
    auto fromIssue = open(2, [](cards::Tfskarta& f) {
        f.jen_nenulove = true;
        f.najdi = true;
        f.najdi_jkpov = "100001";
    });
    // 10000102 is missing from the four cards of 100001.
    EXPECT_EQ(column(fromIssue->DBGrid1, "CISLOKARTY"), (QStringList{"10000104", "10000101", "10000103"}));
    // Article 100002 has one card, 10000201, and with the flag it shows no rows, so that card's
    // balance is zero.
    fromIssue->browser().moveTo("100002");
    EXPECT_EQ(fromIssue->DBGrid1->model()->rowCount(), 0);

    auto fromReceipt = open(2, [](cards::Tfskarta& f) {
        f.najdi = true;
        f.najdi_jkpov = "100001";
    });
    EXPECT_EQ(column(fromReceipt->DBGrid1, "CISLOKARTY"), (QStringList{"10000104", "10000101", "10000103", "10000102"}));
}

// Each case opens tag 1 with a requested article and card and checks where both cursors land,
// including the fallbacks for unknown values.
TEST_F(BrowserTest, PositioningOnTheCallersLine) {
    const struct {
        QString jkpov, card, wantArticle, wantCard;
    } cases[] = {
        {"100001", "10000103", "100001", "10000103"},
        {"200001", "", "200001", "20000101"},
        {"100001", "99999999", "100001", "10000104"},   // an unknown card leaves the first card
        {"999999", "", "200002", ""},                   // an unknown article leaves the first article
        {"", "", "200002", ""},                         // a line without an article: the first article
    };
    for (const auto& c : cases) {
        // The setup lambda runs before the window positions itself; najdi is cleared after use, so
        // a later show does not jump back to the caller's line.
        auto f = open(1, [&](cards::Tfskarta& f) {
            f.najdi = true;
            f.najdi_jkpov = c.jkpov;
            f.najdi_kartu = c.card;
        });
        EXPECT_EQ(current(f->DBGrid2, "JKPOV"), c.wantArticle) << c.jkpov.toStdString();
        EXPECT_EQ(current(f->DBGrid1, "CISLOKARTY"), c.wantCard) << c.jkpov.toStdString();
        EXPECT_FALSE(f->najdi);
        // Card 10000103 has no movements, so landing on it must leave DBGrid3 empty.
        if (c.wantCard == "10000103") EXPECT_TRUE(column(f->DBGrid3, "TYP").isEmpty());
    }
}

// Only the price and balance titles of the card grid react; a click swaps the first order-by
// column and keeps the mode's tail.
TEST_F(BrowserTest, TitleClickSortsTheCardsByPriceAndBackByBalance) {
    auto f = open(0, [](cards::Tfskarta& f) {
        f.najdi = true;
        f.najdi_jkpov = "100001";
    });
    EXPECT_EQ(f->DBGrid1->clickableTitles(), (QStringList{"MCENA", "MNOZ"}));
    // Price descending gives 30, 20, 15, 10 for the four cards of 100001.
    clickTitle(f->DBGrid1, "MCENA");
    EXPECT_EQ(column(f->DBGrid1, "MCENA"), (QStringList{"30,00", "20,00", "15,00", "10,00"}));
    // The statement shows mcena replacing mnoz while the tag 0 tail "desc, jkpov, cislokarty"
    // stays, so the direction and tie-break are kept.
    EXPECT_EQ(f->browser().sqlkarta.statement(), "select * from sklkarta where jkpov = \"100001\" order by\nmcena\ndesc, jkpov, cislokarty");
    // Clicking the balance title restores the opening order.
    clickTitle(f->DBGrid1, "MNOZ");
    EXPECT_EQ(column(f->DBGrid1, "CISLOKARTY"), (QStringList{"10000104", "10000101", "10000103", "10000102"}));
    // Other titles do nothing.
    clickTitle(f->DBGrid1, "NAZEV");
    EXPECT_EQ(column(f->DBGrid1, "CISLOKARTY"), (QStringList{"10000104", "10000101", "10000103", "10000102"}));
}

// Taking card 10000103 over into an empty buffer appends one line built from the card and its
// article.
TEST_F(BrowserTest, TakeOverIntoAnEmptyDocumentBufferAppendsALine) {
    auto f = open(0, [](cards::Tfskarta& f) {
        f.najdi = true;
        f.najdi_jkpov = "100001";
        f.najdi_kartu = "10000103";
    });
    // Tag -1 marks a completed take-over for the caller; the dialog is accepted and hidden.
    f->Button4->click();
    EXPECT_EQ(f->Tag, -1);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_FALSE(f->isVisible());
    // pracTabulka is the name of the session's buffer table, read here through the admin
    // connection to see what was actually written.
    const auto rows = db->admin().query("select * from " + session().dm.pracTabulka);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.text(0, "JKPOV"), "100001");
    EXPECT_EQ(rows.text(0, "CISLPOLOZ"), "10000103");
    EXPECT_EQ(rows.text(0, "TEXT"), "Mouka hladká");
    // NAKUPCENA comes from the card's unit price, 20 for 10000103, as the title-sort test shows.
    EXPECT_DOUBLE_EQ(rows.number(0, "NAKUPCENA"), 20.0);
    EXPECT_EQ(rows.text(0, "MJ"), "kg");
    // The shared buffer dataset stands on that line for the document window.
    EXPECT_EQ(session().dm.table3.text("CISLPOLOZ"), "10000103");
}

// Records each reported pair as "new<old", so a single list comparison checks the order, the count
// and both card numbers.
class PairRecorder : public cards::CardPairReceiver {
public:
    void rememberCardPair(const QString& newCard, const QString& oldCard) override { pairs << newCard + "<" + oldCard; }
    QStringList pairs;
};

// With the buffer dataset standing on an existing line, a take-over replaces that line's card
// instead of appending one, and reports the swap.
TEST_F(BrowserTest, TakeOverFillsTheCurrentLineAndTellsTheIssueWindowTheCardPair) {
    const QString t = session().dm.pracTabulka;
    // Two lines already in the buffer; the second holds card 10000101 with quantity 4.
    db->exec("insert into " + t + " (JKPOV, CISLPOLOZ, TEXT, MNOZSTVI, NAKUPCENA, MJ) values "
             "(\"200001\", \"20000101\", \"Banány\", 3, 31.9, \"kg\"), (\"100001\", \"10000101\", \"Mouka hladká\", 4, 10, \"kg\")");
    auto& t3 = session().dm.table3;
    t3.refresh();
    // last() puts the shared dataset on the 10000101 line, which makes it the line the take-over
    // fills.
    t3.last();
    PairRecorder issue;
    auto f = open(2, [&](cards::Tfskarta& f) {
        // The issue window is stood in for by the recorder, so the test sees exactly what it would
        // be told.
        f.cardPair = &issue;
        f.jen_nenulove = true;
        f.najdi = true;
        f.najdi_jkpov = "100001";
        f.najdi_kartu = "10000101";
    });
    // A double-click on a card takes it over like "převzít".
    doubleClickRow(f->DBGrid1, rowOf(f->DBGrid1, "CISLOKARTY", "10000104"));
    EXPECT_EQ(f->Tag, -1);
    // The new card comes first and the replaced card second.
    EXPECT_EQ(issue.pairs, QStringList{"10000104<10000101"});
    const auto rows = db->admin().query("select * from " + t + " order by id");
    // Still two rows: the line was overwritten, not added.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, "CISLPOLOZ"), "20000101");
    EXPECT_EQ(rows.text(1, "CISLPOLOZ"), "10000104");
    // The price follows the new card, 15 for 10000104 as the format test shows, while MNOZSTVI
    // keeps the line's 4.
    EXPECT_DOUBLE_EQ(rows.number(1, "NAKUPCENA"), 15.0);
    EXPECT_DOUBLE_EQ(rows.number(1, "MNOZSTVI"), 4.0);   // the quantity is the document's
}

// When the shared buffer dataset is closed, the take-over opens it and appends instead of
// overwriting.
TEST_F(BrowserTest, TakeOverIntoAClosedBufferOpensItAndAppends) {
    const QString t = session().dm.pracTabulka;
    db->exec("insert into " + t + " (JKPOV, CISLPOLOZ, TEXT, MJ) values (\"200001\", \"20000101\", \"Banány\", \"kg\")");
    // Closing table3 takes away any current line, which is what forces the append.
    session().dm.table3.close();
    auto f = open(1, [](cards::Tfskarta& f) {
        f.najdi = true;
        f.najdi_jkpov = "200001";
    });
    // Without najdi_kartu the cursor is on 20000101, the only card of 200001, which gives a second
    // line with the same card.
    f->Button4->click();
    EXPECT_EQ(buffer("select count(*) from %1").toInt(), 2);
    EXPECT_EQ(buffer("select count(*) from %1 where CISLPOLOZ = \"20000101\"").toInt(), 2);
    // The dataset is left open and holds both rows, so the document window sees the new line.
    EXPECT_TRUE(session().dm.table3.isOpen());
    EXPECT_EQ(session().dm.table3.rowCount(), 2);
}

// A take-over with no card says why and leaves both the window and the buffer alone; the message
// depends on whether zero balances are hidden.
TEST_F(BrowserTest, NothingToTakeOverIsSaidAndNothingIsWritten) {
    const struct {
        int tag;
        bool nonZero;
        QString jkpov;
        QString message;
    } cases[] = {
        {0, false, "200002",
         "Zboží 200002 Akát med nemá žádnou skladovou kartu.\nDo dokladu nebylo nic převzato, kartu lze založit "
         "tlačítkem \"nová karta\"."},
        {2, true, "100002",
         "Zboží 100002 Cukr krystal nemá žádnou skladovou kartu s nenulovým zůstatkem.\nDo dokladu nebylo nic převzato."},
    };
    for (const auto& c : cases) {
        // Clearing between cases keeps each case's message on its own.
        prompter().clear();
        auto f = open(c.tag, [&](cards::Tfskarta& f) {
            f.jen_nenulove = c.nonZero;
            f.najdi = true;
            f.najdi_jkpov = c.jkpov;
        });
        // Guards the premise that the cursor really is on the cardless article before clicking.
        ASSERT_EQ(current(f->DBGrid2, "JKPOV"), c.jkpov);
        f->Button4->click();
        EXPECT_EQ(prompter().texts(), QStringList{c.message});
        // Tag stays at the opening mode instead of -1, so the caller does not treat the close as a
        // take-over.
        EXPECT_EQ(f->Tag, c.tag);
        EXPECT_TRUE(f->isVisible());
    }
    // Checked once after both cases: neither wrote a line.
    EXPECT_EQ(buffer("select count(*) from %1").toInt(), 0);
}

// An empty cenik leaves both grids empty, and Button4 reports that no goods are selected.
TEST_F(BrowserTest, EmptyPriceListTakesNothingOver) {
    db->exec("delete from cenik");
    auto f = open(0);
    EXPECT_EQ(f->DBGrid2->model()->rowCount(), 0);
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 0);
    f->Button4->click();
    EXPECT_EQ(prompter().texts(), QStringList{"V ceníku není vybráno žádné zboží, není co převzít."});
    EXPECT_EQ(buffer("select count(*) from %1").toInt(), 0);
}

// Stub for the norm editor: supplies the meal type and description copied into a norm line and
// counts the requests to focus its quantity field.
class NormEditor : public cards::NormLineContext {
public:
    QString mealType() const override { return "Polévka"; }
    // Embedded quotes check that the description reaches the database as typed.
    QString mealDescription() const override { return "Kulajda \"domácí\""; }
    void focusQuantity() override { ++focused; }
    int focused = 0;
};

// In tag 12 a double-click on an article fills the pracnorm line that has no article yet, and
// nothing goes to the document buffer.
TEST_F(BrowserTest, DoubleClickOnAnArticleFillsANewNormLine) {
    // The one line with an empty JKPOV is the line waiting for an article.
    session().conn().exec("INSERT INTO pracnorm (JKPOV) VALUES (\"\")");
    auto& pn = session().dm.pracnorm;
    pn.open();
    NormEditor editor;
    auto f = open(12, [&](cards::Tfskarta& f) { f.normLine = &editor; });
    doubleClickRow(f->DBGrid2, rowOf(f->DBGrid2, "JKPOV", "100002"));
    EXPECT_EQ(f->result(), QDialog::Accepted);
    // The quantity field is focused once, so the user can type the amount next.
    EXPECT_EQ(editor.focused, 1);
    const auto r = session().conn().query("select * from pracnorm");
    // Still one row: the empty line was filled, not joined by a new one.
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.text(0, "JKPOV"), "100002");
    EXPECT_EQ(r.text(0, "TEXT"), "Cukr krystal");
    EXPECT_EQ(r.text(0, "MJ"), "kg");
    EXPECT_EQ(r.text(0, "TYPJID"), "Polévka");
    EXPECT_EQ(r.text(0, "POPIS"), "Kulajda \"domácí\"");
    // The line is dated today, with quantity 0 and CNORMY "0".
    EXPECT_EQ(r.value(0, "DATUM").toDateTime().date(), QDate::currentDate());
    EXPECT_DOUBLE_EQ(r.number(0, "MNOZSTVI"), 0.0);
    EXPECT_EQ(r.text(0, "CNORMY"), "0");
    // Nothing went into the document buffer.
    EXPECT_EQ(buffer("select count(*) from %1").toInt(), 0);
}

// A norm line that already has an article keeps its quantity and CNORMY when Button4 replaces the
// article; in mode 11 a double-click on an article does nothing.
TEST_F(BrowserTest, NormLineWithAnArticleKeepsItsQuantity) {
    // The backslashes become \" in the SQL text, so the stored POPIS equals the stub's
    // description.
    session().conn().exec("insert into pracnorm (JKPOV, TYPJID, TEXT, POPIS, MNOZSTVI, MJ, CNORMY) values "
             "(\"100001\", \"Polévka\", \"Mouka hladká\", \"Kulajda \\\"domácí\\\"\", 0.025, \"kg\", \"17\")");
    auto& pn = session().dm.pracnorm;
    pn.open();
    NormEditor editor;
    auto f = open(11, [&](cards::Tfskarta& f) {
        f.normLine = &editor;
        f.najdi = true;
        f.najdi_jkpov = "100001";
    });
    // In mode 11 a double-click on an article takes nothing over.
    doubleClickRow(f->DBGrid2, rowOf(f->DBGrid2, "JKPOV", "200001"));
    EXPECT_TRUE(f->isVisible());
    // The line still holds 100001 after the double-click.
    EXPECT_EQ(testing_support::scalarOn(session().conn(), "select JKPOV from pracnorm"), "100001");
    f->Button4->click();
    const auto r = session().conn().query("select * from pracnorm");
    ASSERT_EQ(r.rowCount(), 1);
    // Only the article fields change: 200001 with its name "Banány", while 0.025 and "17" stay.
    EXPECT_EQ(r.text(0, "JKPOV"), "200001");
    EXPECT_EQ(r.text(0, "TEXT"), "Banány");
    EXPECT_DOUBLE_EQ(r.number(0, "MNOZSTVI"), 0.025);
    EXPECT_EQ(r.text(0, "CNORMY"), "17");
    EXPECT_EQ(editor.focused, 1);
}

// With an empty pracnorm, Button4 in tag 12 creates a line for the current article, 200002, the
// first by name.
TEST_F(BrowserTest, NormBufferWithoutALineGetsOne) {
    NormEditor editor;
    auto f = open(12, [&](cards::Tfskarta& f) { f.normLine = &editor; });
    f->Button4->click();
    EXPECT_EQ(testing_support::scalarOn(session().conn(), "select count(*) from pracnorm").toInt(), 1);
    EXPECT_EQ(testing_support::scalarOn(session().conn(), "select JKPOV from pracnorm"), "200002");
}

// Tag 100 is view-only: clicks, double-clicks and even a direct prevzit() call write nothing and
// prompt nothing.
TEST_F(BrowserTest, BrowseModeChangesNoData) {
    // Count and sum of balances joined into one string, compared after the window is used.
    const QString before = db->scalar("select concat(count(*), sum(mnoz)) from sklkarta");
    auto f = open(100, [](cards::Tfskarta& f) {
        f.najdi = true;
        f.najdi_jkpov = "100001";
    });
    doubleClickRow(f->DBGrid1, 0);
    doubleClickRow(f->DBGrid2, 0);
    // prevzit() is called directly because Button4 is hidden in this mode.
    f->prevzit();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Tag, 100);
    EXPECT_EQ(buffer("select count(*) from %1").toInt(), 0);
    EXPECT_EQ(testing_support::scalarOn(session().conn(), "select count(*) from pracnorm").toInt(), 0);
    EXPECT_EQ(db->scalar("select concat(count(*), sum(mnoz)) from sklkarta"), before);
    // Nothing was even said to the user.
    EXPECT_TRUE(prompter().records().empty());
}

// SpeedButton1 toggles the price list between 151 and 586 pixels, hiding the cards and movements
// while it is tall.
TEST_F(BrowserTest, EnlargeButtonSwitchesThePriceListHeight) {
    auto f = open(0);
    EXPECT_EQ(f->DBGrid2->height(), 151);
    f->SpeedButton1->click();
    // Lets the layout settle before the height is read.
    QApplication::processEvents();
    EXPECT_EQ(f->DBGrid2->height(), 586);
    EXPECT_FALSE(f->DBGrid1->isVisible());
    EXPECT_FALSE(f->DBGrid3->isVisible());
    // The arrow flips to Up to show the next click will shrink the list.
    EXPECT_EQ(f->SpeedButton1->arrowType(), Qt::UpArrow);
    f->SpeedButton1->click();
    QApplication::processEvents();
    EXPECT_EQ(f->DBGrid2->height(), 151);
    EXPECT_TRUE(f->DBGrid1->isVisible());
}

// Column widths and order of the three grids are written on close into three files in the program
// directory and read back on the next opening.
TEST_F(BrowserTest, ColumnLayoutsAreSavedOnCloseAndLoadedOnNextOpening) {
    {
        auto f = open(0);
        f->DBGrid2->setColumnWidth(0, 111);
        // Moving logical column 5 to visual position 0 is checked back through logicalIndex(0)
        // below.
        f->DBGrid1->horizontalHeader()->moveSection(5, 0);   // "Zůstatek" first
        f->DBGrid3->setColumnWidth(0, 133);
        // Button1 closes the window, which is when the layouts are saved; the block ends its
        // lifetime before the files are checked.
        f->Button1->click();
    }
    for (const char* file : {"slzb.ini", "slka.ini", "slvs.ini"})
        EXPECT_TRUE(QFile::exists(session().env.inProgramDir(file))) << file;
    auto f = open(0);
    EXPECT_EQ(f->DBGrid2->columnWidth(0), 111);
    EXPECT_EQ(f->DBGrid1->horizontalHeader()->logicalIndex(0), 5);
    EXPECT_EQ(f->DBGrid3->columnWidth(0), 133);
}

// Position and size are stored under the "Tfskarta" section on close and restored on the next
// opening.
TEST_F(BrowserTest, WindowPositionIsRemembered) {
    QRect inner;   // the window without the frame the window manager draws
    {
        auto f = open(0);
        f->move(140, 90);
        f->resize(1000, 600);
        inner = f->geometry();
        f->Button1->click();
    }
    // Read both from the live settings object and from a fresh load of the file, so the values
    // must have been written to disk too.
    EXPECT_EQ(session().settings.readInteger("Tfskarta", "Left", -1), inner.x());
    core::IniFile saved(session().env.settingsPath);
    saved.load();
    EXPECT_EQ(saved.readInteger("Tfskarta", "Top", -1), inner.y());
    EXPECT_EQ(saved.readInteger("Tfskarta", "Width", -1), 1000);
    auto f = open(0);
    EXPECT_EQ(f->pos(), QPoint(140, 90));
    // Comparing geometry rather than frameGeometry avoids depending on the frame size the window
    // manager adds.
    EXPECT_EQ(f->geometry(), inner);
}

// Button3 opens the new-card dialog for the current article; on OK the new card becomes current,
// on cancel the browser only returns to the article.
TEST_F(BrowserTest, NewCardFromTheBrowserIsOpenedAndSelected) {
    auto f = open(0, [](cards::Tfskarta& f) {
        // The stredisko set by the caller is carried into the new card, as the "7/" in the check
        // below shows.
        f.stredisko = "7";
        f.najdi = true;
        f.najdi_jkpov = "100001";
    });
    bool seen = false;
    // The handler runs in the next modal Tfzalkarta and sets seen, so a dialog that never opens
    // fails the test.
    whenModal<cards::Tfzalkarta>(
        [](cards::Tfzalkarta& z) {
            EXPECT_EQ(z.Edit3->text(), "Mouka hladká");
            // The price is typed with a decimal comma; it is stored as 17.8000.
            z.Edit4->setText("17,80");
            z.Button1->click();
        },
        &seen);
    f->Button3->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "100001");
    // The new number follows 10000104, the highest card of 100001.
    EXPECT_EQ(current(f->DBGrid1, "CISLOKARTY"), "10000105");
    // The new card already has one movement of type Z.
    EXPECT_EQ(column(f->DBGrid3, "TYP"), QStringList{"Z"});
    EXPECT_EQ(db->scalar("select concat(stredisko, \"/\", mcena) from sklkarta where cislokarty = \"10000105\""), "7/17.8000");

    // "storno" only moves back to the article.
    clickRow(f->DBGrid1, rowOf(f->DBGrid1, "CISLOKARTY", "10000102"));
    whenModal<cards::Tfzalkarta>([](cards::Tfzalkarta& z) { z.Button2->click(); });
    f->Button3->click();
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "100001");
    // Seven cards: four of 100001, 20000101, 10000201 and the new 10000105, so the cancelled
    // dialog created nothing.
    EXPECT_EQ(db->scalar("select count(*) from sklkarta").toInt(), 7);
}

// Button2 opens TForm17 with Tag 0 for a new article; the new article gets the next number,
// 100003, and becomes current.
TEST_F(BrowserTest, NewArticleFromTheBrowserBecomesCurrent) {
    auto f = open(1);
    whenModal<cards::TForm17>([](cards::TForm17& a) {
        EXPECT_EQ(a.Tag, 0);
        a.suiNumberEdit3->setText("100");
        a.Edit3->setText("Rýže");
        a.Edit5->setText("kg");
        a.Button1->click();
    });
    f->Button2->click();
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "100003");
    EXPECT_EQ(current(f->DBGrid2, "NAZEV"), "Rýže");
    // Five articles now, and the new one has no cards yet.
    EXPECT_EQ(f->DBGrid2->model()->rowCount(), 5);
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 0);
}

// The first action of the price list's context menu opens TForm17 with Tag 1 to correct the
// current article.
TEST_F(BrowserTest, ContextCommandCorrectsTheSelectedArticle) {
    auto f = open(0, [](cards::Tfskarta& f) {
        f.najdi = true;
        f.najdi_jkpov = "200001";
    });
    QAction* oprava = f->PopupMenu1->actions().value(0);
    ASSERT_NE(oprava, nullptr);
    EXPECT_EQ(oprava->text(), "oprava údajů vybrané položky");
    whenModal<cards::TForm17>([](cards::TForm17& a) {
        EXPECT_EQ(a.Tag, 1);
        EXPECT_EQ(a.Edit1->text(), "200001");
        // The name field is disabled in correction, so the name must come back unchanged, as
        // checked below.
        EXPECT_FALSE(a.Edit3->isEnabled());
        a.alergen[0]->setCurrentIndex(8);
        a.Button1->click();
    });
    oprava->trigger();
    // The allergen index chosen in the dialog is saved as that number.
    EXPECT_EQ(db->scalar("select alergen from cenik where jkpov = \"200001\"").toInt(), 8);
    EXPECT_EQ(db->scalar("select nazev from cenik where jkpov = \"200001\""), "Banány");
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "200001");
}

// A click on a price-list title opens the search dialog on that column with partial matching;
// accepting moves to the match, rejecting leaves the cursor.
TEST_F(BrowserTest, TitleClickSearchesThePriceListInPartsOfNames) {
    auto f = open(0);
    EXPECT_EQ(f->DBGrid2->clickableTitles(), (QStringList{"JKPOV", "NAZEV"}));
    bool seen = false;
    whenModal<ui::SearchDialog>(
        [](ui::SearchDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Hledat");
            // NAZEV is field 1 and JKPOV field 0, matching the clicked title.
            EXPECT_EQ(d.field(), 1);   // started on "Název"
            EXPECT_TRUE(d.partial());
            d.setSearchText("krys");
            EXPECT_EQ(d.matchCount(), 1);
            EXPECT_EQ(d.matchText(0), "Cukr krystal");
            // prevzit() accepts the match 100002, whose only card 10000201 then fills DBGrid1.
            d.prevzit();
        },
        &seen);
    clickTitle(f->DBGrid2, "NAZEV");
    EXPECT_TRUE(seen);
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "100002");
    EXPECT_EQ(column(f->DBGrid1, "CISLOKARTY"), QStringList{"10000201"});

    // "storno" leaves the article where it was.
    whenModal<ui::SearchDialog>([](ui::SearchDialog& d) {
        EXPECT_EQ(d.field(), 0);
        d.setSearchText("2000");
        // "2000" matches both 200001 and 200002.
        EXPECT_EQ(d.matchCount(), 2);
        d.reject();
    });
    clickTitle(f->DBGrid2, "JKPOV");
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "100002");
}

// Both print buttons print the current card with today's date in the title; with no card they only
// prompt.
TEST_F(BrowserTest, PrintButtonsPrintTheSelectedCardDatedToday) {
    // Collects the printed documents instead of showing a preview, so their content can be
    // checked.
    reporting::PreviewCapture capture;
    auto f = open(0, [](cards::Tfskarta& f) {
        f.najdi = true;
        f.najdi_jkpov = "100001";
        f.najdi_kartu = "10000103";
    });
    f->Button5->click();
    f->Button6->click();
    EXPECT_TRUE(prompter().texts().isEmpty());
    // Article 200002 has no card.
    f->browser().moveTo("200002");   // no card: nothing to print, and the user is told why
    for (auto* button : {f->Button5, f->Button6}) {
        prompter().clear();
        button->click();
        EXPECT_EQ(prompter().texts(), QStringList{"Není vybraná žádná skladová karta!"});
    }
    const QString today = reporting::dateText(QDate::currentDate());
    const struct {
        const char* name;
        QString title;
    } prints[] = {{"Tskladtisk", "Skladová karta ke dni: " + today},
                  {"Tskladtisk2", "Skladová karta po dnech k datu: " + today}};
    // Two documents from the first pair of clicks only; the two refused clicks added none.
    ASSERT_EQ(capture.documents.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& doc = *capture.documents[i];
        EXPECT_EQ(doc.name, prints[i].name);
        // dump() gives one "|"-separated line per report element; the fourth field is its text.
        EXPECT_EQ(doc.dump().filter("|title|nadpis|").value(0).section('|', 3), prints[i].title);
        EXPECT_EQ(doc.dump().filter("|title|cislokarty|").value(0).section('|', 3), "10000103");
    }
    EXPECT_EQ(f->Button5->text(), "tisk karty - podrobný");
    EXPECT_EQ(f->Button6->text(), "tisk karty - po dnech");
}

// The registered command "Skladovakarta21" opens the browser in tag 100, with the price list
// ordered by name under Czech collation.
TEST_F(BrowserTest, MainMenuCommandOpensTheBrowserForViewingOnly) {
    app::CommandRegistry r;
    cards::registerCommands(r);
    bool seen = false;
    whenModal<cards::Tfskarta>(
        [](cards::Tfskarta& f) {
            EXPECT_EQ(f.Tag, 100);
            EXPECT_FALSE(f.Button2->isVisible());
            EXPECT_FALSE(f.Button3->isVisible());
            EXPECT_FALSE(f.Button4->isVisible());
            EXPECT_EQ(f.browser().sqlcenik.statement(), "select id, jkpov, nazev, mj from cenik order by nazev collate utf8_czech_ci");
            f.Button1->click();
        },
        &seen);
    // run() returns true once the modal window, closed by the handler, has been shown.
    EXPECT_TRUE(r.run("Skladovakarta21", session(), nullptr));
    EXPECT_TRUE(seen);
}

} // namespace

namespace {

// Names in Czech order in the goods grid, and typing into it searches at once without regard to
// case and diacritics.
TEST_F(BrowserTest, GoodsInCzechOrderAndTypingSearchesThem) {
    // Names chosen for Czech order rules: Č after C, Ch after H, Š after S.
    db->exec("insert into cenik (jkpov, nazev, mj) values (\"300001\", \"Čaj ovocný\", \"ks\"), "
             "(\"300002\", \"Chléb konzumní\", \"ks\"), (\"300003\", \"Hrách žlutý\", \"kg\"), "
             "(\"300004\", \"Cibule\", \"kg\"), (\"300005\", \"Šunka\", \"kg\"), (\"300006\", \"Sůl\", \"kg\")");
    const QStringList czech{"Akát med", "Banány", "Cibule", "Cukr krystal", "Čaj ovocný",
                            "Hrách žlutý", "Chléb konzumní", "Mouka hladká", "Sůl", "Šunka"};
    // The same order from a database older than the names' index, which sorts them itself.
    {
        // Dropping nazev_cz mimics an older database; the window then has to sort the names
        // itself.
        db->exec("alter table cenik drop column nazev_cz");
        auto older = open(100);
        QApplication::processEvents();
        EXPECT_EQ(column(older->DBGrid2, "NAZEV"), czech);
        // The window is closed before ensureIndexes, which returns the one index it created,
        // "nazevcz".
        older.reset();
        EXPECT_EQ(schema::ensureIndexes(db->admin()), QStringList{"nazevcz"});
    }
    auto f = open(100);
    QApplication::processEvents();
    EXPECT_EQ(column(f->DBGrid2, "NAZEV"), czech);
    // Focus on the goods grid is what lets the first keypress go to the search.
    EXPECT_EQ(f->focusWidget(), f->DBGrid2) << "the goods grid has the focus at opening";
    bool seen = false;
    whenModal<ui::SearchDialog>(
        [](ui::SearchDialog& d) {
            EXPECT_EQ(d.field(), 1);
            // The first letter typed into the grid is already in the search.
            EXPECT_EQ(d.searchText(), "c");
            d.setSearchText("caj");
            EXPECT_EQ(d.matchCount(), 1);
            EXPECT_EQ(d.matchText(0), "Čaj ovocný");
            d.prevzit();
        },
        &seen);
    // The typed C opens the search dialog already holding "c"; "caj" then finds "Čaj ovocný"
    // regardless of case and diacritics.
    QTest::keyClick(f->DBGrid2, Qt::Key_C);
    EXPECT_TRUE(seen);
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "300001");
}

// Restored after being minimised, the browser stays on its article: the opening runs once.
TEST_F(BrowserTest, ShownAgainTheBrowserKeepsItsPlace) {
    // Minimising and restoring shows the window again; the opening positioning must not rerun and
    // move the cursor back.
    auto f = open(0);
    ASSERT_TRUE(f->browser().moveTo("200001"));
    // Puts the grid's cursor on the dataset's row so the check reads the grid, not just the
    // dataset.
    f->DBGrid2->syncToDataset();
    f->showMinimized();
    f->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "200001");
}

// A remembered size larger than the screen opens inside it, and the tall price list keeps
// "Zavřít" on the screen.
TEST_F(BrowserTest, StaysOnTheScreen) {
    // A stored size of 1200 by 1100 at 200,150 is meant to be larger than the screen the tests run
    // on.
    session().settings.writeInteger("Tfskarta", "Left", 200);
    session().settings.writeInteger("Tfskarta", "Top", 150);
    session().settings.writeInteger("Tfskarta", "Width", 1200);
    session().settings.writeInteger("Tfskarta", "Height", 1100);
    auto f = open(0);
    QApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The whole frame must fit inside the available screen area, both at opening and after
    // enlarging the price list.
    EXPECT_TRUE(screen.contains(f->frameGeometry())) << f->frameGeometry().height();
    f->SpeedButton1->click();
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(f->frameGeometry())) << f->frameGeometry().height();
    // The bottom-right corner of Button1 maps to a point on the screen.
    EXPECT_TRUE(screen.contains(f->Button1->mapToGlobal(f->Button1->rect().bottomRight())));
}

// A long article name is shown whole in the goods grid, whose name column takes the room left.
TEST_F(BrowserTest, LongNamesAreShownWhole) {
    // Quotes and a comma in the name also check that the insert quotes it.
    const QString name = "Sýr \"Žervé\" s bylinkami a česnekem, 80 g";
    db->exec("insert into cenik (jkpov, nazev, mj) values (\"300001\", " + sql::q(name) + ", \"ks\")");
    auto f = open(1);
    QApplication::processEvents();
    const int row = rowOf(f->DBGrid2, "NAZEV", name);
    ASSERT_GE(row, 0);
    const int col = f->DBGrid2->columnOf("NAZEV");
    // The size hint of the name cell fits within its column width, so nothing is cut off.
    EXPECT_LE(f->DBGrid2->sizeHintForIndex(f->DBGrid2->model()->index(row, col)).width(), f->DBGrid2->columnWidth(col));
    // The name column is wider than the number column because it takes the remaining room.
    EXPECT_GT(f->DBGrid2->columnWidth(col), f->DBGrid2->columnWidth(f->DBGrid2->columnOf("JKPOV")));
}

} // namespace

namespace {

// A price list longer than the screen the browser opens with: 400 articles 500001–500400, named in
// the reverse order of their numbers, each with one card.
class LongPriceList : public BrowserTest {
protected:
    // seq_1_to_400 yields 1 to 400: article 500000 + seq is named with 1000 - seq, so 500001 is
    // "Zboží 0999" and 500400 is "Zboží 0600", and each gets card jkpov + "01" with price seq and
    // balance 1.
    void SetUp() override {
        BrowserTest::SetUp();
        db->exec("insert into cenik (jkpov, nazev, mj) select 500000 + seq, concat('Zboží ', lpad(1000 - seq, 4, '0')), 'kg' "
                 "from seq_1_to_400");
        db->exec("insert into sklkarta (cislokarty, jkpov, nazev, jedn, mcena, mnoz) select concat(500000 + seq, '01'), "
                 "500000 + seq, concat('Zboží ', lpad(1000 - seq, 4, '0')), 'kg', seq, 1 from seq_1_to_400");
    }
    // The whole list arrived, as it does while the user looks at the window.
    static void arrive(cards::Tfskarta& f) {
        // Waits up to 5000 ms for the rest of the price list; failing the assertion ends only this
        // helper, so callers check nothing after a timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.browser().priceListComplete(); }, 5000));
    }
};

} // namespace

// The window opens with a screen of the price list around the caller's article and takes the rest
// while it is shown: the same list, the cursor and the cards where they were.
TEST_F(LongPriceList, OpensWithAScreenAndTheRestArrivesUnderTheCursor) {
    // Expected order by number in tag 0: the four base articles, then 500001 to 500400.
    QStringList numbers{"100001", "100002", "200001", "200002"};
    for (int i = 1; i <= 400; ++i) numbers << QString::number(500000 + i);
    auto f = open(0, [](cards::Tfskarta& f) {
        f.najdi = true;
        f.najdi_jkpov = "500300";
        f.najdi_kartu = "50030001";
    });
    // Fewer than 100 rows at first shows only a screen around 500300 was read.
    EXPECT_LT(f->DBGrid2->model()->rowCount(), 100) << "one screen at first";
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "500300");
    EXPECT_EQ(current(f->DBGrid1, "CISLOKARTY"), "50030001");
    // After the rest arrives, the cursor, the browser's current article and the card are
    // unchanged.
    arrive(*f);
    EXPECT_EQ(column(f->DBGrid2, "JKPOV"), numbers);
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "500300");
    EXPECT_EQ(f->browser().currentJkpov(), "500300");
    EXPECT_EQ(current(f->DBGrid1, "CISLOKARTY"), "50030001");

    // Not positioned, by name: the first screen, then the rest; a move meanwhile shows its cards.
    auto byName = open(2);
    // In tag 2 the list starts by name at "Akát med", and the rest has not come yet.
    EXPECT_EQ(current(byName->DBGrid2, "NAZEV"), "Akát med");
    EXPECT_FALSE(byName->browser().priceListComplete());
    // A click made before the rest arrives must still show the cards of the clicked article.
    clickRow(byName->DBGrid2, 10);
    const QString moved = current(byName->DBGrid2, "JKPOV");
    EXPECT_EQ(column(byName->DBGrid1, "CISLOKARTY"), QStringList{moved + "01"});
    arrive(*byName);
    // 404 rows: the four base articles and the 400 added.
    EXPECT_EQ(byName->DBGrid2->model()->rowCount(), 404);
    EXPECT_EQ(current(byName->DBGrid2, "JKPOV"), moved);
    // By name the last is "Zboží 0999", article 500001.
    EXPECT_EQ(column(byName->DBGrid2, "NAZEV").last(), "Zboží 0999");
}

// Typing searches the whole list even while the rest is still to come; an article not listed
// leaves the cursor on the first one of the whole list.
TEST_F(LongPriceList, SearchAndPositioningSeeTheWholeList) {
    // Search covers the whole list in tag 1 before priceListComplete() becomes true.
    auto f = open(1);
    ASSERT_FALSE(f->browser().priceListComplete());
    bool seen = false;
    whenModal<ui::SearchDialog>(
        [](ui::SearchDialog& d) {
            // "0601" is the name of seq 399, that is article 500399.
            d.setSearchText("0601");
            ASSERT_EQ(d.matchCount(), 1);
            d.prevzit();
        },
        &seen);
    QTest::keyClick(f->DBGrid2, Qt::Key_Z);
    EXPECT_TRUE(seen);
    EXPECT_EQ(current(f->DBGrid2, "JKPOV"), "500399");

    auto unknown = open(0, [](cards::Tfskarta& f) {
        f.najdi = true;
        // An unknown number leaves the cursor on the first article of the whole list, 100001 in
        // tag 0, and the arrival of the rest does not move it.
        f.najdi_jkpov = "500200x";
    });
    EXPECT_EQ(current(unknown->DBGrid2, "JKPOV"), "100001");
    arrive(*unknown);
    EXPECT_EQ(current(unknown->DBGrid2, "JKPOV"), "100001");
}

// A move repaints only part of the window: what the screen shows after moves (old current rows,
// scrolled rows, the cards and movements of the new article, scroll bars, titles) must be what the
// whole window painted afresh shows.
TEST_F(LongPriceList, WhatAMoveRepaintsIsWhatTheWholeWindowShows) {
    // 40 movements of 500010's card, more than its grid shows, and one of each other card up to 500020.
    db->exec("insert into vse (typ, cislo, cislpoloz, jkpov, text, datum, mnozstvi, celkem) select 'P', "
             "concat('2024', lpad(seq, 4, '0')), concat(if(seq <= 40, 500010, 499960 + seq), '01'), "
             "if(seq <= 40, 500010, 499960 + seq), 'Zboží', '2024-02-01' + interval seq day, seq, seq * 10 "
             "from seq_1_to_60");
    auto f = open(0);
    arrive(*f);
    f->DBGrid2->setFocus();
    QApplication::processEvents();
    // shown() grabs what the screen holds for the window, and painted() renders the whole widget
    // afresh; equal images mean the partial repaints left nothing stale.
    auto shown = [&] { return f->screen()->grabWindow(f->winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    auto painted = [&] { return f->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    auto* g = f->DBGrid2;
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // Steps cover single moves, scrolling past the bottom edge, a jump, an article with more
    // movements than fit, one with none, Page Down and Ctrl+Home.
    const std::vector<Step> steps{
        {"Down", [&] { QTest::keyClick(g, Qt::Key_Down); }},
        {"Down to the bottom edge and past it", [&] { for (int i = 0; i < 12; ++i) QTest::keyClick(g, Qt::Key_Down); }},
        {"a jump of five rows", [&] { g->setCurrentIndex(g->model()->index(g->currentIndex().row() + 5, 0)); }},
        {"Up", [&] { QTest::keyClick(g, Qt::Key_Up); }},
        {"an article with more movements than its grid shows", [&] {
             g->setCurrentIndex(g->model()->index(rowOf(g, "JKPOV", "500010"), 0));
         }},
        {"an article without movements", [&] { g->setCurrentIndex(g->model()->index(rowOf(g, "JKPOV", "500030"), 0)); }},
        {"Page Down", [&] { QTest::keyClick(g, Qt::Key_PageDown); }},
        {"Ctrl+Home", [&] { QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier); }},
    };
    QImage last = shown();
    for (const auto& step : steps) {
        step.act();
        QApplication::processEvents();
        // A row count that changed lays the grid out again at the next turn of the event loop.
        QTest::qWait(20);
        const QImage now = shown(), whole = painted();
        ASSERT_EQ(now.size(), whole.size()) << step.what;
        EXPECT_TRUE(now == whole) << step.what;
        // Each step must change the screen, so a step that moved nothing cannot pass by default.
        EXPECT_FALSE(now == last) << step.what << " showed nothing new";
        last = now;
    }
    // Ctrl+Home ends on the first row, 100001.
    EXPECT_EQ(current(g, "JKPOV"), "100001");
}

// While the server reads the movements of a move, the screen already shows the moved cursor and
// the article's cards; the movements follow.
TEST_F(LongPriceList, AMoveShowsTheCursorAndTheCardsWhileTheMovementsAreRead) {
    // One movement for each of articles 500001 to 500060; article 500020's movement is numbered
    // 20240020.
    db->exec("insert into vse (typ, cislo, cislpoloz, jkpov, text, datum, mnozstvi, celkem) select 'P', "
             "concat('2024', lpad(seq, 4, '0')), concat(500000 + seq, '01'), 500000 + seq, 'Zboží', "
             "'2024-02-01' + interval seq day, seq, seq * 10 from seq_1_to_60");
    auto f = open(0);
    arrive(*f);
    QApplication::processEvents();
    auto shown = [&] { return f->screen()->grabWindow(f->winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    auto part = [&](const QImage& all, QWidget* w) { return all.copy(QRect(w->mapTo(f.get(), QPoint()), w->size())); };
    // Keeps the browser's own whileReading hook and wraps it, so the test grabs the screen and the
    // movement number right after that painting.
    const auto paint = f->browser().whileReading;
    ASSERT_TRUE(paint);
    QImage during;
    QString movementsMeanwhile;
    f->browser().whileReading = [&] {
        paint();
        during = shown();
        movementsMeanwhile = f->browser().tvse.text("CISLO");
    };
    auto* g = f->DBGrid2;
    const QImage before = shown();
    // Moving to 500020 starts the read of its movements.
    g->setCurrentIndex(g->model()->index(rowOf(g, "JKPOV", "500020"), 0));
    QApplication::processEvents();
    QTest::qWait(20);
    ASSERT_FALSE(during.isNull()) << "nothing was painted while the movements were read";
    const QImage after = shown();
    EXPECT_EQ(current(f->DBGrid1, "CISLOKARTY"), "50002001");
    EXPECT_EQ(f->browser().tvse.text("CISLO"), "20240020");
    // During the hook the movements dataset did not yet hold 500020's movement.
    EXPECT_NE(movementsMeanwhile, "20240020") << "the new movements were in before the painting";
    // The price-list cursor and the cards painted during the read equal the final ones, while the
    // movements grid differs from what it shows once the read ends.
    EXPECT_TRUE(part(during, f->DBGrid2) == part(after, f->DBGrid2)) << "the price list's cursor was not painted";
    EXPECT_TRUE(part(during, f->DBGrid1) == part(after, f->DBGrid1)) << "the cards were not painted";
    EXPECT_FALSE(part(during, f->DBGrid1) == part(before, f->DBGrid1));
    EXPECT_FALSE(part(during, f->DBGrid3) == part(after, f->DBGrid3)) << "the movements were painted before they came";
}
