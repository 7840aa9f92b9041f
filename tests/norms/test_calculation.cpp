// "Kalkulace normy": a norm times the portions, stored as one calculation, printed; the portion
// count taken from the meal-ordering data.
#include "support/testdatabase.h"
#include "../reporting/qstringprint.h"

#include "db/sqltext.h"
#include "norms/calculation.h"
#include "norms/tisknom.h"
#include "reporting/document.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace testing_support;

namespace {

const QDate kDay(2024, 3, 6);

// One norma row per line, all sharing the meal type and description, with kg and cnormy "7" fixed.
void addNorm(TestDatabase& db, const QString& typjid, const QString& popis,
             const QList<std::tuple<QString, QString, double>>& lines) {
    for (const auto& [jkpov, text, q] : lines)
        db.exec("insert into norma (jkpov, typjid, popis, text, mnozstvi, mj, cnormy) values (" + sql::q(jkpov) + ", " +
                sql::q(typjid) + ", " + sql::q(popis) + ", " + sql::q(text) + ", " + sql::num(q) + ", \"kg\", \"7\")");
}

// The groups of canteen "A": Třída 1 (pupil group 11), Třída 2 (12).
void addGroups(TestDatabase& db) {
    // Every dnorm row loses its name and group first, so only the two set below are named.
    db.exec("update dnorm set oznaceni = \"\", skupina = 0");
    db.exec("update dnorm set oznaceni = \"Třída 1\", skupina = 11 where oznac = \"A\" and poradi = 1");
    db.exec("update dnorm set oznaceni = \"Třída 2\", skupina = 12 where oznac = \"A\" and poradi = 2");
}

class Calculation : public DbTest {
protected:
    // Each test opens the calculation for kDay and sets it to "Polévka", with pupil groups 11 and
    // 12 and the Hrachová norm in place.
    void SetUp() override {
        db = std::make_unique<TestDatabase>();
        db->addCanteen("ZŠ Lipová", "A");
        started = std::make_unique<StartedSession>(*db, "KUCHYN");
        addGroups(*db);
        addNorm(*db, "Polévka", "Hrachová", {{"101001", "Hrách", 0.125}, {"101002", "Slanina", 0.0333}});
        calc = std::make_unique<norms::NormCalculation>(session());
        calc->open(kDay);
        calc->typjid = "Polévka";
    }
    // The condition is pasted into the SQL as it stands; "1" takes every row.
    QString stored(const QString& where = "1") {
        return db->scalar("select group_concat(concat_ws('|', ident, jkpov, typjid, date(datum), popis, mnozstvi, "
                          "pocet, celkem, skupina, indexskup, oznac) order by ident, id separator ';') from prackal where " +
                          where);
    }
    QString buffer() {
        // pracn is read over the session's own connection; the last test shows that another
        // connection finds no rows in it.
        return scalarOn(session().conn(), "select group_concat(concat_ws('|', jkpov, pocet, celkem) order by id "
                                          "separator ';') from pracn");
    }
    std::unique_ptr<norms::NormCalculation> calc;
};

// A fixed count, or a failure, in place of the meal-ordering program.
class FixedOrders : public norms::MealOrders {
public:
    explicit FixedOrders(int count, QString failure = {}) : count_(count), failure_(std::move(failure)) {}
    norms::MealList meals(const QDate&) override {
        if (!failure_.isEmpty()) throw norms::MealOrdersError(failure_.toStdString());
        return {{"přesnídávka", "oběd", "svačina"}, 0};
    }
    int countPortions(const QDate&, int meal, int pupilGroup) override {
        if (!failure_.isEmpty()) throw norms::MealOrdersError(failure_.toStdString());
        asked = QString("%1/%2").arg(meal).arg(pupilGroup);
        return count_;
    }
    // Static, so it can be read without a handle on the instance that ordersSource creates.
    inline static QString asked;

private:
    int count_;
    QString failure_;
};

} // namespace

TEST_F(Calculation, OpeningShowsTheGroupsAndOnlyLunchWithoutMealOrderingData) {
    // Only named groups are listed and group 1 is chosen; without an orders source only "oběd" is
    // offered and counting is off.
    EXPECT_EQ(calc->groupNames(), QStringList({"Třída 1", "Třída 2"}));
    EXPECT_EQ(calc->group, 1);
    EXPECT_EQ(calc->meals.meals, QStringList({"oběd"}));
    EXPECT_FALSE(calc->canCount());
    EXPECT_EQ(calc->descriptions("Polévka"), QStringList({"Hrachová"}));
}

