// Turnovers for a period, over the store of reportfixture.h (February unless said otherwise).
#include "reportfixture.h"

#include "reports/pocatek.h"

using namespace testing_support;
using namespace reports_test;

namespace {

class Turnovers : public StoreTest {
protected:
    std::shared_ptr<const reporting::Document> print(const Choices& c) {
        auto doc = shown([&] { reports::printTurnovers(session(), choices(c), nullptr); });
        EXPECT_TRUE(leftTables(session()).isEmpty());
        return doc;
    }
};

Choices february(int by = 0, const QString& mask = "******") { return period("2024-02-01", "2024-02-29", "PV", mask, by); }

const QString kCardHeading = "pageHeader|Obraty na kartách za odbobí | Od data: | 1.2.2024 | Do data: | 29.2.2024 | Č.karty | Text | "
                             "Poč.stav | Příjmy | Výdeje | Kon.stav";

} // namespace

// Before February: flour card 2 got 20 and gave 5 (opening 15, 180.00); in February it got 10
// (120.00) and gave 8 (96.00): closing 17, 204.00. Sugar 3 × 0.33 in and 1.00 out closes at 0
// with the value 0. Milk's second card has issues only: ",000" under receipts. Cards without
// February movements (flour 1, oil, salt) are left out. Summary: opening 260.00 (everything
// before), receipts 240.99, issues 272.00, closing 228.99.
TEST_F(Turnovers, PerCardByName) {
    const auto doc = print(february());
    ASSERT_TRUE(doc);
    EXPECT_EQ(bandLines(*doc, {"pageHeader", "detail", "summary"}),
              QStringList({
                  kCardHeading,
                  "detail|12000201 | Cukr krupice | kg | 0.000 | 3.000 | 3.000 | 0.000 | Kč | .33 | 0.00 | .99 | 1.00 | 0.00",
                  "detail|31000101 | Mléko | l | 0.000 | 5.000 | ,000 | 5.000 | Kč | 20.00 | 0.00 | 100.00 | ,00 | 100.00",
                  "detail|31000102 | Mléko | l | 0.000 | ,000 | 5.000 | -5.000 | Kč | 21.00 | 0.00 | ,00 | 105.00 | -105.00",
                  "detail|12000102 | Mouka hladká | kg | 15.000 | 10.000 | 8.000 | 17.000 | Kč | 12.00 | 180.00 | 120.00 | 96.00 | 204.00",
                  "detail|15000101 | Pepř | kg | 0.000 | ,000 | .500 | -.500 | Kč | 100.00 | 0.00 | ,00 | 50.00 | -50.00",
                  "detail|13000101 | Rýže | kg | 0.000 | 4.000 | 4.000 | 0.000 | Kč | 5.00 | 0.00 | 20.00 | 20.00 | 0.00",
                  "summary|260.00 Kč | 240.99 Kč | 272.00 Kč | 228.99 Kč",
              }));
}

// Per article: flour's opening value is its receipts less its issues before the period (240.00
// − 60.00 = 180.00); the price line stays blank.
TEST_F(Turnovers, PerArticleByNumber) {
    const auto doc = print(february(2));
    ASSERT_TRUE(doc);
    EXPECT_EQ(bandLines(*doc, {"pageHeader", "detail"}),
              QStringList({
                  "pageHeader|Obraty zboží za období | Od data: | 1.2.2024 | Do data: | 29.2.2024 | Zboží | Text | Poč.stav | "
                  "Příjmy | Výdeje | Kon.stav",
                  "detail|120001 | Mouka hladká | kg | 15.000 | 10.000 | 8.000 | 17.000 | Kč | 180.00 | 120.00 | 96.00 | 204.00",
                  "detail|120002 | Cukr krupice | kg | 0.000 | 3.000 | 3.000 | 0.000 | Kč | 0.00 | .99 | 1.00 | 0.00",
                  "detail|130001 | Rýže | kg | 0.000 | 4.000 | 4.000 | 0.000 | Kč | 0.00 | 20.00 | 20.00 | 0.00",
                  "detail|150001 | Pepř | kg | 0.000 | ,000 | .500 | -.500 | Kč | 0.00 | ,00 | 50.00 | -50.00",
                  "detail|310001 | Mléko | l | 0.000 | 5.000 | 5.000 | 0.000 | Kč | 0.00 | 100.00 | 105.00 | 0.00",
              }));
}

