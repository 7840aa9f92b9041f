/*
 * Tests saving a receipt end to end against a database. A ReceiptDocument is shown to get its
 * number and gets its header and lines into the session's buffer table. save() then checks the
 * lines, copies the buffer into vse in one statement, moves card balances, calls the print hook,
 * tells the user and prepares the next number. oprava reopens a stored receipt through a chooser
 * callback, and saving it again replaces its stored lines and moves balances by the difference.
 * Further cases cover the total-price mode, refused input, failures and deadlocks, number clashes
 * and the counter lock between workstations, the card-count warning and texts cut to their
 * columns.
 */
#include "stockfixture.h"

#include "app/commands.h"
#include "stock/prijemka.h"
#include "stock/register.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "cards/cardnumbering.h"

using namespace testing_support;
using namespace stock_test;

namespace {

// Receipt number of the nth document as receiptNumber gives it. Tests compare shown and stored
// numbers with number(1), number(2) and so on.
QString number(int n) {
    return receiptNumber(n);
}

// Card 10000101 starts at balance 5 and price 15,50, and card 10000201 at balance 10 and price
// 22,90. The expected results follow from these: 5 + 2 = 7, 10 + 1,25 = 11,25, and 0,3333 × 22,90
// = 7,63.
class ReceiptSave : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addFlourAndSugar(*db);
        doc = std::make_unique<stock::ReceiptDocument>(session());
        // The hook replaces the real print and records the buffer's totals in id order at the
        // moment save prints. Tests thus see what the page shows, e.g. 9.99 rather than the typed
        // 10.00 in total mode.
        doc->print = [this] {
            // What the print sees: the buffer as the preview shows it.
            printedTotals << db->scalar("select group_concat(celkem order by id) from " +
                                        session().dm.pracTabulka);
        };
        // FormShow gives the document its first number, number(1); the header is filled after it.
        doc->FormShow();
        fillHeader(*doc);
    }
    // The default counts receipts only; stored("1") counts every row in vse.
    int stored(const QString& where = "typ = \"P\"") {
        return count(*db, "select count(*) from vse where " + where);
    }
    // Joins one column or expression of matching rows in id order, comma-separated, so several
    // lines compare as one string.
    QString vse(const QString& column, const QString& where = "typ = \"P\"") {
        return db->scalar("select group_concat(" + column + " order by id) from vse where " + where);
    }
    std::unique_ptr<stock::ReceiptDocument> doc;
    QStringList printedTotals;
};

} // namespace

// 2 × 15,50 = 31,00 and the card balance rises from 5 to 7. The stored row, the print, the message
// and the next number all follow from the single save() call.
TEST_F(ReceiptSave, TwoUnitsAtFifteenFiftyAreStoredAndRaiseTheBalance) {
    ASSERT_EQ(doc->header().CISLO, number(1));
    receiveLine(session(), *doc, "10000101", 2);
    ASSERT_TRUE(doc->save());

    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(vse("cislo"), number(1));
    EXPECT_EQ(vse("celkem"), "31.00");
    EXPECT_EQ(vse("nakupcena"), "15.5000");
    // Header fields typed by fillHeader are copied onto the stored line. oznac stays empty because
    // the copy statement does not write it.
    EXPECT_EQ(vse("concat_ws('|', cislpoloz, jkpov, text, mj, dodavatel, ico, orgjd, cisldokl, provozovna, "
                  "prevzal, "
                  "rozuctoval, oznac)"),
              "10000101|100001|Mouka hladká|kg|Pekárna Novák|12345678|Brno|FA-77|1|Dvořáková|Malá|");
    EXPECT_EQ(vse("date(datum)"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 7);
    EXPECT_EQ(printedTotals, QStringList({"31.00"}));
    // The copy into vse is the one statement of six lines; the canteen marker stays out of it.
    EXPECT_TRUE(session().conn().trace().last().contains(
        "insert into vse \n"
        "(CISLO,TYP,ICO,DODAVATEL, ORGJD, CISLDOKL,PROVOZOVNA,DATUM,CISLPOLOZ,\n"
        "jkpov, text, mnozstvi, nakupcena, celkem, prevzal, rozuctoval, popis, mj)\n"
        "select CISLO,TYP,ICO,DODAVATEL, ORGJD, CISLDOKL,PROVOZOVNA,DATUM,CISLPOLOZ,\n"
        "jkpov, text, mnozstvi, nakupcena, celkem, prevzal, rozuctoval, popis, mj\n"
        "from " +
        session().dm.pracTabulka));

    const auto& msg = prompter().records().back().message;
    EXPECT_EQ(msg.caption, "Uložení dokladu");
    EXPECT_EQ(msg.text, "Doklad byl uložen");
    // The next document is ready.
    EXPECT_EQ(doc->header().CISLO, number(2));
    EXPECT_FALSE(doc->hasArticle());
    EXPECT_EQ(doc->lineCount(), 1);
}

// The lines' prices and totals go to the buffer in one statement: every line keeps its own.
TEST_F(ReceiptSave, EveryLineKeepsItsOwnPriceAndTotal) {
    // Card 10000102 is added at 3,33 with balance 0. Totals are quantity × card price rounded to
    // two places: 0,3333 × 22,90 = 7,63 and 1,25 × 15,50 = 19,375 → 19,38. Card 10000101 gets both
    // of its lines: 5 + 2 + 1,25 = 8,25.
    addCard(*db, "10000102", 3.33, 0);
    receiveLine(session(), *doc, "10000101", 2);
    receiveLine(session(), *doc, "10000201", 0.3333);
    receiveLine(session(), *doc, "10000102", 3);
    receiveLine(session(), *doc, "10000101", 1.25);
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(vse("concat_ws('|', cislpoloz, mnozstvi, nakupcena, celkem)"),
              "10000101|2.0000|15.5000|31.00,10000201|0.3333|22.9000|7.63,10000102|3.0000|3.3300|9.99,"
              "10000101|1.2500|15.5000|19.38");
    EXPECT_EQ(printedTotals, QStringList({"31.00,7.63,9.99,19.38"}));
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 8.25);
    EXPECT_DOUBLE_EQ(balance(*db, "10000201"), 10.3333);
    EXPECT_DOUBLE_EQ(balance(*db, "10000102"), 3);
}

