// Final balances and the inventory list at a day, over the store of reportfixture.h.
#include "reportfixture.h"

#include "reports/konecne.h"

using namespace testing_support;
using namespace reports_test;

namespace {

// Runs reports::printFinalBalances through the print helper against the shared store and compares
// the band lines of the document it shows. Each test builds a Choices value with a day in at, a
// mode in by and optional flags, passes it through choices() and checks the result. print also
// requires that the report leaves no tables behind in the session. The parameterized suite cuts
// each header and detail line down to its first columns and quantity, so one case covers order,
// title and total. kToday is the date every page header shows after "Ze dne:", 01.12.2026.
const QDate kToday(2026, 12, 1);

// Mode by defaults to 0, the by-name report of CardReportByName; 1 goes by article number as in
// InventoryByNumber, and 2 and 3 print the quantity lists of
// QuantityReportsPerCardAndPerPositiveArticle.
Choices at(const char* day, int by = 0) {
    Choices c;
    c.at = day;
    c.by = by;
    return c;
}

class FinalBalances : public StoreTest {
protected:
    std::shared_ptr<const reporting::Document> print(const Choices& c) {
        // The report gets no parent widget; shown returns the document it produced, or null when
        // nothing was shown, which the empty-day test relies on.
        auto doc = shown([&] { reports::printFinalBalances(session(), choices(c), kToday, nullptr); });
        // Checked on every print, including prints that show nothing, so a report that ends early
        // must still drop its working tables; their names go into the failure message.
        EXPECT_TRUE(leftTables(session()).isEmpty()) << leftTables(session()).join(",").toStdString();
        return doc;
    }
};

// The bands of the card layout: a header and a footer around each article's cards, then one
// summary.
const QStringList kBands{"pageHeader", "jkpovHeader", "detail", "jkpovFooter", "summary"};
// %1 takes the title, which differs between the final-balance and the inventory report; the date
// after "Ze dne:" is kToday.
const QString kHeading = "pageHeader|Ze dne: | 01.12.2026 | %1 | JKPOV | Č.karty | Popis | Zůstatek | Mj | Kč | Kč za jedn.";

} // namespace

