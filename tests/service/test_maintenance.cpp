/*
 * Tests of service::DataMaintenance. udrzba compares each stock card's balance with the sum of its
 * movement lines, corrects the card, moves tiny residues onto an issue line and writes each
 * finding to kontrolastavu.txt. Other tests cover the creation of missing indexes, also with two
 * runs at once, the claim row in zamky that keeps two maintenances apart, and the deletion
 * commands with their confirmations. Each test builds data through addCard, addArticle and move,
 * runs the maintenance with a RecordedDisplay and the test prompter, then reads back the tables,
 * the report file and the recorded messages.
 */
#include "maintenancefixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>

using namespace testing_support;
using namespace stock_test;

namespace {
// What the prompter shows when the check finds nothing; no report file is written then.
const QString kClean = "Nebyl nalezen problém při kontrole dat!";
}

// Cards and their movements, what "kontrolastavu.txt" says and what the cards and lines hold after.
struct BalanceCase {
    const char* name;
    // data fills the database and stores, under a short name, the ids of the movement lines the
    // case checks afterwards.
    std::function<void(MaintenanceTest&, QHash<QString, QString>& ids)> data;
    // The expected report lines, also returned by udrzba; empty means a clean check.
    QStringList lines;
    QHash<QString, double> balances;       // card -> mnoz afterwards
    QHash<QString, double> lineQuantities; // movement name -> mnozstvi afterwards
};
void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.name; }

class MaintenanceBalances : public MaintenanceTest, public ::testing::WithParamInterface<BalanceCase> {
public:
    using MaintenanceTest::move;
    TestDatabase& database() { return *db; }
};