TEST_F(ReceiptSave, ReopenedAndChangedFromTwoToThreeKeepsOneLineAndTheBalanceMovesByTheDifference) {
    receiveLine(session(), *doc, "10000101", 2);
    ASSERT_TRUE(doc->save());
    ASSERT_DOUBLE_EQ(balance(*db, "10000101"), 7);

    QString listed;
    // The chooser receives the list statement and returns the number to open, and the header and
    // its single line come back from vse.
    ASSERT_TRUE(doc->oprava([&](const QString& statement) {
        listed = statement;
        return std::optional<QString>(number(1));
    }));
    EXPECT_TRUE(listed.startsWith("select CISLO, min(datum) as datum, TYP, min(DODAVATEL) as nazev,"))
        << listed.toStdString();
    EXPECT_TRUE(doc->reopened());
    EXPECT_EQ(doc->header().CISLO, number(1));
    EXPECT_EQ(doc->header().DODAVATEL, "Pekárna Novák");
    EXPECT_EQ(doc->header().CISLDOKL, "FA-77");
    ASSERT_EQ(doc->lineCount(), 1);

    // Raising 2 to 3 gives 3 × 15,50 = 46,50. The balance moves only by the difference, 7 + 1 = 8,
    // and there is still one stored row.
    typeInto(session(), *doc, 0, "MNOZSTVI", 3);
    // Renumbering does not touch a reopened document.
    doc->DateEdit1Exit();
    ASSERT_TRUE(doc->save());

    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(vse("concat_ws('|', cislo, mnozstvi, celkem)"), number(1) + "|3.0000|46.50");
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 8);
    EXPECT_EQ(prompter().lastText(), "Doklad byl uložen");
    // Saving ends the reopened state, so the next save is a new document.
    EXPECT_FALSE(doc->reopened());
}

// Two lines of one card: both quantities reach the card, and taking the stored version back
// takes both.
TEST_F(ReceiptSave, LinesOfOneCardAddUp) {
    receiveLine(session(), *doc, "10000101", 2);
    receiveLine(session(), *doc, "10000201", 1.25);
    receiveLine(session(), *doc, "10000101", 0.3333);
    ASSERT_TRUE(doc->save());
    // 5 + 2 + 0,3333 = 7,3333 for the card that has two lines.
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 7.3333);
    EXPECT_DOUBLE_EQ(balance(*db, "10000201"), 11.25);

    // Reopening loads all three lines. table3.first() puts the cursor on the 2-unit line and the
    // prompter answers the deletion question. Saving again takes 2 back, 7,3333 − 2 = 5,3333,
    // while the unchanged sugar line keeps its balance at 11,25.
    doc->oprava([&](const QString&) { return std::optional<QString>(number(1)); });
    ASSERT_EQ(doc->lineCount(), 3);
    session().dm.table3.first();
    prompter().answer("ANO");
    ASSERT_TRUE(doc->deleteLine());
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(vse("concat_ws('|', cislpoloz, mnozstvi)"), "10000201|1.2500,10000101|0.3333");
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 5.3333);
    EXPECT_DOUBLE_EQ(balance(*db, "10000201"), 11.25);
}

