// "Kumulace surovin z norem": stored recalculations selected, summed per article and day with
// the diner groups' shares, revised, stored as one accumulation and printed; printed or deleted.
#include "support/testdatabase.h"
#include "../reporting/qstringprint.h"
#include "recalculations.h"

#include "db/sqltext.h"
#include "norms/accumulation.h"
#include "reporting/document.h"
#include "reporting/preview.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace testing_support;

namespace {

const QDate kDay(2024, 3, 6);

// Row indices 0 to rowCount − 1 of the list, so the accumulation takes every recalculation the
// list shows.
QList<int> allRows(norms::NormAccumulation& a) {
    QList<int> rows;
    for (int r = 0; r < a.list().rowCount(); ++r) rows << r;
    return rows;
}

class Accumulation : public DbTest {
protected:
    // Each test starts on an empty database with canteen "A" and a session for "KUCHYN"; the
    // accumulation comes last because it is built from session().
    void SetUp() override {
        db = std::make_unique<TestDatabase>();
        db->addCanteen("ZŠ Lipová", "A");
        started = std::make_unique<StartedSession>(*db, "KUCHYN");
        acc = std::make_unique<norms::NormAccumulation>(session());
    }
    // _normvydz as the revision window shows it: jkpov|day|mnozstvi|ucelkem|non-zero shares.
    QStringList revisionRows() {
        // One string per revision row; the expected lists compare these strings, so the field
        // order and formats below belong to every expectation.
        QStringList out;
        auto& r = acc->revision();
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList shares;
            // Share columns s0 to s10 are read, and only the non-zero ones appear, each to four
            // places, e.g. s1=75.0000 s2=25.0000.
            for (int g = 0; g <= 10; ++g) {
                const double v = r.valueAt(i, "s" + QString::number(g)).toDouble();
                if (v != 0) shares << QString("s%1=%2").arg(g).arg(v, 0, 'f', 4);
            }
            out << QStringList{r.valueAt(i, "jkpov").toString(), r.valueAt(i, "datum").toDate().toString("d.M."),
                               QString::number(r.valueAt(i, "mnozstvi").toDouble(), 'f', 4),
                               QString::number(r.valueAt(i, "ucelkem").toDouble(), 'f', 4),
                               shares.join(' ')}
                       .join('|');
        }
        return out;
    }
    QString stored() {
        // Only s1 and s2 of the shares are listed; rows are joined by ';' in identv, jkpov, datum
        // order and fields by '|'.
        return db->scalar("select group_concat(concat_ws('|', identv, jkpov, date(datum), mnozstvi, ucelkem, s1, s2, "
                          "sc, popis, oznac) order by identv, jkpov, datum separator ';') from prackalv");
    }
    std::unique_ptr<norms::NormAccumulation> acc;
};

struct ShareCase {
    const char* name;
    QList<std::pair<int, double>> groupTotals;   // one recalculation per entry: group, total of the article
    QStringList rows;
};