TEST_P(MaintenanceBalances, ReportsAndCorrects) {
    const auto& c = GetParam();
    QHash<QString, QString> ids;
    c.data(*this, ids);
    // udrzba returns the report lines it wrote.
    const QStringList lines = maintenance().udrzba();
    EXPECT_EQ(lines, c.lines);
    for (auto it = c.balances.begin(); it != c.balances.end(); ++it)
        EXPECT_DOUBLE_EQ(balance(*db, it.key()), it.value()) << it.key().toStdString();
    for (auto it = c.lineQuantities.begin(); it != c.lineQuantities.end(); ++it)
        EXPECT_DOUBLE_EQ(quantity(ids.value(it.key())), it.value()) << it.key().toStdString();
    // A clean run only shows kClean and writes no report; otherwise no message is shown, and the
    // report, each line ending in a newline, is opened instead.
    if (c.lines.isEmpty()) {
        EXPECT_EQ(prompter().texts(), QStringList{kClean});
        EXPECT_FALSE(QFile::exists(session().env.inProgramDir("kontrolastavu.txt")));
        EXPECT_TRUE(display.opened.isEmpty());
    } else {
        EXPECT_TRUE(prompter().texts().isEmpty());
        QFile f(session().env.inProgramDir("kontrolastavu.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), c.lines.join('\n') + '\n');
        EXPECT_EQ(display.opened, QStringList{f.fileName()});
    }
    EXPECT_FALSE(display.stav || display.konkaret) << "the bars are hidden at the end";
}

INSTANTIATE_TEST_SUITE_P(
    Cards, MaintenanceBalances,
    ::testing::Values(
        BalanceCase{"difference",
                    [](MaintenanceTest& t, auto& ids) {
                        auto& m = static_cast<MaintenanceBalances&>(t);
                        addCard(m.database(), "10000101", 15.5, 10);
                        // Receipt 12 minus issue 3 gives 9 while the card says 10, so the card is
                        // set to 9 and the issue line is untouched.
                        m.move("10000101", "Z", 0);
                        m.move("10000101", "P", 12);
                        ids["V"] = m.move("10000101", "V", 3);
                    },
                    {"10000101 Mouka hladká                   - na kartě:      10.0000, vypočtené:       9.0000"},
                    {{"10000101", 9}},
                    {{"V", 3}}},
        BalanceCase{"residueUp",
                    [](MaintenanceTest& t, auto& ids) {
                        auto& m = static_cast<MaintenanceBalances&>(t);
                        // Movements give 2.0003 − 2 = 0.0003, matching the card, yet the remainder
                        // is reported as revize: it is added to the issue line (2 becomes 2.0003)
                        // and the card goes to 0.
                        addCard(m.database(), "10000101", 15.5, 0.0003);
                        m.move("10000101", "P", 2.0003);
                        ids["V"] = m.move("10000101", "V", 2);
                    },
                    {"10000101 Mouka hladká                   - na kartě:       0.0003, revize:       0.0000"},
                    {{"10000101", 0}},
                    {{"V", 2.0003}}},
        BalanceCase{"residueDown",
                    [](MaintenanceTest& t, auto& ids) {
                        auto& m = static_cast<MaintenanceBalances&>(t);
                        // A negative residue works the other way: 2 − 2.0002 gives −0.0002, the
                        // issue line drops to 2 and the card to 0.
                        addCard(m.database(), "10000101", 15.5, -0.0002);
                        m.move("10000101", "P", 2);
                        ids["V"] = m.move("10000101", "V", 2.0002);
                    },
                    {"10000101 Mouka hladká                   - na kartě:      -0.0002, revize:       0.0000"},
                    {{"10000101", 0}},
                    {{"V", 2}}},
        BalanceCase{"differenceThenResidue",
                    [](MaintenanceTest& t, auto& ids) {
                        auto& m = static_cast<MaintenanceBalances&>(t);
                        // The card's 1234.5 is first corrected to 0.0001, then that residue goes
                        // onto the issue line (5 becomes 5.0001), giving two report lines;
                        // thousands are split by a blank, as in 1 234.5000.
                        addCard(m.database(), "10000101", 15.5, 1234.5);
                        m.move("10000101", "P", 5.0001);
                        ids["V"] = m.move("10000101", "V", 5);
                    },
                    {"10000101 Mouka hladká                   - na kartě:   1 234.5000, vypočtené:       0.0001",
                     "10000101 Mouka hladká                   - na kartě:       0.0001, revize:       0.0000"},
                    {{"10000101", 0}},
                    {{"V", 5.0001}}},
        BalanceCase{"largestIssueLineFirstOfEqual",
                    [](MaintenanceTest& t, auto& ids) {
                        auto& m = static_cast<MaintenanceBalances&>(t);
                        // The residue goes onto the largest issue line, and of two equal ones the
                        // earlier inserted: the first 2.5 becomes 2.5003.
                        addCard(m.database(), "10000101", 15.5, 0.0003);
                        m.move("10000101", "P", 6.0003);
                        ids["small"] = m.move("10000101", "V", 1);
                        ids["first"] = m.move("10000101", "V", 2.5);
                        ids["second"] = m.move("10000101", "V", 2.5);
                    },
                    {"10000101 Mouka hladká                   - na kartě:       0.0003, revize:       0.0000"},
                    {{"10000101", 0}},
                    {{"small", 1}, {"first", 2.5003}, {"second", 2.5}}},
        BalanceCase{"residueWithoutIssueLineLeftAlone",
                    [](MaintenanceTest& t, auto& ids) {
                        auto& m = static_cast<MaintenanceBalances&>(t);
                        // With only a receipt line there is no issue line to take the residue, so
                        // nothing is reported and the card keeps 0.0003.
                        addCard(m.database(), "10000101", 15.5, 0.0003);
                        ids["P"] = m.move("10000101", "P", 0.0003);
                    },
                    {},
                    {{"10000101", 0.0003}},
                    {{"P", 0.0003}}},
        BalanceCase{"cardOrderLongNamesAndNoMovements",
                    [](MaintenanceTest& t, auto&) {
                        auto& m = static_cast<MaintenanceBalances&>(t);
                        // Cards are reported in insertion order, not by number, so 10000201 comes
                        // first; a card with no movements computes to 0, and a long name pushes
                        // the rest of its line out.
                        addCard(m.database(), "10000201", 10, 4, "Cukr krupice");
                        addCard(m.database(), "10000101", 10, 1, "Olej slunečnicový rafinovaný \"Zlatý\" 1 l");
                        m.move("10000101", "P", 3);
                    },
                    {"10000201 Cukr krupice                   - na kartě:       4.0000, vypočtené:       0.0000",
                     "10000101 Olej slunečnicový rafinovaný \"Zlatý\" 1 l - na kartě:       1.0000, vypočtené:       "
                     "3.0000"},
                    {{"10000201", 0}, {"10000101", 3}},
                    {}},
        BalanceCase{"clean",
                    [](MaintenanceTest& t, auto&) {
                        auto& m = static_cast<MaintenanceBalances&>(t);
                        // The same movements as the first case, with the card already at 9.
                        addCard(m.database(), "10000101", 15.5, 9);
                        m.move("10000101", "Z", 0);
                        m.move("10000101", "P", 12);
                        m.move("10000101", "V", 3);
                    },
                    {},
                    {{"10000101", 9}},
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceTest, NamesTextsAndTotalsFollowThePriceList) {
    addArticle(*db, "100001", "Mouka hladká \"extra\"");
    addArticle(*db, "100002", "Cukr krupice");
    addArticle(*db, "100002", "Cukr moučka");   // a second row of one number: the first one counts
    addCard(*db, "10000101", 15.5, 2, "Mouka");
    addCard(*db, "10000201", 20, 0, "cukr");
    addCard(*db, "99900101", 20, 0, "Bez ceníku");
    // A receipt keeps its total, while a Z line, which has no quantity, has its total cleared to
    // 0.
    const QString m1 = move("10000101", "P", 2, "2025-03-01", 31);
    const QString z = move("10000201", "Z", 0, "2025-03-01", 12.5);
    maintenance().udrzba();
    // Card names come from the first price-list row whose jkpov matches; 99900101 has no article
    // and keeps its own name.
    EXPECT_EQ(db->scalar("select group_concat(nazev order by id separator '|') from sklkarta"),
              "Mouka hladká \"extra\"|Cukr krupice|Bez ceníku");
    EXPECT_EQ(db->scalar("select text from vse where id = " + m1), "Mouka hladká \"extra\"");
    EXPECT_DOUBLE_EQ(db->scalar("select celkem from vse where id = " + m1).toDouble(), 31);
    EXPECT_DOUBLE_EQ(db->scalar("select celkem from vse where id = " + z).toDouble(), 0);
    EXPECT_EQ(prompter().texts(), QStringList{kClean});
}

TEST_F(MaintenanceTest, IndexesAreCreatedOnce) {
    // A database from before the indexes.
    for (const char* i : {"jkpovs on sklkarta", "cislokarty on sklkarta", "jkpovc on cenik", "cislpoloz on vse"})
        db->exec(QString("drop index ") + i);
    // The same object runs twice; createdIndexes reports only what the latest run made, so it is
    // empty the second time.
    auto m = maintenance();
    m.udrzba();
    EXPECT_TRUE(m.createdIndexes().contains("jkpovs"));
    // Exactly one index by that name: it was created once, not duplicated.
    EXPECT_EQ(db->scalar("select count(*) from information_schema.statistics where table_schema = database() and "
                         "index_name = 'jkpovs'"),
              "1");
    m.udrzba();
    EXPECT_TRUE(m.createdIndexes().isEmpty());
}

// Each missing index is repaired on its own: a database that has jkpovs but lacks cislpoloz, which
// the balance statement names, is checked, not failed at every start.
TEST_F(MaintenanceTest, EachMissingIndexIsRepairedOnItsOwn) {
    // Each case drops indexes from the state the previous case repaired, so each run must create
    // exactly the dropped ones, in the listed order.
    const struct {
        QStringList dropped;
        QStringList created;
    } cases[] = {
        {{"cislpoloz on vse"}, {"cislpoloz"}},
        {{"jkpovc on cenik", "cislpoloz on vse"}, {"jkpovc", "cislpoloz"}},
        {{"cislokarty on sklkarta", "typcislodatum on vse"}, {"cislokarty", "typcislodatum"}},
    };
    // The card is wrong (7 against 5), so each run must also finish the balance check; the card is
    // reset to 7 after each case.
    addCard(*db, "10000101", 15.5, 7);
    move("10000101", "P", 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped.join(", ").toStdString());
        for (const QString& index : c.dropped) db->exec("drop index " + index);
        // Messages from the previous case are cleared.
        prompter().clear();
        auto m = maintenance();
        EXPECT_NO_THROW(m.udrzba());
        EXPECT_EQ(m.createdIndexes(), c.created);
        EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 5);
        db->exec("update sklkarta set mnoz = 7");
    }
}

// Two checks started together on a database without the indexes: the second waits for the
// maintenance claim and finds them made. A third connection reading the cards holds the first
// one's index creation until the second has been refused the claim, so that they surely overlap.
TEST_F(MaintenanceTest, TwoChecksAtOnceCreateEachIndexOnce) {
    // Five indexes are dropped, so both runs start needing all of them.
    for (const char* i : {"jkpovs on sklkarta", "cislokarty on sklkarta", "jkpovc on cenik", "cislpoloz on vse",
                          "typcislodatum on vse"})
        db->exec(QString("drop index ") + i);
    // An open transaction that has read sklkarta holds a metadata lock on it, so creating an index
    // there waits until the commit below.
    db::Connection reader;
    reader.open(db->params());
    reader.exec("start transaction");
    reader.query("select count(*) from sklkarta");

    struct Station {
        StartedSession session;
        RecordedDisplay display;
        QStringList created;
        QString failure;
        bool ran = false;
    };
    // Two sessions act as two workstations, each with its own connection, display and results.
    Station a{StartedSession(*db, "UDRZBA-1")}, b{StartedSession(*db, "UDRZBA-2")};
    // Each asking for the claim: the holder asks once, so a third question is the other one's
    // asking again while the first holds it.
    std::atomic<int> claimAsked{0};
    for (Station* st : {&a, &b})
        st->session.s().conn().trace().observer = [&claimAsked](const QString& statement) {
            if (statement.startsWith("select token") && statement.contains("from zamky where nazev = \"udrzba\""))
                ++claimAsked;
        };
    // Exceptions are caught into failure, because one escaping a thread would end the process;
    // here it becomes a failed expectation instead.
    auto check = [](Station& st) {
        try {
            service::DataMaintenance m(st.session.s(), st.session.prompter, st.display);
            m.udrzba(&st.ran);
            st.created = m.createdIndexes();
        } catch (const std::exception& e) {
            st.failure = QString::fromUtf8(e.what());
        }
    };
    std::thread ta([&] { check(a); });
    std::thread tb([&] { check(b); });
    // Both wait: one for the table (its index), the other for the maintenance claim.
    bool overlapping = false;
    // Polls for up to ten seconds (200 × 50 ms) until a third claim query has been seen and
    // exactly one session waits for the table's metadata lock.
    for (int i = 0; i < 200 && !overlapping; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        overlapping = claimAsked >= 3 &&
                      db->scalar("select count(*) from information_schema.processlist where db = database() and "
                                 "state = 'Waiting for table metadata lock'") == "1";
    }
    // Committing releases the reader's lock, so the held index creation goes on and the waiting
    // check can later take the claim.
    reader.exec("commit");
    ta.join();
    tb.join();
    // The observers capture claimAsked by reference, and the sessions outlive it, so the observers
    // are removed first.
    for (Station* st : {&a, &b}) st->session.s().conn().trace().observer = nullptr;
    EXPECT_TRUE(overlapping) << "the checks did not overlap";
    EXPECT_EQ(a.failure, "");
    EXPECT_EQ(b.failure, "");
    EXPECT_TRUE(a.ran && b.ran);
    // Together the two runs made each of the five indexes once, and one run made all of them.
    QStringList created = a.created + b.created;
    created.sort();
    EXPECT_EQ(created, QStringList({"cislokarty", "cislpoloz", "jkpovc", "jkpovs", "typcislodatum"}));
    EXPECT_TRUE(a.created.isEmpty() || b.created.isEmpty()) << "one check made them all";
}

TEST_F(MaintenanceTest, ReceiptSavedByAnotherWorkstationDuringTheCheckIsCounted) {
    addArticle(*db, "100001", "Mouka hladká");
    addCard(*db, "10000101", 15.5, 7);   // wrong: the movements give 5
    move("10000101", "P", 5);
    StartedSession other(*db, "SKLAD-2");
    bool saved = false;
    std::thread saver;
    auto m = maintenance();
    // afterSums runs once the check has read the sums; it starts the other workstation's receipt
    // in a thread and gives it 700 ms. The final balance of 8 (5 plus the 3 received meanwhile)
    // shows the check does not overwrite the card with the 5 it had read.
    m.afterSums = [&] {
        // The other workstation saves 3 more while the check holds the sums it read.
        saver = std::thread([&] {
            stock::ReceiptDocument doc(other.s());
            doc.FormShow();
            fillHeader(doc);
            receiveLine(other.s(), doc, "10000101", 3);
            saved = doc.save();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    };
    m.udrzba();
    // saver must be joined before it is destroyed; joining after udrzba lets the receipt finish
    // whether or not it waited for the check.
    saver.join();
    EXPECT_TRUE(saved) << other.prompter.texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 8);
    EXPECT_DOUBLE_EQ(db->scalar("select sum(mnozstvi) from vse where cislpoloz = '10000101'").toDouble(), 8);
}

// Another program's maintenance, on whichever server of a cluster, holds the claim row: this one
// says so and changes nothing; a claim left by a program that died goes stale and is taken over.
TEST_F(MaintenanceTest, AnotherRunningMaintenanceIsWaitedForOnlyWhileItLives) {
    addCard(*db, "10000101", 15.5, 7);   // wrong: the movements give 5
    move("10000101", "P", 5);
    // A claim with another token on another node, refreshed a minute ago, counts as live.
    db->exec("insert into zamky (nazev, token, uzel, obnoveno) values (\"udrzba\", \"jiny\", \"uzel-2:3306\", "
             "utc_timestamp() - interval 1 minute)");
    bool ran = true;
    // udrzba returns no lines and reports through ran that it did nothing.
    EXPECT_TRUE(maintenance().udrzba(&ran).isEmpty());
    EXPECT_FALSE(ran);
    EXPECT_EQ(prompter().lastText(), "Údržbu dat právě provádí jiná stanice, zkuste to prosím později.");
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 7);

    // Ten minutes without a refresh makes the claim stale: the next run takes it over, corrects
    // the card to 5 and deletes the claim row when done.
    db->exec("update zamky set obnoveno = utc_timestamp() - interval 10 minute");
    maintenance().udrzba(&ran);
    EXPECT_TRUE(ran);
    EXPECT_DOUBLE_EQ(balance(*db, "10000101"), 5);
    EXPECT_EQ(db->scalar("select count(*) from zamky where nazev = \"udrzba\""), "0") << "given back at the end";
}

// The deletion commands: what each deletes, counts and says.
struct DeletionCase {
    const char* name;
    // run returns the number deleted, or −1 when the answer is zpět.
    std::function<int(service::DataMaintenance&)> run;
    QString confirmation;
    QStringList deleted;    // cards or articles gone
    QString result;
};
void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

class Deletions : public MaintenanceTest, public ::testing::WithParamInterface<DeletionCase> {
protected:
    // Seven cards at 0 except 10000401 at 5; their movement dates and the other workstation's work
    // table decide which of them count as used.
    void SetUp() override {
        MaintenanceTest::SetUp();
        // Cards
        for (const char* k : {"10000101", "10000201", "10000301", "10000401", "10000501", "10000601", "10000701"})
            addCard(*db, k, 10, 0);
        db->exec("update sklkarta set mnoz = 5 where cislokarty = '10000401'");
        move("10000101", "Z", 0, "2020-05-01");                         // empty
        move("10000201", "P", 5, "2021-03-01");                         // received and issued long ago
        move("10000201", "V", 5, "2021-12-31");
        move("10000301", "P", 5, "2022-06-01");                         // received and issued in 2022
        move("10000301", "V", 5, "2022-07-01");
        move("10000401", "P", 5, "2021-03-01");                         // still 5 in store
        move("10000501", "P", 1, "2024-05-01");                         // in use
        move("10000601", "Z", 0, "2020-05-01");                         // empty, but on a receipt being written
        // prac_SKLAD2 plays another workstation's unsaved work table, and its card and article
        // references count as use.
        db->exec("create table prac_SKLAD2 like vse");
        db->exec("insert into prac_SKLAD2 (cislpoloz, jkpov) values ('10000601', '100006')");
        move("10000701", "P", 0, "2020-05-01");                         // a zero receipt line only
        // Articles
        for (const char* a : {"100001", "200001", "200002", "200003", "200004", "200005"}) addArticle(*db, a, "Zboží");
        db->exec("insert into norma (jkpov, text) values ('200001', 'norma')");
        session().conn().exec("insert into pracnorm (jkpov, text) values ('200002', 'rozpracovaná')");
        db->exec("insert into prac_SKLAD2 (cislpoloz, jkpov) values ('', '200003')");
    }
    QStringList remaining(const QString& table, const QString& column) {
        return db->scalar("select group_concat(" + column + " order by " + column + ") from " + table).split(',');
    }
};

TEST_P(Deletions, DeleteWhatNothingUses) {
    const auto& c = GetParam();
    const QStringList cardsBefore = remaining("sklkarta", "cislokarty");
    const QStringList articlesBefore = remaining("cenik", "jkpov");
    prompter().answer("smazat");
    auto m = maintenance();
    const int n = c.run(m);
    EXPECT_EQ(n, c.deleted.size());
    // Exactly two messages: the confirmation with smazat and zpět, then the result.
    ASSERT_EQ(prompter().records().size(), 2u);
    EXPECT_EQ(prompter().records()[0].message.text, c.confirmation);
    EXPECT_EQ(prompter().records()[0].message.icon, ui::Icon::Help);
    EXPECT_EQ(prompter().records()[0].message.buttons, QStringList({"smazat", "zpět"}));
    EXPECT_EQ(prompter().records()[1].message.text, c.result);
    QStringList gone;
    for (const auto& k : cardsBefore)
        if (!remaining("sklkarta", "cislokarty").contains(k)) gone << k;
    for (const auto& a : articlesBefore)
        if (!remaining("cenik", "jkpov").contains(a)) gone << a;
    EXPECT_EQ(gone, c.deleted);
    EXPECT_FALSE(display.stav);
    EXPECT_FALSE(display.busyNow);
    // busy was switched on once and off once.
    EXPECT_EQ(display.busyCalls, 2);

    // Nothing left to delete the second time.
    prompter().clear();
    prompter().answer("smazat");
    EXPECT_EQ(c.run(m), 0);
    // A second run finds nothing and says so with a message starting with Žádné.
    EXPECT_TRUE(prompter().lastText().startsWith("Žádné")) << prompter().lastText().toStdString();
}

TEST_P(Deletions, ZpetChangesNothing) {
    const QStringList cardsBefore = remaining("sklkarta", "cislokarty");
    const QStringList articlesBefore = remaining("cenik", "jkpov");
    prompter().answer("zpět");
    auto m = maintenance();
    EXPECT_EQ(GetParam().run(m), -1);
    EXPECT_EQ(prompter().texts().size(), 1);
    EXPECT_EQ(remaining("sklkarta", "cislokarty"), cardsBefore);
    EXPECT_EQ(remaining("cenik", "jkpov"), articlesBefore);
}

// Empty cards are those with only zero movements and no reference: 10000101 and 10000701, while
// 10000601 is on prac_SKLAD2. Zero cards take a cutoff two years before the given year's start: on
// 29 February 2024 it is 1.1.2022, adding 10000201; on 1 January 2025 it is 1.1.2023, adding
// 10000301 too; 10000401 still holds 5. Among articles, 200001 is in a norm, 200002 in pracnorm,
// 200003 on prac_SKLAD2 and 100001 has cards, which leaves 200004 and 200005.
INSTANTIATE_TEST_SUITE_P(
    Commands, Deletions,
    ::testing::Values(
        DeletionCase{"emptyCards", [](auto& m) { return m.deleteEmptyCards(); },
                     "Opravdu vymazat nepoužité skladové karty?", {"10000101", "10000701"},
                     "Smazáno prázdných karet: 2!"},
        DeletionCase{"zeroCardsOn29February2024", [](auto& m) { return m.deleteOldZeroCards(QDate(2024, 2, 29)); },
                     "Opravdu vymazat nulové skladové karty k 1.1.2022?", {"10000101", "10000201", "10000701"},
                     "Smazáno prázdných karet: 3!"},
        DeletionCase{"zeroCardsOn1January2025", [](auto& m) { return m.deleteOldZeroCards(QDate(2025, 1, 1)); },
                     "Opravdu vymazat nulové skladové karty k 1.1.2023?",
                     {"10000101", "10000201", "10000301", "10000701"}, "Smazáno prázdných karet: 4!"},
        DeletionCase{"unusedArticles", [](auto& m) { return m.deleteUnusedArticles(); },
                     "Opravdu vymazat nepoužité položky ceníku?", {"200004", "200005"},
                     "Smazáno prázdných položek: 2!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceTest, ARefusedDeletionChangesNothingAndReachesTheHandler) {
    for (const char* k : {"10000101", "10000201", "10000301"}) addCard(*db, k, 10, 0);
    // The trigger refuses deleting 10000201 by raising an error partway through the deletion.
    db->exec("create trigger karta_chranena before delete on sklkarta for each row begin if old.cislokarty = "
             "'10000201' then signal sqlstate '45000' set message_text = 'karta je chráněná'; end if; end");
    prompter().answer("smazat");
    auto m = maintenance();
    EXPECT_THROW(m.deleteEmptyCards(), db::Error);
    // The error reaches the caller and every card is still there, so the deletion takes effect as
    // one unit.
    EXPECT_EQ(cards(), 3);
    EXPECT_FALSE(display.stav);
    EXPECT_FALSE(display.busyNow);
    // The server lock is free again: the next command runs.
    db->exec("drop trigger karta_chranena");
    prompter().answer("smazat");
    // The same object runs again after the trigger is dropped and deletes all three empty cards,
    // so the failed run left nothing held.
    EXPECT_EQ(m.deleteEmptyCards(), 3);
}

TEST_F(MaintenanceTest, RecalculatedNormsAreEmptiedForAllCanteens) {
    // Rows for two canteen marks; the command empties prackal whatever the mark.
    db->exec("insert into prackal (oznac) values ('A'), ('B')");
    prompter().answer("zpět");
    EXPECT_FALSE(maintenance().deleteRecalculatedNorms());
    EXPECT_EQ(db->scalar("select count(*) from prackal"), "2");
    prompter().answer("smazat");
    EXPECT_TRUE(maintenance().deleteRecalculatedNorms());
    EXPECT_EQ(db->scalar("select count(*) from prackal"), "0");
    // Both calls ask the same question; the first answer, zpět, kept the rows.
    EXPECT_EQ(prompter().texts(), QStringList({"Opravdu vymazat zásobník přepočtených norem?",
                                              "Opravdu vymazat zásobník přepočtených norem?"}));
    // The session's table5 is open again after the command.
    EXPECT_TRUE(session().dm.table5.isOpen());
}

TEST_F(MaintenanceTest, InstalledProgramWritesTheReportIntoTheUsersFolder) {
    // The program as the package installs it: its folder belongs to the system.
    QTemporaryDir root;
    QDir().mkpath(root.filePath("usr/bin"));
    QDir().mkpath(root.filePath("usr/share/talirka"));
    // Inputs as an installed package would give them: the program in usr/bin and user data under
    // home; resolve turns them into the environment.
    core::Environment::Inputs in;
    in.executableDir = root.filePath("usr/bin");
    in.systemConfigDir = root.filePath("etc/talirka");
    in.stateHome = root.filePath("home/.local/state");
    in.dataHome = root.filePath("home/.local/share");
    session().env = core::Environment::resolve(in);

    addCard(*db, "10000101", 15.5, 4);   // nothing received: the check sets it to 0
    const QStringList lines = maintenance().udrzba();
    ASSERT_EQ(lines.size(), 1);
    // The report goes under the data home's talirka folder, because the program folder belongs to
    // the system.
    const QString report = root.filePath("home/.local/share/talirka/kontrolastavu.txt");
    EXPECT_EQ(display.opened, QStringList{report});
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), lines.first() + '\n');
    // Nothing was written beside the executable.
    EXPECT_TRUE(QDir(root.filePath("usr/bin")).isEmpty());
    EXPECT_TRUE(prompter().texts().isEmpty());
}