TEST_F(ReceiptSave, ReopeningListsReceiptsOfBothCanteens) {
    // Three stored rows besides the unsaved receipt: receipts with oznac B and empty, and an
    // issue. The chooser runs the list statement itself and sees both receipts, whatever their
    // oznac, but not the issue. Returning no number cancels, so nothing is reopened.
    db->exec(
        "insert into vse (cislo, typ, datum, oznac) values (\"20240003\", \"P\", \"2024-01-02\", \"B\"), "
        "(\"20240004\", \"P\", \"2024-01-03\", \"\"), (\"21240001\", \"V\", \"2024-01-03\", \"A\")");
    std::optional<QString> listedLast;
    doc->oprava([&](const QString& statement) {
        const auto rs = db->admin().query(statement);
        QStringList all;
        for (int r = 0; r < rs.rowCount(); ++r)
            all << rs.text(r, "CISLO");
        EXPECT_EQ(all, QStringList({"20240003", "20240004"}));
        return std::optional<QString>();
    });
    EXPECT_FALSE(doc->reopened());
}

namespace {
// extraCards are added before the line is taken. cardsAfter counts the cards of article 100001
// after the save, and balanceAfter is expectedCard's balance.
struct TotalCase : NamedCase {
    std::vector<std::pair<const char*, std::pair<double, double>>> extraCards; // card, (price, balance)
    const char* expectedCard;
    int cardsAfter;
    double balanceAfter;
    // Whether save opens expectedCard as a new card with an opening row of type Z.
    bool newCard;
};
class TotalPrice : public ReceiptSave, public ::testing::WithParamInterface<TotalCase> {};
} // namespace

// Three units for 10.00 in total: the price is 3.33, the total stays as typed; the card at 3.33 is
// opened when there is none, otherwise the one with the largest balance takes the line.
TEST_P(TotalPrice, ThreeUnitsForTenCrowns) {
    const auto& c = GetParam();
    for (const auto& [card, v] : c.extraCards)
        addCard(*db, card, v.first, v.second);
    // vpc switches the line to total-price mode: CELKEM becomes editable and the price stays 0
    // until a total is typed.
    doc->vpc = true;
    takeOver(session(), *doc, "10000101");
    EXPECT_TRUE(doc->CELKEMeditable);
    EXPECT_EQ(session().dm.table3.number("NAKUPCENA"), 0) << "the price comes from the total";
    typeInto(session(), *doc, 0, "MNOZSTVI", 3);
    typeInto(session(), *doc, 0, "CELKEM", 10);
    // The price follows from the total: 10 / 3 = 3,333 → 3,33. The typed total 10,00 is stored as
    // is, while the print gets 3 × 3,33 = 9,99.
    EXPECT_DOUBLE_EQ(session().dm.table3.number("NAKUPCENA"), 3.33);
    // An existing card at the new price takes the line at once. A new card's number is given only
    // at save, so until then the line keeps the card picked in the browser.
    EXPECT_EQ(session().dm.table3.text("CISLPOLOZ"), c.newCard ? "10000101" : c.expectedCard);

    ASSERT_TRUE(doc->save());
    EXPECT_EQ(vse("concat_ws('|', cislpoloz, mnozstvi, nakupcena, celkem)"),
              QString(c.expectedCard) + "|3.0000|3.3300|10.00");
    EXPECT_EQ(count(*db, "select count(*) from sklkarta where jkpov = \"100001\""), c.cardsAfter);
    EXPECT_DOUBLE_EQ(balance(*db, c.expectedCard), c.balanceAfter);
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 5) << "the card picked in the browser keeps its balance";
    EXPECT_EQ(printedTotals, QStringList({"9.99"})) << "the print shows the recalculated value";
    const QString opening = "typ = \"Z\" and cislpoloz = \"" + QString(c.expectedCard) + "\"";
    // A new card carries the article's name and unit, price 3,33 and quantity 3. It also gets an
    // opening row of type Z with an empty number and zero amounts.
    if (c.newCard) {
        EXPECT_EQ(
            db->scalar("select concat_ws('|', cislokarty, nazev, jedn, druh, stredisko, mcena, mnoz) from "
                       "sklkarta where cislokarty = \"" +
                       QString(c.expectedCard) + "\""),
            QString(c.expectedCard) + "|Mouka hladká|kg|01|1|3.3300|3.0000");
        EXPECT_EQ(
            vse("concat_ws('|', cislo, date(datum), jkpov, text, mnozstvi, nakupcena, celkem, dodavatel, mj)",
                opening),
            "|" + QDate::currentDate().toString("yyyy-MM-dd") + "|100001|Mouka hladká|0.0000|0.0000|0.00||");
    } else {
        EXPECT_EQ(stored(opening), 0);
    }
}