// Milk's cards +5 and −5 print without the article row (the article is at 0); flour's two cards
// under its row; sugar and rice at 0 are left out; the card whose own balance says 999 prints
// the 6 of its movements, without the issue of 31.3.; the total keeps sugar's −0.01.
TEST_F(FinalBalances, CardReportByName) {
    // The total is the sum of the printed Kč values, 100 − 105 + 60 + 204 + 40 − 50 = 249, less
    // sugar's 0.01; the unit price is value over quantity, e.g. 204 / 17 = 12.00.
    const auto doc = print(at("2024-03-30"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(bandLines(*doc, kBands),
              QStringList({
                  kHeading.arg("Konečné stavy ke dni: 30.3.2024"),
                  "detail|310001 | 31000101 | Mléko | 5.00 | l | 100.00 | 20.00",
                  "detail|310001 | 31000102 | Mléko | -5.00 | l | -105.00 | 21.00",
                  "jkpovFooter|",
                  "jkpovHeader|120001 | Mouka hladká | 23.00 | kg",
                  "detail|120001 | 12000101 | Mouka hladká | 6.00 | kg | 60.00 | 10.00",
                  "detail|120001 | 12000102 | Mouka hladká | 17.00 | kg | 204.00 | 12.00",
                  "jkpovFooter|",
                  "jkpovHeader|140001 | Olej | 1.00 | l",
                  "detail|140001 | 14000101 | Olej | 1.00 | l | 40.00 | 40.00",
                  "jkpovFooter|",
                  "jkpovHeader|150001 | Pepř | -0.50 | kg",
                  "detail|150001 | 15000101 | Pepř | -0.50 | kg | -50.00 | 100.00",
                  "jkpovFooter|",
                  "summary|Celkem: | 248.99",
              }));
}

// One case of the suite below: its name, the report choices, the expected cut-down lines, the page
// title and the summary total.
struct CardCase {
    const char* name;
    Choices choices;
    QStringList lines;   // jkpovHeader and detail lines, first column and quantity
    QString title, total;
};
// Lets gtest name a failing case by its name field instead of dumping the struct.
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

class FinalBalanceCards : public FinalBalances, public ::testing::WithParamInterface<CardCase> {};

TEST_P(FinalBalanceCards, PrintTheBalancesOfTheDay) {
    const auto doc = print(GetParam().choices);
    ASSERT_TRUE(doc);
    QStringList got;
    // A detail line keeps band, article and card (sections 0–1) plus the quantity in section 3; a
    // header keeps band and article plus its quantity in section 2, as it has no card column. So
    // "detail|120001 | 12000101 | Mouka hladká | 6.00 | …" becomes "detail|120001 | 12000101 |
    // 6.00".
    for (const QString& l : bandLines(*doc, {"jkpovHeader", "detail"}))
        got << (l.startsWith("detail") ? l.section(" | ", 0, 1) + " | " + l.section(" | ", 3, 3)
                                       : l.section(" | ", 0, 0) + " | " + l.section(" | ", 2, 2));
    EXPECT_EQ(got, GetParam().lines);
    // The title is the third " | " section of the first page header, after "Ze dne:" and the date;
    // value(0) yields an empty string when there is no header, so the comparison fails instead of
    // crashing.
    EXPECT_EQ(doc->lines("pageHeader").value(0).section(" | ", 2, 2), GetParam().title);
    EXPECT_EQ(doc->lines("summary"), QStringList({"Celkem: | " + GetParam().total}));
}

// Inventory goes by number (by = 1) with invent set, which turns the title into "Inventurní soupis
// ke dni".
Choices inventory(const char* day) {
    Choices c;
    c.at = day;
    c.by = 1;
    c.invent = true;
    return c;
}
// A six-character mask with "*" for any character, as "12****"; receivedIssuedQuery turns such a
// mask into like "12____".
Choices masked(const char* day, const char* mask) {
    Choices c;
    c.at = day;
    c.mask = mask;
    return c;
}
// TotalsOnly expects no header or detail lines at all, yet the same total as the full report.
Choices totalsOnly(const char* day) {
    Choices c;
    c.at = day;
    c.jensumar = true;
    return c;
}

// Each instance is named after its case, e.g.
// Cases/FinalBalanceCards.PrintTheBalancesOfTheDay/January.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinalBalanceCards,
    ::testing::Values(
        // By number: flour, oil, pepper, milk. Inventory title.
        CardCase{"InventoryByNumber", inventory("2024-03-30"),
                 {"jkpovHeader|120001 | 23.00", "detail|120001 | 12000101 | 6.00", "detail|120001 | 12000102 | 17.00",
                  "jkpovHeader|140001 | 1.00", "detail|140001 | 14000101 | 1.00", "jkpovHeader|150001 | -0.50",
                  "detail|150001 | 15000101 | -0.50", "detail|310001 | 31000101 | 5.00", "detail|310001 | 31000102 | -5.00"},
                 "Inventurní soupis ke dni: 30.3.2024", "248.99"},
        // On 31.3. the issue of 3 counts: flour card 3, article 20; the total 30.00 less.
        CardCase{"IncludesTheDay", masked("2024-03-31", "12****"),
                 {"jkpovHeader|120001 | 20.00", "detail|120001 | 12000101 | 3.00", "detail|120001 | 12000102 | 17.00"},
                 "Konečné stavy ke dni: 31.3.2024", "233.99"},
        // At 31.1.: flour card 2 is 15 (240 − 60), the opening of card 1 is 0; oil 2.
        CardCase{"January", at("2024-01-31"),
                 {"jkpovHeader|120001 | 15.00", "detail|120001 | 12000102 | 15.00", "jkpovHeader|140001 | 2.00",
                  "detail|140001 | 14000101 | 2.00"},
                 "Konečné stavy ke dni: 31.1.2024", "260.00"},
        CardCase{"TotalsOnly", totalsOnly("2024-03-30"), {}, "Konečné stavy ke dni: 30.3.2024", "248.99"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinalBalances, QuantityReportsPerCardAndPerPositiveArticle) {
    // Mode 2 prints one line per card without the card number, quantities with three decimals and
    // a decimal comma, and a heading without the Kč columns.
    const auto perCard = print(at("2024-03-30", 2));
    ASSERT_TRUE(perCard);
    EXPECT_EQ(bandLines(*perCard, {"pageHeader", "detail"}),
              QStringList({"pageHeader|Ze dne: | 01.12.2026 | Konečné stavy k datu celkem | JKPOV | Popis | Zůstatek | Mj",
                           "detail|120001 | Mouka hladká | 6,000 | kg", "detail|120001 | Mouka hladká | 17,000 | kg",
                           "detail|140001 | Olej | 1,000 | l", "detail|150001 | Pepř | -0,500 | kg",
                           "detail|310001 | Mléko | 5,000 | l", "detail|310001 | Mléko | -5,000 | l"}));
    // Per article, positive balances only: milk (0) and pepper (−0.5) are left out.
    const auto perArticle = print(at("2024-03-30", 3));
    ASSERT_TRUE(perArticle);
    // Mode 3 sums the cards of each article: flour 6 + 17 = 23,000, oil 1,000.
    EXPECT_EQ(perArticle->lines("detail"), QStringList({"120001 | Mouka hladká | 23,000 | kg", "140001 | Olej | 1,000 | l"}));
}

TEST_F(FinalBalances, BeforeTheFirstMovementCardsTellQuantitiesShowTheirHeading) {
    // Before any movement the card report shows nothing and tells the user once; the prompter
    // keeps that text, so it is cleared before the next print.
    EXPECT_FALSE(print(at("2023-12-31")));
    EXPECT_EQ(prompter().texts(), QStringList({"Pro zadané podmínky nejsou žádná data k tisku."}));
    prompter().clear();
    // The quantity mode still shows a document, with only its page header, and prompts nothing.
    const auto empty = print(at("2023-12-31", 2));
    ASSERT_TRUE(empty);
    EXPECT_EQ(bandLines(*empty, {"pageHeader", "detail"}),
              QStringList({"pageHeader|Ze dne: | 01.12.2026 | Konečné stavy k datu celkem | JKPOV | Popis | Zůstatek | Mj"}));
    EXPECT_TRUE(prompter().texts().isEmpty());
}

TEST_F(FinalBalances, TwoArticlesOfOneNameKeepTheirCardsUnderTheirOwnRow) {
    // A second article with the same name as 120001 and one receipt of 2 kg at 9; ordered by name,
    // the two must stay apart, each with its own header and cards.
    db->exec("insert into cenik (jkpov, nazev, mj) values (\"120009\", \"Mouka hladká\", \"kg\")");
    db->exec("insert into vse (CISLO, TYP, DATUM, CISLPOLOZ, JKPOV, TEXT, MNOZSTVI, NAKUPCENA, CELKEM, MJ) values "
             "(\"20240009\", \"P\", \"2024-03-02 00:00:00\", \"12000901\", \"120009\", \"Mouka hladká\", 2, 9, 18, \"kg\")");
    const auto doc = print(masked("2024-03-30", "12****"));
    ASSERT_TRUE(doc);
    QStringList got;
    // Only band, article and card are compared, so quantities do not matter here.
    for (const QString& l : bandLines(*doc, {"jkpovHeader", "detail"})) got << l.section(" | ", 0, 1);
    EXPECT_EQ(got, QStringList({"jkpovHeader|120001 | Mouka hladká", "detail|120001 | 12000101", "detail|120001 | 12000102",
                                "jkpovHeader|120009 | Mouka hladká", "detail|120009 | 12000901"}));
}

TEST_F(FinalBalances, NamesWithQuotesAndBackslashesPrintAsStored) {
    // Double quotes, a backslash and a comma; the update puts the name in through sql::q.
    const QString name = "Kečup \"Extra\" 50\\50 ostrý a sladký, balení 12 ks";
    db->exec("update vse set text = " + sql::q(name) + " where cislpoloz = \"14000101\"");
    const auto doc = print(at("2024-03-30", 1));
    ASSERT_TRUE(doc);
    // The detail line must carry the name character for character between the card number and the
    // quantity.
    EXPECT_TRUE(doc->lines("detail").contains("140001 | 14000101 | " + name + " | 1.00 | l | 40.00 | 40.00"));
}

// A database whose data maintenance never ran lacks the card index of the movements: the same
// figures.
TEST_F(FinalBalances, WithoutTheCardIndexTheSameFigures) {
    const auto indexed = print(at("2024-03-30"));
    ASSERT_TRUE(indexed);
    // Dropping the index changes only how the server finds the rows; every band line must match
    // the indexed print.
    db->exec("drop index cislpoloz on vse");
    const auto plain = print(at("2024-03-30"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->lines(), indexed->lines());
}