TEST_F(Calculation, TotalsToFivePlacesAndStoredUnderTheNextIdent) {
    calc->chooseDescription("Hrachová");
    calc->portions = "37";
    ASSERT_TRUE(calc->recalculate());
    // Totals are norm quantity × portions to four places: 0.125 × 37 = 4.625 and 0.0333 × 37 =
    // 1.2321.
    EXPECT_EQ(buffer(), "101001|37|4.6250;101002|37|1.2321");
    calc->portions = "3";
    calc->recalculate();
    // Recalculating replaces the totals rather than adding to them: 0.125 × 3 = 0.375 and 0.0333 ×
    // 3 = 0.0999.
    EXPECT_EQ(buffer(), "101001|3|0.3750;101002|3|0.0999");

    EXPECT_EQ(calc->store(), 1);
    // skupina is the group number 1, not pupil group 11, and indexskup stays 0.
    EXPECT_EQ(stored(), "1|101001|Polévka|2024-03-06|Hrachová|0.1250|3|0.3750|1|0|A;"
                        "1|101002|Polévka|2024-03-06|Hrachová|0.0333|3|0.0999|1|0|A");
    // The norm stays loaded with zero totals, the count back to 0.
    EXPECT_EQ(buffer(), "101001|0|0.0000;101002|0|0.0000");
    EXPECT_EQ(calc->portions, "0");

    // The next group, the next day: the next number.
    calc->group = 2;
    calc->datum = kDay.addDays(1);
    calc->portions = "10";
    calc->recalculate();
    // The ident counter runs across groups and days, so the second store gets 2; 0.0333 × 10 =
    // 0.333.
    EXPECT_EQ(calc->store(), 2);
    EXPECT_EQ(stored("ident = 2"), "2|101001|Polévka|2024-03-07|Hrachová|0.1250|10|1.2500|2|0|A;"
                                   "2|101002|Polévka|2024-03-07|Hrachová|0.0333|10|0.3330|2|0|A");
}

TEST_F(Calculation, AutomaticRecalculationKeepsTheCountAfterStoring) {
    calc->autoRecalc = true;
    calc->portions = "20";
    calc->chooseDescription("Hrachová");
    // With autoRecalc, choosing the description recalculates with the portions already set: 0.125
    // × 20 = 2.5.
    EXPECT_EQ(buffer(), "101001|20|2.5000;101002|20|0.6660");
    EXPECT_EQ(calc->store(), 1);
    // Storing keeps the count instead of resetting it to "0".
    EXPECT_EQ(calc->portions, "20");
}

TEST_F(Calculation, AZeroTotalStoresNothingAndNamesItsLine) {
    calc->chooseDescription("Hrachová");
    // Nothing recalculated: every total is 0.
    EXPECT_EQ(calc->store(), 0);
    EXPECT_EQ(prompter().lastText(), "Nelze pokračovat -  nula  ve sloupci celkem!");
    // zeroTotalRow is the first line with celkem 0: row 0 when all are zero, row 1 when only
    // Slanina is.
    EXPECT_EQ(calc->zeroTotalRow, 0);

    calc->portions = "5";
    calc->recalculate();
    session().conn().exec("update pracn set celkem = 0 where jkpov = \"101002\"");
    EXPECT_EQ(calc->store(), 0);
    EXPECT_EQ(calc->zeroTotalRow, 1);
    EXPECT_EQ(db->scalar("select count(*) from prackal"), "0");
}

// The description typed over after a norm was chosen: the window forgets the choice, the lines
// stay, and "Uložit" refuses them instead of storing a calculation of no meal.
TEST_F(Calculation, ALineSetWithoutADescriptionIsNotStored) {
    calc->chooseDescription("Hrachová");
    calc->portions = "37";
    ASSERT_TRUE(calc->recalculate());
    // An empty and a blank description are refused the same way, with the single
    // kNoDescriptionText message.
    for (const QString& typed : {QString(), QString("  ")}) {
        prompter().clear();
        calc->popis = typed;
        EXPECT_EQ(calc->store(), 0);
        EXPECT_EQ(prompter().texts(), QStringList{norms::kNoDescriptionText});
        EXPECT_TRUE(calc->descriptionMissing);
    }
    EXPECT_EQ(db->scalar("select count(*) from prackal"), "0");
    // The recalculated lines survive the refusals unchanged.
    EXPECT_EQ(buffer(), "101001|37|4.6250;101002|37|1.2321");
    calc->popis = "Hrachová";
    EXPECT_EQ(calc->store(), 1);
    EXPECT_FALSE(calc->descriptionMissing);
}

