// Received and issued for a period, by item and by document, over the store of reportfixture.h.
#include "reportfixture.h"

#include "layoutcheck.h"
#include "reports/prijatezaobd.h"

using namespace testing_support;
using namespace reports_test;

namespace {

// Runs the received-and-issued reports through shown() with choices built by period() and checks
// the bands of the document shown. print chooses between the per-item report and the by-document
// one on its flag. The parameterized suite reads each article's footer figures and the summary.
// The other tests check the full layout with shading and rules, the message for an empty
// selection, grouping by supplier, the exact generated SQL and the room each text has on page 1.
class ReceivedIssued : public StoreTest {
protected:
    // The report as "tisknout" shows it; null when nothing was shown.
    std::shared_ptr<const reporting::Document> print(const Choices& c, bool byDocument = false) {
        // The two modes differ only in which report function runs; both get no parent widget.
        return shown([&] {
            if (byDocument) reports::printReceivedIssuedByDocument(session(), choices(c), nullptr);
            else reports::printReceivedIssued(session(), choices(c), nullptr);
        });
    }
};

// One period with the footer figures and summary total it must print.
struct ByItemCase {
    const char* name;
    Choices choices;
    QStringList footers;   // "jkpov | quantity | value", in order
    QString total;
};
// Names the case in gtest's failure output.
void PrintTo(const ByItemCase& c, std::ostream* os) { *os << c.name; }

class ReceivedIssuedByItem : public ReceivedIssued, public ::testing::WithParamInterface<ByItemCase> {};

} // namespace

TEST_P(ReceivedIssuedByItem, NetsEachArticleAndTotalsThePrintedValues) {
    const auto doc = print(GetParam().choices);
    ASSERT_TRUE(doc);
    QStringList footers;
    // section(" | ", 1) drops the "Celkem za období:" label and keeps article, quantity and value,
    // so "Celkem za období: | 120001 | 6,000 | 60,00" becomes "120001 | 6,000 | 60,00".
    for (const QString& l : doc->lines("jkpovFooter")) footers << l.section(" | ", 1);
    EXPECT_EQ(footers, GetParam().footers);
    // The summary sums the footer values: for March 60,00 − 40,00 = 20,00; with the issue of 31.3.
    // 30,00 − 40,00 = −10,00.
    EXPECT_EQ(doc->lines("summary"), QStringList({"Celkem: | " + GetParam().total}));
    // A period with data must not prompt the user.
    EXPECT_TRUE(prompter().texts().isEmpty());
}