// One entry per article, named after its lowest card, whatever names its other cards carry.
TEST_F(Turnovers, ArticleEntriesTakeTheNameOfTheLowestCard) {
    db->exec("update sklkarta set nazev = \"Mouka (stará)\", jedn = \"pytel\" where cislokarty = \"12000102\"");
    const auto doc = print(february(3, "12****"));
    ASSERT_TRUE(doc);
    QStringList names;
    for (const QString& l : doc->lines("detail")) names << l.section(" | ", 0, 2);
    EXPECT_EQ(names, QStringList({"120002 | Cukr krupice | kg", "120001 | Mouka hladká | kg"}));
}

struct SummaryCase {
    const char* name;
    Choices choices;
    QString summary;
    int entries;
};
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class TurnoverSummary : public Turnovers, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(TurnoverSummary, ShowsTheValuesOfThePeriod) {
    const auto doc = print(GetParam().choices);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->lines("summary"), QStringList({GetParam().summary}));
    EXPECT_EQ(doc->lines("detail").size(), GetParam().entries);
    EXPECT_EQ(doc->lines("pageHeader").size(), doc->pageCount());
}

Choices totalsOnly() {
    Choices c = february();
    c.jensumar = true;
    return c;
}
Choices nextYear() {
    Choices c = february();
    c.from = "2025-01-01";
    c.to = "2025-01-31";
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnoverSummary,
    ::testing::Values(
        // The opening follows the mask: 12… before February is 240.00 − 60.00 = 180.00; receipts
        // 0.99 + 120.00; issues 1.00 + 96.00; closing 203.99.
        SummaryCase{"Masked", february(0, "12****"), "180.00 Kč | 120.99 Kč | 97.00 Kč | 203.99 Kč", 2},
        SummaryCase{"TotalsOnly", totalsOnly(), "260.00 Kč | 240.99 Kč | 272.00 Kč | 228.99 Kč", 0},
        // Nothing moved: no entries; the opening is every movement: 248.99 − 30.00 + 35.50.
        SummaryCase{"EmptyPeriod", nextYear(), "254.49 Kč | 0.00 Kč | 0.00 Kč | 254.49 Kč", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Turnovers, AMaskWithoutCardsIsTold) {
    EXPECT_FALSE(print(february(0, "9*****")));
    EXPECT_EQ(prompter().texts(), QStringList({"Pro zadané podmínky nejsou žádná data k tisku."}));
}

// A receipt of no quantity before the period (a price correction of 7.50 on flour card 2): the
// card's opening value counts receipts only with a quantity, so it stays 180.00 beside its 15.000;
// the summary's opening counts every movement before the period: 260.00 + 7.50.
TEST_F(Turnovers, AReceiptWithoutQuantityCountsInTheOpeningTotalOnly) {
    db->exec("insert into vse (CISLO, TYP, DATUM, CISLPOLOZ, JKPOV, TEXT, MNOZSTVI, NAKUPCENA, CELKEM, MJ) "
             "values ('20240099', 'P', '2024-01-20 00:00:00', '12000102', '120001', 'Mouka hladká', 0, 12, 7.50, 'kg')");
    const auto doc = print(february());
    ASSERT_TRUE(doc);
    const QStringList flour = doc->lines("detail").filter("12000102");
    ASSERT_EQ(flour.size(), 1);
    EXPECT_EQ(flour[0].section(" | ", 3, 3), "15.000");
    EXPECT_EQ(flour[0].section(" | ", 9, 9), "180.00");
    EXPECT_EQ(doc->lines("summary"), QStringList({"267.50 Kč | 240.99 Kč | 272.00 Kč | 236.49 Kč"}));
}