TEST_F(Calculation, TheMealJoinsTheDescriptionWhenSeveralAreOffered) {
    const QString longName = QString("Hrachová \"s uzeným\" \\ ") + QString(300, QChar(u'ž'));
    // The norm is stored under the first 254 characters of the long name.
    addNorm(*db, "Polévka", longName.left(254), {{"101001", "Hrách", 0.1}});
    calc->meals = {{"přesnídávka", "oběd", "svačina"}, 0};
    // Meal 2 is the third offered meal, "svačina", and it is appended in brackets because more
    // than one meal is offered.
    calc->meal = 2;
    calc->chooseDescription("Hrachová");
    calc->portions = "4";
    calc->recalculate();
    ASSERT_EQ(calc->store(), 1);
    EXPECT_EQ(db->scalar("select distinct popis from prackal"), "Hrachová (svačina)");

    // A description as long as the column: the suffix is cut, the statement never fails.
    const QString stored254 = db->scalar("select distinct popis from norma where jkpov = \"101001\" and popis <> \"Hrachová\"");
    // The long description is read back from norma, and choosing it loads that norm instead of
    // "Hrachová".
    calc->chooseDescription(stored254);
    calc->portions = "4";
    calc->recalculate();
    ASSERT_EQ(calc->store(), 2);
    const QString withMeal = db->scalar("select popis from prackal where ident = 2");
    // Adding " (svačina)" would pass 254 characters, so the stored description is cut back to
    // exactly 254.
    EXPECT_EQ(withMeal.size(), 254);
    EXPECT_TRUE(withMeal.startsWith("Hrachová \"s uzeným\" \\ žž"));
}

