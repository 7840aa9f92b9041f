// The cost of a portion per diner group: an accumulation valued at the cards "Normy do výdejky"
// would take, shared among its recalculations.
#include "normsfixture.h"

#include "norms/cenaporce.h"
#include "norms/norma.h"
#include "norms/normstoissue.h"
#include "reporting/document.h"
#include "reporting/preview.h"

using namespace testing_support;
using namespace stock_test;
using namespace norms_test;

namespace {

class CostPerPortion : public DbTest {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>();
        db->addCanteen("ZŠ Lipová", "A");
        started = std::make_unique<StartedSession>(*db, "KUCHYN");
        addGroups(*db);
        // Cards 2 at 10.00 and 10 at 12.00; goulash for 30 in group 1 and for 10 in group 2.
        addCard(*db, "10000101", 10, 2);
        addCard(*db, "10000102", 12, 10);
        addRecalculation(*db, 1, "Guláš", 30, 1, {{"100001", 3}});
        addRecalculation(*db, 2, "Guláš", 10, 2, {{"100001", 1}});
        addAccumulation(*db, 5, {{"100001", "Mouka hladká", 4, {{1, 75}, {2, 25}}}},
                        "Guláš(30/1), Guláš(10/2)");
    }
    static QString costs(const std::vector<norms::RecalculationCost>& rows) {
        QStringList r;
        for (const auto& c : rows)
            r << QString("%1|%2|%3|%4|%5|%6%7")
                     .arg(c.ident)
                     .arg(c.skupina)
                     .arg(c.designation)
                     .arg(c.pocet)
                     .arg(c.cost.toDouble(), 0, 'f', 2)
                     .arg(c.perPortion().toDouble(), 0, 'f', 2)
                     .arg(c.partial ? "|*" : "");
        return r.join(";");
    }
};

TEST_F(CostPerPortion, EachGroupPaysForTheCardsItsLineWouldTake) {
    EXPECT_EQ(costs(norms::costPerPortion(session(), 5)),
              "1|1|Třída 1|30|32.00|1.07;2|2|Třída 2|10|12.00|1.20");
    // Nothing was written: the cards keep their balances.
    EXPECT_EQ(balance(*db, "10000101"), 2);
    EXPECT_EQ(balance(*db, "10000102"), 10);
}

TEST_F(CostPerPortion, AGroupLineIsSharedByQuantityAndShortArticlesAreMarked) {
    // A second recalculation for group 1 that day, twice the flour of the first, and sugar with
    // only part of it in store.
    db->exec("delete from prackalv");
    addRecalculation(*db, 3, "Knedlíky", 20, 1, {{"100001", 6}, {"100002", 2}});
    addCard(*db, "10000201", 20, 1, "Cukr");
    addAccumulation(*db, 6,
                    {{"100001", "Mouka hladká", 10, {{1, 90}, {2, 10}}}, {"100002", "Cukr", 2, {{1, 100}}}},
                    "Guláš(30/1), Guláš(10/2), Knedlíky(20/1)");
    addCard(*db, "10000103", 14, 20);
    // Flour 9 for group 1: 2 × 10 + 7 × 12 = 104, a third to goulash, two thirds to dumplings;
    // group 2: 1 × 12. Sugar: 1 × 20 for the dumplings, 1 short.
    EXPECT_EQ(costs(norms::costPerPortion(session(), 6)),
              "1|1|Třída 1|30|34.67|1.16;3|1|Třída 1|20|89.33|4.47|*;2|2|Třída 2|10|12.00|1.20");
}

TEST_F(CostPerPortion, RecalculationsOutsideTheAccumulationDoNotCount) {
    addRecalculation(*db, 8, "Rizoto", 50, 1, {{"100001", 5}});                 // not in the description
    addRecalculation(*db, 9, "Guláš", 30, 1, {{"100001", 3}}, kDay.addDays(1)); // another day
    addRecalculation(*db, 10, "Guláš", 30, 1, {{"100001", 3}}, kDay, "B");      // another canteen
    EXPECT_EQ(costs(norms::costPerPortion(session(), 5)),
              "1|1|Třída 1|30|32.00|1.07;2|2|Třída 2|10|12.00|1.20");
}