// With no other card, 10000102 is opened. With 10000103 taken at another price, 10000102 still
// fills the gap. With two cards already at 3,33, the one with balance 7 wins over balance 1 and
// ends at 7 + 3 = 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalPrice,
    ::testing::Values(TotalCase{"new_card_at_the_new_price", {}, "10000102", 2, 3, true},
                      TotalCase{
                          "next_free_number_fills_the_gap", {{"10000103", {7.1, 1}}}, "10000102", 3, 3, true},
                      TotalCase{"existing_card_with_the_largest_balance",
                                {{"10000102", {3.33, 1}}, {"10000103", {3.33, 7}}},
                                "10000103",
                                3,
                                10,
                                false}),
    CaseName());

TEST_F(ReceiptSave, TotalPriceModeWithNoFreeCardNumberSavesNothing) {
    // Cards 10000102 to 10000199 at price 1 leave article 100001 with 99 cards and no free number.
    // Opening a card at 3,33 fails, and the save is refused with the numbering message.
    for (int n = 2; n <= 99; ++n)
        addCard(*db, QString("100001%1").arg(n, 2, 10, QChar('0')), 1, 0);
    ASSERT_EQ(count(*db, "select count(*) from sklkarta where jkpov = \"100001\""), 99);
    doc->vpc = true;
    takeOver(session(), *doc, "10000101");
    typeInto(session(), *doc, 0, "MNOZSTVI", 3);
    typeInto(session(), *doc, 0, "CELKEM", 10);
    EXPECT_FALSE(doc->save());
    EXPECT_EQ(prompter().lastText(), cards::CardNumbering::exhaustedMessage("100001"));
    EXPECT_EQ(stored("1"), 0);
    // 100 cards are the 99 of the article plus the sugar card, so no card was added.
    EXPECT_EQ(count(*db, "select count(*) from sklkarta"), 100);
    EXPECT_TRUE(doc->hasArticle()) << "the document stays for correction";
    EXPECT_EQ(doc->header().CISLO, number(1));
}

namespace {
// message is the refusal text. headerInBuffer tells whether the refused document's rows remain in
// the buffer, one per line, or the refusal came before any was written.
struct BadInputCase : NamedCase {
    const char* card; // "" = a last line with a quantity but no article
    double quantity;
    bool vpc;
    double total;
    const char* message;
    bool headerInBuffer;
};
class BadInput : public ReceiptSave, public ::testing::WithParamInterface<BadInputCase> {};
} // namespace

TEST_P(BadInput, IsRefusedAndNothingIsWritten) {
    const auto& c = GetParam();
    // Card 10000102 has price 0 and balance 0, so a line on it has a zero price.
    addCard(*db, "10000102", 0, 0);
    doc->vpc = c.vpc;
    if (QString(c.card).isEmpty()) {
        receiveLine(session(), *doc, "10000201", 1);
        doc->newLine();
        typeInto(session(), *doc, doc->lineCount() - 1, "MNOZSTVI", 1);
    } else {
        receiveLine(session(), *doc, c.card, c.quantity);
        if (c.vpc) typeInto(session(), *doc, 0, "CELKEM", c.total);
    }
    EXPECT_FALSE(doc->save());
    const auto& msg = prompter().records().back().message;
    EXPECT_EQ(msg.caption, "Špatné vyplnění");
    EXPECT_EQ(msg.text, c.message);
    EXPECT_EQ(stored("1"), 0);
    // Flour 5 plus sugar 10: no balance moved.
    EXPECT_DOUBLE_EQ(balance(*db, "10000101") + balance(*db, "10000201"), 15);
    EXPECT_EQ(count(*db, "select count(*) from " + session().dm.pracTabulka + " where cislo = \"" +
                             number(1) + "\""),
              c.headerInBuffer ? doc->lineCount() : 0);
}

// Only the line without an article is refused before the buffer gets the document. The zero
// quantity, zero price and zero total cases leave their rows there.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput,
                         ::testing::Values(BadInputCase{"last_line_without_an_article", "", 0, false, 0,
                                                        "Nelze uložit, špatné vyplnění hodnot", false},
                                           BadInputCase{"zero_quantity", "10000101", 0, false, 0,
                                                        "Nelze uložit, nulové hodnoty!", true},
                                           BadInputCase{"zero_price", "10000102", 4, false, 0,
                                                        "Nelze uložit, nulové hodnoty!", true},
                                           BadInputCase{"zero_total_in_total_mode", "10000101", 2, true, 0,
                                                        "Nelze uložit, nulové hodnoty!", true}),
                         CaseName());