TEST_F(Calculation, ThePortionCountFromTheMealOrderingData) {
    // open() asks the factory for the meal list, so it runs again after ordersSource is replaced.
    calc->ordersSource = [] { return std::make_unique<FixedOrders>(23); };
    calc->open(kDay);
    EXPECT_EQ(calc->meals.meals, QStringList({"přesnídávka", "oběd", "svačina"}));
    EXPECT_TRUE(calc->canCount());
    calc->chooseDescription("Hrachová");
    calc->group = 2;
    calc->meal = 1;

    // Over "0": replaced without a question.
    ASSERT_TRUE(calc->countPortions());
    EXPECT_EQ(calc->portions, "23");
    // calc->meal 1 goes out as 2, and group 2 goes out as its pupil group 12 from addGroups.
    EXPECT_EQ(FixedOrders::asked, "2/12") << "the meal's position and the group's pupil group";
    EXPECT_TRUE(prompter().texts().isEmpty());

    const struct {
        const char* answer;
        const char* portions;
    } cases[] = {{"ignorovat", "25"}, {"přenést", "23"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        prompter().clear();
        calc->portions = "25";
        prompter().answer(c.answer);
        calc->countPortions();
        EXPECT_EQ(prompter().lastText(), "Podle OBEDARU přihlášeno k odběru\r23 porcí. Přenést?");
        EXPECT_EQ(calc->portions, c.portions);
    }

    // Unreadable data: told, the count kept, the program goes on.
    calc->ordersSource = [] { return std::make_unique<FixedOrders>(0, "chybí soubor zaci.dbf"); };
    calc->portions = "25";
    // A failing source returns false, shows its text after a fixed prefix and leaves the count
    // alone.
    EXPECT_FALSE(calc->countPortions());
    EXPECT_EQ(prompter().lastText(), "Nelze načíst objednávky jídel: chybí soubor zaci.dbf");
    EXPECT_EQ(calc->portions, "25");
    // Reopening after the failure falls back to "oběd" only and keeps the error as the reason
    // counting is blocked.
    calc->open(kDay);
    EXPECT_FALSE(calc->canCount());
    EXPECT_EQ(calc->countBlockedReason(), "Nelze načíst objednávky jídel: chybí soubor zaci.dbf");
    EXPECT_EQ(calc->meals.meals, QStringList({"oběd"}));
}

TEST_F(Calculation, TheCalculationPrintsAsGoldenLines) {
    calc->chooseDescription("Hrachová");
    calc->portions = "37";
    calc->group = 2;
    // prepareReport fills pracn for 37 portions in group 2 without storing anything.
    calc->prepareReport();
    auto rows = std::make_shared<reporting::ResultSetSource>(session().conn().query("select * from pracn order by id"));
    const auto doc = norms::Ttisknoutnorma::run(rows);
    doc->completeLayout();
    // Quantities print to five places with no leading zero: ,12500 and 4,62500 = 0.125 × 37.
    EXPECT_EQ(doc->lines(), QStringList({"1|title|KALKULACE PRO VÝDEJ PODLE NORMY",
                                         "1|identHeader|Typ jídla: | Polévka | Skupina: 2 | 6.3.2024 | Popis jídla: | "
                                         "Hrachová | Počet jídel: | 37 | Číslo zboží | Popis zboží | Množství | MJ | Celkem",
                                         "1|detail|101001 | Hrách | ,12500 | kg | 4,62500",
                                         "1|detail|101002 | Slanina | ,03330 | kg | 1,23210", "1|pageFooter|Strana 1"}));
    EXPECT_EQ(db->scalar("select count(*) from prackal"), "0") << "printing stores nothing";
    // pracn carries the group number 2 together with its pupil group 12 for the report.
    EXPECT_EQ(scalarOn(session().conn(), "select distinct concat_ws('|', skupina, indexskup) from pracn"), "2|12");
}

// Two workstations calculating at once: each sees its own lines, and every storing gets a
// number of its own with exactly its lines. First both store while a third connection holds the
// number lock, so that they meet there for sure; then many times each.
TEST(CalculationWorkstations, TwoKitchensNeverMixLinesOrNumbers) {
    TestDatabase db;
    db.addCanteen("ZŠ Lipová", "A");
    StartedSession one(db, "KUCHYN1"), two(db, "KUCHYN2");
    addGroups(db);
    addNorm(db, "Polévka", "Hrachová", {{"101001", "Hrách", 0.125}, {"101002", "Slanina", 0.0333}});
    // Guláš has three lines and Hrachová two; the check below uses these counts to tell complete
    // numbers from mixed ones.
    addNorm(db, "Hlavní jídlo", "Guláš", {{"201001", "Hovězí", 0.1}, {"201002", "Cibule", 0.02}, {"201003", "Paprika", 0.001}});
    auto prepare = [](norms::NormCalculation& c, const QString& type, const QString& popis, int portions) {
        c.open(kDay);
        c.typjid = type;
        c.chooseDescription(popis);
        c.portions = QString::number(portions);
        c.recalculate();
    };
    {
        norms::NormCalculation ca(one.s()), cb(two.s());
        prepare(ca, "Polévka", "Hrachová", 9);
        prepare(cb, "Hlavní jídlo", "Guláš", 9);
        db::Connection holder;
        holder.open(db.params());
        // A third workstation in the middle of storing: its transaction holds the counter row.
        holder.exec("start transaction");
        // Holds the row lock on the ident counter until the commit, so both stores must wait
        // there.
        holder.exec("insert into cisla (druh, klic) values (\"ident\", \"\") on duplicate key update zmen = zmen + 1");
        std::atomic<int> done{0};
        int identA = 0, identB = 0;
        std::thread ta([&] { identA = ca.store(); ++done; });
        std::thread tb([&] { identB = cb.store(); ++done; });
        // Half a second for both threads to reach the lock; done still 0 shows that neither store
        // got through.
        QThread::msleep(500);
        EXPECT_EQ(done, 0) << "both wait for the lock";
        holder.exec("commit");
        ta.join();
        tb.join();
        EXPECT_EQ(QList<int>({std::min(identA, identB), std::max(identA, identB)}), QList<int>({1, 2}));
    }
    constexpr int rounds = 8;
    // The two stores of the first phase plus 8 rounds for each session: 2 × 8 + 2 = 18.
    constexpr int total = 2 * rounds + 2;
    auto work = [&](StartedSession& st, const QString& type, const QString& popis) {
        norms::NormCalculation c(st.s());
        c.open(kDay);
        c.typjid = type;
        for (int i = 0; i < rounds; ++i) {
            c.chooseDescription(popis);
            // Each round sets its own count, 10 to 17, before recalculating; a store returning 0
            // ends the work with false.
            c.portions = QString::number(10 + i);
            c.recalculate();
            if (c.store() == 0) return false;
        }
        return true;
    };
    std::atomic<bool> okA = false, okB = false;
    std::thread a([&] { okA = work(one, "Polévka", "Hrachová"); });
    std::thread b([&] { okB = work(two, "Hlavní jídlo", "Guláš"); });
    a.join();
    b.join();
    ASSERT_TRUE(okA);
    ASSERT_TRUE(okB);
    EXPECT_EQ(db.scalar("select count(distinct ident) from prackal"), QString::number(total));
    // 18 distinct numbers with 18 as the highest means the numbers run from 1 to 18 without a gap.
    EXPECT_EQ(db.scalar("select max(ident) from prackal"), QString::number(total));
    // Each number holds one norm's lines, all of them.
    EXPECT_EQ(db.scalar("select count(*) from (select ident from prackal group by ident "
                        "having count(distinct popis) = 1 and count(*) = if(min(popis) = \"Guláš\", 3, 2)) x"),
              QString::number(total));
    // Read over a connection other than the sessions', which finds no rows in pracn.
    EXPECT_EQ(db.scalar("select count(*) from pracn"), "0") << "the shared table is never used";
}