TEST_F(CostPerPortion, GroupTotalsEqualTheValueOfTheGeneratedIssueLines) {
    addCard(*db, "10000201", 20, 1, "Cukr");
    addRecalculation(*db, 3, "Knedlíky", 20, 1, {{"100001", 6}, {"100002", 0.5}});
    db->exec("delete from prackalv");
    addAccumulation(*db, 7,
                    {{"100001", "Mouka hladká", 10, {{1, 90}, {2, 10}}}, {"100002", "Cukr", 0.5, {{1, 100}}}},
                    "Guláš(30/1), Guláš(10/2), Knedlíky(20/1)");
    QMap<int, core::Money> byGroup;
    for (const auto& c : norms::costPerPortion(session(), 7))
        byGroup[c.skupina] += c.cost;

    norms::NormsToIssue gen(session());
    gen.openFile = [](const QString&) {};
    ASSERT_TRUE(gen.generate(7));
    const auto rs = session().conn().query("select SKUPINA, sum(round(MNOZSTVI * NAKUPCENA, 2)) as v from "
                                           "prac_n group by SKUPINA order by SKUPINA");
    ASSERT_EQ(rs.rowCount(), byGroup.size());
    for (int r = 0; r < rs.rowCount(); ++r)
        EXPECT_EQ(byGroup.value(int(rs.integer(r, "SKUPINA"))), rs.decimal<core::Money>(r, "v")) << r;
}

// One line shared by three equal recalculations: the shares are whole hundredths and add up to
// the line's value (3.33 + 3.33 + 3.34), so the group's total is what its issue lines cost.
TEST_F(CostPerPortion, TheSharesOfALineAddUpToItsValueToTheCent) {
    db->exec("delete from prackal");
    db->exec("delete from prackalv");
    for (int ident = 1; ident <= 3; ++ident) addRecalculation(*db, ident, "Guláš", 10, 1, {{"100001", 1}});
    addAccumulation(*db, 5, {{"100001", "Mouka hladká", 1, {{1, 100}}}}, "Guláš(10/1)");
    EXPECT_EQ(costs(norms::costPerPortion(session(), 5)),
              "1|1|Třída 1|10|3.33|0.33;2|1|Třída 1|10|3.33|0.33;3|1|Třída 1|10|3.34|0.33");
}

TEST_F(CostPerPortion, TheReportShowsTheRecalculationsAndTheGroupTotals) {
    addCard(*db, "10000201", 20, 0.5, "Cukr");
    addRecalculation(*db, 3, "Knedlíky", 20, 1, {{"100002", 1}});
    db->exec("delete from prackalv");
    addAccumulation(*db, 5,
                    {{"100001", "Mouka hladká", 4, {{1, 75}, {2, 25}}}, {"100002", "Cukr", 1, {{1, 100}}}},
                    "Guláš(30/1), Guláš(10/2), Knedlíky(20/1)");
    reporting::PreviewCapture capture;
    norms::showCostPerPortion(session(), 5, nullptr);
    ASSERT_EQ(capture.documents.size(), 1u);
    EXPECT_EQ(capture.last().lines(),
              (QStringList{"1|title|CENA PORCE PODLE SKUPIN - 5 | ZŠ Lipová",
                           "1|columnHeader|Datum | Popis jídla | Skupina | Porce | Cena | Cena porce",
                           "1|skupinaHeader|Skupina 1: Třída 1",
                           "1|detail|6.3.2024 | Guláš | Třída 1 | 30 | 32,00 | 1,07",
                           "1|detail|6.3.2024 | Knedlíky | Třída 1 | 20 | 10,00 | 0,50 | *",
                           "1|skupinaFooter|Celkem za skupinu | 50 | 42,00 | 0,84",
                           "1|skupinaHeader|Skupina 2: Třída 2",
                           "1|detail|6.3.2024 | Guláš | Třída 2 | 10 | 12,00 | 1,20",
                           "1|skupinaFooter|Celkem za skupinu | 10 | 12,00 | 1,20",
                           "1|summary|* část surovin chybí na skladě, bez ceny", "1|pageFooter|Strana 1"}));
}

TEST_F(CostPerPortion, AnAccumulationThatIsGoneIsNoReport) {
    reporting::PreviewCapture capture;
    prompter().clear();
    norms::showCostPerPortion(session(), 99, nullptr);
    EXPECT_TRUE(capture.documents.empty());
    EXPECT_EQ(prompter().lastText(), reporting::kEmptyReportText);
}

} // namespace

namespace {

TEST_F(CostPerPortion, TheRecalculationsTheAccumulationWasMadeFromCanBeNamed) {
    // A description cut short names no recalculation, the list given does.
    db->exec("update prackalv set popis = \"Gu\"");
    addRecalculation(*db, 8, "Rizoto", 50, 1, {{"100001", 5}});
    EXPECT_EQ(costs(norms::costPerPortion(session(), 5)), "");
    EXPECT_EQ(costs(norms::costPerPortion(session(), 5, {1, 2})),
              "1|1|Třída 1|30|32.00|1.07;2|2|Třída 2|10|12.00|1.20");
}

} // namespace