// Clearing the card number of an otherwise complete line gives the same refusal as a line without
// an article.
TEST_F(ReceiptSave, ALineWithoutCardIsRefused) {
    receiveLine(session(), *doc, "10000101", 2);
    session().dm.table3.store(0, "CISLPOLOZ", QString());
    EXPECT_FALSE(doc->save());
    EXPECT_EQ(prompter().lastText(), "Nelze uložit, špatné vyplnění hodnot");
    EXPECT_EQ(stored("1"), 0);
}

// Quotes, backslashes and overlong texts go in as typed, cut to their columns.
TEST_F(ReceiptSave, HeaderTextsAreStoredAsTypedUpToTheirColumns) {
    // Quotes, backslashes and text shaped like SQL pass through as plain values. Lengths are cut
    // by characters, 50 for ORGJD and 20 for PREVZAL, so twenty ř characters are kept whole.
    auto& h = doc->header();
    h.DODAVATEL = "Pekárna \"U Nováků\" \\ s.r.o.";
    h.ORGJD = QString("Brno'; drop table vse; -- ") + QString(10000, QChar('x'));
    h.CISLDOKL = "\\\"";
    h.PREVZAL = QString(10000, QChar(u'ř'));
    h.ICO = "1\"2'3\\4";
    receiveLine(session(), *doc, "10000101", 2);
    ASSERT_TRUE(doc->save());
    const auto rs = db->admin().query("select * from vse where typ = \"P\"");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0, "DODAVATEL"), "Pekárna \"U Nováků\" \\ s.r.o.");
    EXPECT_EQ(rs.text(0, "ORGJD"),
              (QString("Brno'; drop table vse; -- ") + QString(10000, QChar('x'))).left(50));
    EXPECT_EQ(rs.text(0, "CISLDOKL"), "\\\"");
    EXPECT_EQ(rs.text(0, "PREVZAL"), QString(20, QChar(u'ř')));
    EXPECT_EQ(rs.text(0, "ICO"), "1\"2'3\\4");
}

// A statement that fails half way takes nothing with it: the stored version, the balances and the
// buffer stay as they were, and the user is told why, with the document still there to save again.
TEST_F(ReceiptSave, AFailingSaveRollsBackEverything) {
    receiveLine(session(), *doc, "10000101", 2);
    ASSERT_TRUE(doc->save());
    doc->oprava([&](const QString&) { return std::optional<QString>(number(1)); });
    typeInto(session(), *doc, 0, "MNOZSTVI", 3);
    // The trigger refuses every insert into vse, so the resave of the reopened document fails. The
    // stored quantity 2 and balance 7 that remain show that the save's other steps were taken back
    // with it.
    db->exec("create trigger vse_refuse before insert on vse for each row "
             "signal sqlstate '45000' set message_text = 'insert refused'");
    EXPECT_FALSE(doc->save());
    // The server's own error text follows the message, which is shown with the stop icon.
    EXPECT_EQ(prompter().lastText(), "Doklad se nepodařilo uložit:\ninsert refused");
    EXPECT_EQ(prompter().records().back().message.icon, ui::Icon::Stop);
    EXPECT_EQ(vse("concat_ws('|', cislo, mnozstvi)"), number(1) + "|2.0000");
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 7);
    // The document stays reopened with quantity 3 in the buffer, ready to save again.
    EXPECT_TRUE(doc->reopened());
    ASSERT_EQ(doc->lineCount(), 1);
    EXPECT_DOUBLE_EQ(session().dm.table3.number("MNOZSTVI"), 3);
}

namespace {
// The first `times` inserts of a session into vse end as deadlock victims. The count lives outside
// the transaction the server takes back.
void deadlockFirstInserts(TestDatabase& db, int times) {
    // The limit lives in a table written before any save. Together with the session variable,
    // neither is undone when the deadlocked transaction is rolled back, so the inserts go through
    // after times refusals.
    db.exec("create table deadlocks (n int)");
    db.exec("insert into deadlocks values (" + QString::number(times) + ")");
    // Error 1213 with SQLSTATE 40001 is the server's deadlock error, which save treats as a reason
    // to run again.
    db.exec("create trigger vse_deadlock before insert on vse for each row begin "
            "if coalesce(@victims, 0) < (select n from deadlocks) then set @victims = coalesce(@victims, 0) + 1; "
            "signal sqlstate '40001' set mysql_errno = 1213, "
            "message_text = 'Deadlock found when trying to get lock; try restarting transaction'; end if; end");
}
} // namespace