class AccumulationShares : public Accumulation, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(AccumulationShares, SumTheArticleAndSplitItIntoTheGroupsShares) {
    const auto& c = GetParam();
    int ident = 0;
    // Every recalculation carries article 101001 on kDay, so one revision row results; totals 3
    // and 1 sum to 4, giving 3/4 = 75 % and 1/4 = 25 %.
    for (const auto& [group, total] : c.groupTotals)
        addRecalc(*db, ++ident, kDay, "Hrachová", 10, group, {{"101001", "Hrách", total}});
    acc->reloadList();
    ASSERT_TRUE(acc->accumulate(allRows(*acc)));
    EXPECT_EQ(revisionRows(), c.rows);
    // Stored as the window showed it; the shares keep their sum of 100 in prackalv's columns.
    prompter().clear();
    reporting::PreviewCapture capture;
    EXPECT_EQ(acc->confirm(), 1);
    // With one stored row the eleven share columns must add up to exactly 100.0000, for Thirds
    // 33.3334 + 33.3333 + 33.3333.
    EXPECT_EQ(db->scalar("select cast(sum(s0+s1+s2+s3+s4+s5+s6+s7+s8+s9+s10) as char) from prackalv"), "100.0000");
    EXPECT_TRUE(prompter().texts().isEmpty()) << prompter().lastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccumulationShares,
    ::testing::Values(
        ShareCase{"ThreeAndOne", {{1, 3.0}, {2, 1.0}}, {"101001|6.3.|4.0000|4.0000|s1=75.0000 s2=25.0000"}},
        ShareCase{"Thirds", {{1, 1}, {2, 1}, {3, 1}}, {"101001|6.3.|3.0000|3.0000|s1=33.3334 s2=33.3333 s3=33.3333"}},
        ShareCase{"GroupZeroOnly", {{0, 2.5}}, {"101001|6.3.|2.5000|2.5000|s0=100.0000"}},
        // Twelve kilograms in grams in group 8: a group total far beyond a percentage's column.
        ShareCase{"WideGroupTotals", {{8, 12000}, {9, 3000}, {10, 15000}},
                  {"101001|6.3.|30000.0000|30000.0000|s8=40.0000 s9=10.0000 s10=50.0000"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Accumulation, AnArticleOfTwoDaysGivesTwoRowsAndTheDescriptionNamesEverySelection) {
    // Recalculations 1 and 3 fall on 6.3. in group 1, 2 on 7.3. in group 2, and 4 belongs to
    // canteen "B".
    addRecalc(*db, 1, kDay, "Hrachová", 30, 1, {{"101001", "Hrách", 3}, {"101002", "Slanina", 0.6}});
    addRecalc(*db, 2, kDay.addDays(1), "Hrachová", 10, 2, {{"101001", "Hrách", 1}});
    addRecalc(*db, 3, kDay, "Guláš \"maďarský\" \\ s knedlíkem", 5, 1, {{"101001", "Hrách", 0.5}});
    addRecalc(*db, 4, kDay, "Jiné jídelny", 5, 1, {{"101001", "Hrách", 9}}, "B");
    acc->reloadList();
    // The list: this canteen's recalculations by day, then number.
    ASSERT_EQ(acc->list().rowCount(), 3);
    // Canteen "B"'s recalculation is left out; sorted by day then number, the rows hold idents 1,
    // 3, 2, so row 2 is ident 2.
    EXPECT_EQ(acc->list().valueAt(2, "ident").toInt(), 2);
    // rowsOfDate(0) gives every row sharing row 0's day: rows 0 and 1, both on 6.3.
    EXPECT_EQ(acc->rowsOfDate(0), QList<int>({0, 1}));
    ASSERT_TRUE(acc->accumulate({0, 1, 2}));
    // Summed per article and day: 101001 on 6.3. is 3 + 0.5 = 3.5, all from group 1, hence s1=100.
    EXPECT_EQ(revisionRows(), QStringList({"101001|6.3.|3.5000|3.5000|s1=100.0000",
                                           "101001|7.3.|1.0000|1.0000|s2=100.0000",
                                           "101002|6.3.|0.6000|0.6000|s1=100.0000"}));
    // Each selection adds popis(pocet/skupina) in list order, joined by ", "; the quotes and the
    // backslash must come through storing unchanged.
    const QString description = "Hrachová(30/1), Guláš \"maďarský\" \\ s knedlíkem(5/1), Hrachová(10/2)";
    EXPECT_EQ(acc->accumulatedDescription(), description);
    reporting::PreviewCapture capture;
    acc->confirm();
    EXPECT_EQ(db->scalar("select distinct popis from prackalv"), description);
}

TEST_F(Accumulation, NothingSelectedIsToldAndNothingPrepared) {
    addRecalc(*db, 1, kDay, "Hrachová", 30, 1, {{"101001", "Hrách", 3}});
    acc->reloadList();
    // An empty selection is refused with a warning, and printing the recalculations refuses it the
    // same way; the final count shows nothing reached prackalv.
    EXPECT_FALSE(acc->accumulate({}));
    EXPECT_EQ(prompter().lastText(), "Pozor - žádné vybrané normy!");
    prompter().clear();
    EXPECT_FALSE(acc->printRecalculations({}));
    EXPECT_EQ(prompter().lastText(), "Pozor - žádné vybrané normy!");
    EXPECT_EQ(db->scalar("select count(*) from prackalv"), "0");
}

TEST_F(Accumulation, ARevisionIsStoredAndPrintedAWrongOneIsRefused) {
    // Recalculation 1 gives 3 of 101001 and 0.6 of 101002 to group 1; recalculation 2 gives 1 of
    // 101001 to group 2.
    addRecalc(*db, 1, kDay, "Hrachová", 30, 1, {{"101001", "Hrách", 3}, {"101002", "Slanina", 0.6}});
    addRecalc(*db, 2, kDay, "Hrachová", 10, 2, {{"101001", "Hrách", 1}});
    acc->reloadList();
    ASSERT_TRUE(acc->accumulate(allRows(*acc)));
    // A number the column cannot hold (a scanned EAN-13, one that rounds past it) is told like one
    // that is no number, and a minus sign even before what rounds to nothing.
    for (const char* wrong : {"abc", "-1", "", "100000000000", "8594001234567", "99999999999,99995", "-0,00004"}) {
        prompter().clear();
        // Each refused entry returns false and shows the same message.
        EXPECT_FALSE(acc->revise(0, wrong)) << wrong;
        EXPECT_EQ(prompter().lastText(), "Chyba ve vyplněném množství! ");
    }
    // A decimal comma is accepted: "4,25" becomes 4.25 in ucelkem.
    EXPECT_TRUE(acc->revise(0, "4,25"));
    EXPECT_EQ(acc->revision().valueAt(0, "ucelkem").toDouble(), 4.25);

    EXPECT_EQ(acc->confirm(), 1);
    // The cost per portion the window shows next goes over the recalculations it was made from.
    EXPECT_EQ(acc->selectedIdents(), QList<int>({1, 2}));
    // ucelkem takes the revised 4.25 while mnozstvi and sc keep the summed 4.0000; the 75/25
    // shares come from totals 3 and 1.
    EXPECT_EQ(stored(), "1|101001|2024-03-06|4.0000|4.2500|75.0000|25.0000|4.0000|Hrachová(30/1), Hrachová(10/2)|A;"
                        "1|101002|2024-03-06|0.6000|0.6000|100.0000|0.0000|0.6000|Hrachová(30/1), Hrachová(10/2)|A");
    const auto print = acc->confirmedPrint();
    ASSERT_TRUE(print);
    print->completeLayout();
    // The print lists ucelkem, so 101001 shows 4,2500, and quantities under 1 lose their leading
    // zero, as in ,6000.
    EXPECT_EQ(print->lines(),
              QStringList({"1|pageHeader|Suroviny podle vybraných norem - 6.3.2024 - 1 | ZŠ Lipová | JKPOV | Text | "
                           "Množství | Mj",
                           "1|title|Hrachová(30/1), Hrachová(10/2)", "1|detail|101001 | Hrách | 4,2500 | kg",
                           "1|detail|101002 | Slanina | ,6000 | kg", "1|summary|", "1|pageFooter|Strana 1"}));

    // The next accumulation takes the next number; the recalculations stay for another one.
    ASSERT_TRUE(acc->accumulate({0}));
    EXPECT_EQ(acc->confirm(), 2);
    // Confirming again gives identv 2, and prackal still holds all three lines, so confirming
    // leaves the recalculations in place.
    EXPECT_EQ(db->scalar("select count(*) from prackal"), "3");
}

TEST_F(Accumulation, TwoHundredRecalculationsStoreACutDescriptionAndPrintItWhole) {
    const QString popis = "Polévka \"hrachová\" s krutony a \\ slaninou - " + QString(" velká porce").repeated(2);
    // Recalculation i has i portions and group 1 + i % 3, so groups 1 to 3 alternate and each
    // description entry differs by its counts.
    for (int i = 1; i <= 200; ++i) addRecalc(*db, i, kDay, popis, i, 1 + i % 3, {{"101001", "Hrách", 0.25}});
    acc->reloadList();
    ASSERT_TRUE(acc->accumulate(allRows(*acc)));
    ASSERT_GT(acc->accumulatedDescription().size(), 6000);
    ASSERT_EQ(acc->confirm(), 1);
    // Only the first 254 characters of the description are stored.
    EXPECT_EQ(db->scalar("select popis from prackalv"), acc->accumulatedDescription().left(254));
    // 200 recalculations × 0.25 kg of the same article on the same day sum to 50.
    EXPECT_EQ(db->scalar("select ucelkem from prackalv"), "50");
    acc->confirmedPrint()->completeLayout();
    // The title shows the full description of over 6000 characters, so it does not come from the
    // 254-character column.
    EXPECT_EQ(acc->confirmedPrint()->lines("title"), QStringList({acc->accumulatedDescription()}));
}

TEST_F(Accumulation, PrintingTheSelectionListsEachRecalculation) {
    addRecalc(*db, 1, kDay, "Hrachová", 30, 1, {{"101001", "Hrách", 3}});
    addRecalc(*db, 2, kDay, "Guláš", 10, 2, {{"201001", "Hovězí", 1.5}});
    acc->reloadList();
    // Only row 1, recalculation 2, is printed; its detail shows the fixed 0.1 kg a portion and the
    // total 1.5 to five places.
    const auto print = acc->printRecalculations({1});
    ASSERT_TRUE(print);
    print->completeLayout();
    EXPECT_EQ(print->lines("detail"), QStringList({"201001 | Hovězí | ,10000 | kg | 1,50000"}));
}

TEST_F(Accumulation, DeletingAsksAndRemovesOnlyTheChosenRecalculations) {
    for (int i = 1; i <= 4; ++i) addRecalc(*db, i, kDay, QString("Jídlo %1").arg(i), 10, 1, {{"101001", "Hrách", 1}});
    acc->reloadList();
    // None or one selected: the current row's recalculation.
    prompter().answer("storno");
    // With nothing selected, the current row 1 is the one asked about; "storno" returns false and
    // deletes nothing.
    EXPECT_FALSE(acc->deleteRecalculations({}, 1));
    EXPECT_EQ(prompter().lastText(), "Opravdu smazat uloženou normu:  \rJídlo 2?");
    prompter().answer("smazat");
    EXPECT_TRUE(acc->deleteRecalculations({}, 1));
    EXPECT_EQ(db->scalar("select group_concat(distinct ident order by ident) from prackal"), "1,3,4");
    prompter().answer("smazat");
    // After the delete the list holds idents 1, 3 and 4, so rows 0 and 2 are idents 1 and 4; two
    // selected rows get a count in the question.
    EXPECT_TRUE(acc->deleteRecalculations({0, 2}, 0));
    EXPECT_EQ(prompter().lastText(), "Norem označených ke smazání: 2!\rOpravdu?");
    EXPECT_EQ(db->scalar("select group_concat(distinct ident order by ident) from prackal"), "3");
    // The list is reloaded after deleting, and one row is left.
    EXPECT_EQ(acc->list().rowCount(), 1);
}

// Two kitchens confirming at once: each accumulation gets a number of its own. First both
// confirm while a third connection holds the number lock, so that they meet there for sure; then
// many times each.
TEST(AccumulationWorkstations, TwoSessionsConfirmingAtOnceGetDifferentNumbers) {
    TestDatabase db;
    db.addCanteen("ZŠ Lipová", "A");
    StartedSession one(db, "KUCHYN1"), two(db, "KUCHYN2");
    for (int i = 1; i <= 4; ++i) addRecalc(db, i, kDay, "Hrachová", 10, 1, {{"101001", "Hrách", 1}});
    reporting::PreviewCapture capture;
    {
        norms::NormAccumulation aa(one.s()), ab(two.s());
        for (auto* acc : {&aa, &ab}) {
            acc->reloadList();
            ASSERT_TRUE(acc->accumulate({0, 1}));
            acc->revision();
        }
        db::Connection holder;
        holder.open(db.params());
        // A third workstation in the middle of storing: its transaction holds the counter row.
        holder.exec("start transaction");
        // The upsert takes the row lock on the identv counter and keeps it until the commit below.
        holder.exec("insert into cisla (druh, klic) values (\"identv\", \"\") on duplicate key update zmen = zmen + 1");
        std::atomic<int> done{0};
        int identA = 0, identB = 0;
        std::thread ta([&] { identA = aa.confirm(); ++done; });
        std::thread tb([&] { identB = ab.confirm(); ++done; });
        // Half a second for both threads to reach the lock; done still 0 shows that neither
        // confirm got through while the transaction was open.
        QThread::msleep(500);
        EXPECT_EQ(done, 0) << "both wait for the lock";
        holder.exec("commit");
        ta.join();
        tb.join();
        // Once the lock is released, the two get 1 and 2 in either order.
        EXPECT_EQ(QList<int>({std::min(identA, identB), std::max(identA, identB)}), QList<int>({1, 2}));
    }
    constexpr int rounds = 6;
    // Two from the first phase plus six rounds for each of the two sessions: 2 × 6 + 2 = 14.
    constexpr int total = 2 * rounds + 2;
    auto work = [&](StartedSession& st) {
        norms::NormAccumulation a(st.s());
        a.reloadList();
        for (int i = 0; i < rounds; ++i) {
            // Rows 0 and 1 are both 101001 on kDay, so each accumulation stores one prackalv row,
            // and the same rows serve every round.
            if (!a.accumulate({0, 1})) return false;
            a.revision();
            if (a.confirm() == 0) return false;
        }
        return true;
    };
    std::atomic<bool> okA = false, okB = false;
    std::thread a([&] { okA = work(one); });
    std::thread b([&] { okB = work(two); });
    a.join();
    b.join();
    ASSERT_TRUE(okA);
    ASSERT_TRUE(okB);
    EXPECT_EQ(db.scalar("select count(distinct identv) from prackalv"), QString::number(total));
    EXPECT_EQ(db.scalar("select count(*) from prackalv"), QString::number(total));
}

} // namespace