// Values have a decimal comma, quantities three decimals, and a negative fraction loses its
// leading zero, as "-,500" for pepper; February sums to 24,00 − 50,00 = −26,00.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceivedIssuedByItem,
    ::testing::Values(
        // 12000101: 10 in, 4 out; Olej 1 out.
        ByItemCase{"TenInFourOut", period("2024-03-01", "2024-03-30"), {"120001 | 6,000 | 60,00", "140001 | -1,000 | -40,00"}, "20,00"},
        // The issue of 3 on 31.3. belongs to a period ending that day.
        ByItemCase{"ToDateIncludesItsDay", period("2024-03-01", "2024-03-31"), {"120001 | 3,000 | 30,00", "140001 | -1,000 | -40,00"}, "-10,00"},
        // Sugar 3 × 0.33 in, 1.00 out: 0 and value 0; milk 100.00 in, 105.00 out on two cards: 0.
        // Flour 10 in, 8 out at 12: 2 and 24.00; pepper 0.5 out: −50.00. In name order.
        ByItemCase{"ZeroQuantityZeroValue", period("2024-02-01", "2024-02-29"),
                   {"120002 | 0,000 | 0,00", "310001 | 0,000 | 0,00", "120001 | 2,000 | 24,00", "150001 | -,500 | -50,00",
                    "130001 | 0,000 | 0,00"},
                   "-26,00"},
        ByItemCase{"MaskTwelve", period("2024-02-01", "2024-02-29", "PV", "12****"),
                   {"120002 | 0,000 | 0,00", "120001 | 2,000 | 24,00"}, "24,00"},
        // The two card openings only.
        ByItemCase{"OpeningsOnly", period("2024-01-01", "2024-04-30", "Z"), {"120001 | 0,000 | 0,00", "310002 | 0,000 | 0,00"}, "0,00"},
        // Mode 2 orders by article number.
        ByItemCase{"ByNumber", period("2024-02-01", "2024-02-29", "PV", "******", 2),
                   {"120001 | 2,000 | 24,00", "120002 | 0,000 | 0,00", "130001 | 0,000 | 0,00", "150001 | -,500 | -50,00",
                    "310001 | 0,000 | 0,00"},
                   "-26,00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceivedIssued, PrintsEveryLineUnderItsArticleWithTheRuleInModesZeroAndOne) {
    // Types "PVZ" add the card openings (Z): salt 310002 gets its own header and footer, with
    // quantity and value 0 but its price 8,00.
    const auto doc = print(period("2024-03-01", "2024-03-30", "PVZ"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(bandLines(*doc, {"title", "columnHeader", "jkpovHeader", "detail", "jkpovFooter", "summary"}),
              QStringList({
                  "title|Přijaté a vydané za období",
                  "columnHeader|Za období od: | 1.3.2024 | do: | 30.3.2024 | ( P, V, Z) | Datum | Č.dokladu | Č.karty | Text | "
                  "Množství | Cena | Celkem",
                  "jkpovHeader|Zboží: | 120001",
                  "detail|1.3.2024 | 20240005 | 12000101 | Mouka hladká | kg | P | 10,000 | 10,00 | 100,00",
                  "detail|15.3.2024 | 21240004 | 12000101 | Mouka hladká | kg | V | 4,000 | 10,00 | 40,00",
                  "jkpovFooter|Celkem za období: | 120001 | 6,000 | 60,00",
                  "jkpovHeader|Zboží: | 140001",
                  "detail|15.3.2024 | 21240004 | 14000101 | Olej | l | V | 1,000 | 40,00 | 40,00",
                  "jkpovFooter|Celkem za období: | 140001 | -1,000 | -40,00",
                  "jkpovHeader|Zboží: | 310002",
                  "detail|10.3.2024 | 31000201 | Sůl | kg | Z | 0,000 | 8,00 | 0,00",
                  "jkpovFooter|Celkem za období: | 310002 | 0,000 | 0,00",
                  "summary|Celkem: | 20,00",
              }));
    // Shading starts again under each article; the article figures carry a rule.
    QStringList shades, rules;
    for (const QString& l : doc->dump()) {
        // dump gives each drawn item as a "|"-separated line; for a detail background the part
        // from the fourth field on holds its colour, and each footer rule is kept whole.
        if (l.contains("|detail|@background|")) shades << l.section('|', 3);
        if (l.contains("|jkpovFooter|rule|")) rules << l;
    }
    // Flour's two lines go grey then white, while oil's and salt's single lines each start grey
    // again.
    EXPECT_EQ(shades, QStringList({"#eaeaea", "#ffffff", "#eaeaea", "#eaeaea"}));
    // One rule per article footer: flour, oil and salt.
    EXPECT_EQ(rules.size(), 3);

    Choices byNumber = period("2024-03-01", "2024-03-30", "PV", "******", 2);
    // Mode 2, by article number, draws its footers without any rule.
    const auto mode2 = print(byNumber);
    ASSERT_TRUE(mode2);
    EXPECT_FALSE(mode2->dump().join('\n').contains("|jkpovFooter|rule|"));
}

TEST_F(ReceivedIssued, NothingToPrintIsTold) {
    // Three ways to select no rows: a start after the end, a year before any movement, and a mask
    // no article matches; each shows nothing and gives the same single message.
    for (const Choices& c : {period("2024-03-30", "2024-03-01"), period("2023-01-01", "2023-12-31"),
                             period("2024-01-01", "2024-12-31", "PV", "9*****")}) {
        // Cleared each round so each message is counted on its own.
        prompter().clear();
        EXPECT_FALSE(print(c));
        EXPECT_EQ(prompter().texts(), QStringList({"Pro zadané podmínky nejsou žádná data k tisku."}));
    }
    // No type ticked: nothing runs, nothing is said.
    prompter().clear();
    // An empty type string means no type ticked: no document and no prompt.
    EXPECT_FALSE(print(period("2024-01-01", "2024-12-31", "")));
    EXPECT_TRUE(prompter().texts().isEmpty());
}

TEST_F(ReceivedIssued, ByDocumentGroupsBySupplierWithIssuesUnderAnEmptySupplier) {
    Choices c = period("2024-03-01", "2024-03-31");
    // kumulace groups documents by supplier; issues have no supplier and gather under an empty
    // header that comes first, with a footer of 110,00 and no supplier label.
    c.kumulace = true;
    const auto doc = print(c, true);
    ASSERT_TRUE(doc);
    QStringList heads;
    for (const QString& l : bandLines(*doc, {"dodavatelHeader", "cisloHeader", "dodavatelFooter"}))
        heads << (l.startsWith("cisloHeader") ? l.section(" | ", 0, 2) : l);
    EXPECT_EQ(heads, QStringList({"dodavatelHeader|", "cisloHeader|VÝDEJKA | Číslo dokladu | 21240004",
                                  "cisloHeader|VÝDEJKA | Číslo dokladu | 21240005", "dodavatelFooter|za dodavatele: | 110,00",
                                  "dodavatelHeader|111 | Alfa s.r.o.", "cisloHeader|PŘÍJEMKA | Číslo dokladu | 20240005",
                                  "dodavatelFooter|111 | Alfa s.r.o. | za dodavatele: | 100,00"}));

    // Without grouping: by date; one supplier chosen: its receipts only.
    c.kumulace = false;
    // Without kumulace the documents follow by date, receipt 20240005 first, and no supplier band
    // appears.
    const auto byDate = print(c, true);
    ASSERT_TRUE(byDate);
    QStringList numbers;
    for (const QString& l : byDate->lines("cisloHeader")) numbers << l.section(" | ", 2, 2);
    EXPECT_EQ(numbers, QStringList({"20240005", "21240004", "21240005"}));
    EXPECT_FALSE(byDate->lines().join('\n').contains("dodavatelHeader"));

    // Widening to January and naming a supplier leaves only that supplier's two receipts.
    c.from = "2024-01-01";
    c.supplier = "Beta a.s.";
    numbers.clear();
    const auto beta = print(c, true);
    ASSERT_TRUE(beta);
    for (const QString& l : beta->lines("cisloHeader")) numbers << l.section(" | ", 2, 2);
    EXPECT_EQ(numbers, QStringList({"20240002", "20240003"}));
}

TEST(ReceivedIssuedQuery, IsBuiltFromTheSharedPieces) {
    // The text is compared exactly, spaces and line breaks included: the mask becomes a like
    // pattern with "_" for each "*", both days are compared at 00:00:00, and rows are ordered by
    // article, card, date, number and id.
    const Choices c = period("2024-03-01", "2024-03-31", "PV", "12****", 1);
    // Only the columns the report prints.
    EXPECT_EQ(reports::receivedIssuedQuery(choices(c)), "select DATUM, CISLO, CISLPOLOZ, TEXT, MJ, TYP, MNOZSTVI, NAKUPCENA, CELKEM, "
                                                         "JKPOV\nfrom vse where\n (jkpov like \"12____\") \nand\n"
                                               "datum >= \"2024-03-01 00:00:00\" and datum <= \"2024-03-31 00:00:00\"\n"
                                               "and (typ = \"P\"or typ = \"V\")\norder by jkpov, cislpoloz, datum, cislo, id");
}

// Every text of page 1 in its place, with the widest values the columns show: a date of two-digit
// day and month, eight-digit numbers, six-digit amounts, a long unit and a minus sign.
TEST_F(ReceivedIssued, EveryTextHasRoomAndKeepsItsDistance) {
    // A movement with the widest values: two-digit day and month, eight-digit document number,
    // quantity 999.999, price 999.99, total 999988.99 and the six-letter unit "balení".
    db->exec("insert into vse (CISLO, TYP, DATUM, CISLPOLOZ, JKPOV, TEXT, MNOZSTVI, NAKUPCENA, CELKEM, MJ) values "
             "('21249999', 'V', '2024-12-28 00:00:00', '12000101', '120001', 'Mouka hladká', 999.999, 999.99, "
             "999988.99, 'balení')");
    const auto doc = print(period("2024-03-01", "2024-12-28", "PVZ"));
    ASSERT_TRUE(doc);
    // Page index 0 (page 1 in the line prefixes) must have no text without room or distance; the
    // TEXT column is left out of the check.
    EXPECT_EQ(crowdedTexts(*doc, 0, {"TEXT"}), QStringList());
    const QStringList lines = doc->lines();
    // Amounts of a thousand and more get a space between the thousands.
    EXPECT_TRUE(lines.contains("1|detail|28.12.2024 | 21249999 | 12000101 | Mouka hladká | balení | V | 999,999 | "
                               "999,99 | 999 988,99"))
        << lines.join('\n').toStdString();
    // The footer keeps the minus sign and the thousands space in both quantity and value.
    EXPECT_TRUE(lines.contains("1|jkpovFooter|Celkem za období: | 120001 | -995,999 | -999 948,99"))
        << lines.join('\n').toStdString();
}