// The server ends a transaction caught in a deadlock with another workstation: the save runs
// again by itself and stores the document once; a deadlock every time is told.
TEST_F(ReceiptSave, ADeadlockVictimSavesAgain) {
    // One refusal: the second run stores the document once, with quantity 2 and balance 7.
    deadlockFirstInserts(*db, 1);
    receiveLine(session(), *doc, "10000101", 2);
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(prompter().lastText(), "Doklad byl uložen");
    EXPECT_EQ(vse("concat_ws('|', cislo, mnozstvi)"), number(1) + "|2.0000");
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 7);

    // With the limit at 100 the refusals outlast the runs, so save gives up and reports the
    // server's text. The balance stays 7 and the new one-unit line stays in the document.
    db->exec("update deadlocks set n = 100");
    receiveLine(session(), *doc, "10000101", 1);
    EXPECT_FALSE(doc->save());
    EXPECT_EQ(prompter().lastText(),
              "Doklad se nepodařilo uložit:\nDeadlock found when trying to get lock; try restarting transaction");
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 7);
    EXPECT_EQ(doc->lineCount(), 1);
}

// The number shown was taken by another workstation, so the save took the next one, and then the
// server ended the transaction (a deadlock, or a cluster node's conflict): the run again stores the
// lines under the number it takes, never under the taken one.
TEST_F(ReceiptSave, ARenumberedDeadlockVictimKeepsItsLinesUnderItsOwnNumber) {
    // Another workstation's row already holds number(1) with cisldokl JINA. The save moves to
    // number(2), is refused once as a deadlock victim and keeps number(2) on the run again; the
    // row under number(1) is untouched.
    db->exec("insert into vse (cislo, typ, datum, cislpoloz, jkpov, text, mnozstvi, cisldokl) values (" +
             sql::q(number(1)) + ", \"P\", now(), \"10000101\", \"100001\", \"\", 0, \"JINA\")");
    deadlockFirstInserts(*db, 1);
    receiveLine(session(), *doc, "10000101", 2);
    ASSERT_EQ(doc->header().CISLO, number(1));
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(prompter().lastText(), "Doklad byl uložen pod číslem " + number(2) + ". Číslo " + number(1) +
                                         " mezitím dostal doklad uložený na jiné stanici.");
    EXPECT_EQ(vse("concat_ws('|', cislo, cisldokl, mnozstvi)"),
              number(1) + "|JINA|0.0000," + number(2) + "|FA-77|2.0000");
}

TEST_F(ReceiptSave, AFailingSaveInTotalModeOpensNoCard) {
    // Only receipt inserts are refused, so the card opening's Z row is not stopped by the trigger
    // itself. Yet the card count stays 2 and the line keeps 10000101, so no new card remains after
    // the failed save.
    db->exec(
        "create trigger vse_refuse before insert on vse for each row begin "
        "if new.typ = 'P' then signal sqlstate '45000' set message_text = 'insert refused'; end if; end");
    doc->vpc = true;
    takeOver(session(), *doc, "10000101");
    typeInto(session(), *doc, 0, "MNOZSTVI", 3);
    typeInto(session(), *doc, 0, "CELKEM", 10);
    EXPECT_FALSE(doc->save());
    EXPECT_EQ(prompter().lastText(), "Doklad se nepodařilo uložit:\ninsert refused");
    EXPECT_EQ(count(*db, "select count(*) from sklkarta"), 2);
    EXPECT_EQ(stored("1"), 0);
    EXPECT_EQ(session().dm.table3.text("CISLPOLOZ"), "10000101");
    EXPECT_EQ(doc->header().CISLO, number(1));
}

// Two workstations start a receipt of the same year and get the same number; the second to save
// must not merge its lines into the first one's document.
TEST(ReceiptWorkstations, TheSecondToSaveTakesTheNextFreeNumber) {
    TestDatabase db;
    addFlourAndSugar(db);
    // Each session is named after a workstation and gets its own buffer table, so the two
    // documents' lines never mix before saving.
    StartedSession a(db, "KUCHYN-1"), b(db, "SKLAD 2");
    ASSERT_NE(a.s().dm.pracTabulka, b.s().dm.pracTabulka);
    stock::ReceiptDocument docA(a.s()), docB(b.s());
    docA.FormShow();
    docB.FormShow();
    // Both show number(1) because neither has saved yet.
    ASSERT_EQ(docA.header().CISLO, number(1));
    ASSERT_EQ(docB.header().CISLO, number(1));
    fillHeader(docA, "Pekárna Novák");
    fillHeader(docB, "Mlýn Brno");
    receiveLine(a.s(), docA, "10000101", 2);
    receiveLine(b.s(), docB, "10000201", 4);

    ASSERT_TRUE(docA.save());
    EXPECT_EQ(a.prompter.lastText(), "Doklad byl uložen");
    // B finds number(1) stored by A, saves under number(2) and says so. Each receipt keeps its own
    // supplier and line.
    ASSERT_TRUE(docB.save());
    EXPECT_EQ(b.prompter.lastText(), "Doklad byl uložen pod číslem " + number(2) + ". Číslo " + number(1) +
                                         " mezitím dostal doklad uložený na jiné stanici.");

    EXPECT_EQ(
        db.scalar("select group_concat(concat_ws('|', cislo, dodavatel, cislpoloz, mnozstvi) order by cislo) "
                  "from vse where typ = \"P\""),
        number(1) + "|Pekárna Novák|10000101|2.0000," + number(2) + "|Mlýn Brno|10000201|4.0000");
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 7);
    EXPECT_DOUBLE_EQ(balance(db, "10000201"), 14);
    EXPECT_EQ(docA.header().CISLO, number(2)) << "shown until it saves again";
    // B, saving after A, shows number(3).
    EXPECT_EQ(docB.header().CISLO, number(3));
}

// While another workstation saves, a save waits for it; when it cannot get its turn it says so
// and writes nothing.
TEST(ReceiptWorkstations, ASaveThatCannotGetTheLockWritesNothing) {
    TestDatabase db;
    addArticle(db, "100001", "Mouka hladká");
    addCard(db, "10000101", 15.5, 5);
    StartedSession a(db, "KUCHYN-1");
    stock::ReceiptDocument doc(a.s());
    doc.FormShow();
    fillHeader(doc);
    receiveLine(a.s(), doc, "10000101", 2);
    // holdDocumentCounter keeps the receipt counter for the document's date locked from the admin
    // connection, as a workstation that is saving would.
    holdDocumentCounter(db.admin(), stock::DocumentKind::receipt(), doc.header().DATUM);
    // waitSeconds drops to 1 so the refused save returns quickly. It is restored right after the
    // save, before any assertion, so later tests wait as usual.
    const int saved = stock::DocumentCounter::waitSeconds;
    stock::DocumentCounter::waitSeconds = 1;
    EXPECT_FALSE(doc.save());
    stock::DocumentCounter::waitSeconds = saved;
    EXPECT_EQ(a.prompter.lastText(),
              "Doklad nelze uložit, jiná stanice právě ukládá doklad. Uložte jej prosím znovu.");
    EXPECT_EQ(db.scalar("select count(*) from vse"), "0");
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 5);
    // Ending the held transaction frees the counter; the same document then saves and the balance
    // moves from 5 to 7.
    db.exec("rollback");
    EXPECT_TRUE(doc.save());
    EXPECT_DOUBLE_EQ(balance(db, "10000101"), 7);
}

namespace {
// cards is how many cards article 100001 gets. cleanupInProgram registers a cleanup command for
// the warning's button to run, and cleanups is how often it is expected to run.
struct WarningCase : NamedCase {
    int cards;
    const char* answer;   // "" = no question
    bool cleanupInProgram;
    int cleanups;
    QStringList told;     // after the question
};
class CardCountWarning : public DbTest, public ::testing::WithParamInterface<WarningCase> {};
} // namespace

// The receipt opened from the main menu warns before it shows; "spustit rušení" runs the main
// window's own command, or says that the program does not have it.
TEST_P(CardCountWarning, NearTheNinetyNineCardsOfAnArticle) {
    const auto& c = GetParam();
    // The sugar card belongs to another article, so only article 100001 approaches the limit, with
    // cards numbered 10000101 upward.
    addCard(*db, "20000101", 1, 1, "Cukr moučka");
    for (int n = 1; n <= c.cards; ++n)
        addCard(*db, QString("100001%1").arg(n, 2, 10, QChar('0')), n, 0, "Mouka hladká");
    app::CommandRegistry commands;
    stock::registerCommands(commands);
    int cleanups = 0;
    // The counter shows whether the warning's cleanup button ran this command.
    if (c.cleanupInProgram)
        commands.add(stock::kOldEmptyCardsCleanup, [&](app::Session&, QWidget*) { ++cleanups; });
    if (*c.answer) prompter().answer(c.answer);
    QString shownNumber;
    // The receipt opens modally, so the check runs from the event loop. The zero-delay timer fires
    // inside the dialog's loop, reads the shown number and rejects the dialog so run() can return.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<stock::TForm1*>(QApplication::activeModalWidget());
        if (!f) return ADD_FAILURE() << "the receipt did not open";
        shownNumber = f->Edit2->text();
        f->reject();
    });
    ASSERT_TRUE(commands.run("Pjemzbo1", session(), nullptr));
    QStringList told = prompter().texts();
    // The warning comes first; any further messages are compared with told.
    if (*c.answer) {
        ASSERT_FALSE(told.isEmpty());
        const auto& m = prompter().records().front().message;
        EXPECT_EQ(m.caption, "Talírka");
        EXPECT_EQ(m.text,
                  "POZOR - počet karet: Mouka hladká se blíží maximu. Doporučujeme provést Servis - Rušení "
                  "prázdných skladových karet!");
        EXPECT_EQ(m.buttons, QStringList({"pokračovat", "spustit rušení"}));
        told.removeFirst();
    }
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(cleanups, c.cleanups);
    EXPECT_EQ(shownNumber, number(1)) << "the receipt opens in any case";
}

// 90 cards give no warning and 91 do. Continuing just opens the receipt, and the cleanup answer
// runs the registered command once or tells the user that none is registered.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardCountWarning,
    ::testing::Values(WarningCase{"ninety_cards_no_warning", 90, "", true, 0, {}},
                      WarningCase{"ninety_one_continue", 91, "pokračovat", true, 0, {}},
                      WarningCase{"ninety_one_clean_up", 91, "spustit rušení", true, 1, {}},
                      WarningCase{"ninety_one_clean_up_not_in_program", 91, "spustit rušení", false, 0,
                                  {"Rušení nulových skladových karet zatím není v programu k dispozici."}}),
    CaseName());

// The empty line Enter or Down leaves at the end of a document is not saved with it.
TEST_F(ReceiptSave, AnEmptyLastLineIsLeftOut) {
    fillHeader(*doc);
    receiveLine(session(), *doc, "10000101", 2);
    // The trailing empty line is counted by lineCount but neither stored nor booked: one row and
    // balance 7.
    doc->newLine();
    ASSERT_EQ(doc->lineCount(), 2);
    EXPECT_TRUE(doc->save());
    EXPECT_EQ(db->scalar("select group_concat(concat_ws('|', cislpoloz, mnozstvi)) from vse where typ = \"P\""),
              "10000101|2.0000");
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 7);
}

// mayPick accepts only digits. An empty field, letters, or digits followed by a letter are refused
// with one stop message and the field is cleared, while "7" passes unchanged without a message.
TEST_F(ReceiptSave, PickingNeedsANumericEstablishment) {
    struct {
        const char* text;
        bool allowed;
        const char* after;
    } const cases[] = {{"", false, ""}, {"abc", false, ""}, {"12x", false, ""}, {"7", true, "7"}};
    for (const auto& c : cases) {
        // The prompter is cleared so each case's messages are counted on their own.
        prompter().clear();
        doc->header().PROVOZOVNA = c.text;
        EXPECT_EQ(doc->mayPick(), c.allowed) << c.text;
        EXPECT_EQ(doc->header().PROVOZOVNA, c.after) << c.text;
        if (!c.allowed) {
            ASSERT_EQ(prompter().records().size(), 1u);
            EXPECT_EQ(prompter().lastText(), "Není vyplněno číslo provozovny!");
            EXPECT_EQ(prompter().records().back().message.icon, ui::Icon::Stop);
        } else {
            EXPECT_TRUE(prompter().records().empty());
        }
    }
}

// The address book holds longer names than the receipt: what does not fit is told and the
// shortened text is what the receipt shows and stores; a supplier that fits is taken silently.
TEST_F(ReceiptSave, ASupplierLongerThanTheReceiptsColumnsIsToldWhatWasShortened) {
    // A supplier within the column widths is taken without a message.
    stock::Supplier fits{"Mlýn Brno", "Brno", "", "", "", "11223344"};
    doc->takeSupplier(fits);
    EXPECT_TRUE(prompter().texts().isEmpty()) << prompter().lastText().toStdString();
    EXPECT_EQ(doc->header().DODAVATEL, "Mlýn Brno");

    // The name is cut to 30 characters, keeping a trailing space, and the 10-digit identifier to
    // its first 8. The message lists only the fields that were cut, with their limits, so the
    // town, which fits, is not listed.
    stock::Supplier longer{"Zemědělské družstvo Hrušovany u Brna, družstvo", "Hrušovany", "", "", "", "1122334455"};
    doc->takeSupplier(longer);
    EXPECT_EQ(doc->header().DODAVATEL, "Zemědělské družstvo Hrušovany ");
    EXPECT_EQ(doc->header().ICO, "11223344");
    EXPECT_EQ(doc->header().ORGJD, "Hrušovany");
    EXPECT_EQ(prompter().lastText(), "Z adresáře se na příjemku nevešlo vše; zapsáno zkráceně:\n"
                                     "Dodavatel (nejvýše 30 znaků): Zemědělské družstvo Hrušovany \n"
                                     "IČO (nejvýše 8 znaků): 11223344");
}
