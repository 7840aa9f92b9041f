// Workstations on the three nodes of a Galera cluster that scripts/test starts for the tests
// labelled "cluster" (scripts/galera-local): numbers, balances and documents stay right when the
// workstations save on different nodes at once, and when a node dies in the middle.
#include "stock/stockfixture.h"

#include "cards/cardopening.h"
#include "db/counterrow.h"
#include "db/claim.h"
#include "db/serverlist.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

using namespace testing_support;
using namespace stock_test;

namespace {

constexpr int kNodes = 3;

// scripts/galera-local on the test's cluster; node counted from 0.
int galera(const QString& command, int node) {
    return QProcess::execute(qEnvironmentVariable("TALIRKA_CLUSTER_SCRIPT"),
                             {command, qEnvironmentVariable("TALIRKA_CLUSTER_DIR"), QString::number(node + 1)});
}

QString address(int node) { return QString("127.0.0.1:%1").arg(clusterPorts()[node % kNodes]); }

// "[LogOn] IP" of a workstation whose own node is `first`: that one, then the others.
db::ConnectionParams listParams(TestDatabase& db, int first) {
    auto p = db.paramsOnNode(first);
    QStringList list;
    for (int k = 0; k < kNodes; ++k) list << address(first + k);
    p.host = list.join(", ");
    p.connectTimeout = 3;
    p.readTimeout = p.writeTimeout = 30;
    return p;
}

// The sum of a cluster status counter over the nodes that answer.
long long statusSum(TestDatabase& db, const QString& name) {
    long long sum = 0;
    for (int i = 0; i < kNodes; ++i) {
        try {
            db::Connection c;
            auto p = db.paramsOnNode(i);
            p.connectTimeout = 2;
            c.open(p);
            sum += c.query("show global status like '" + name + "'").textAt(0, 1).toLongLong();
        } catch (const db::Error&) {
        }
    }
    return sum;
}

// The tables hold the same rows on every node.
void expectIdenticalNodes(TestDatabase& db, const QStringList& tables) {
    QStringList first;
    for (int i = 0; i < kNodes; ++i) {
        db::Connection c;
        c.open(db.paramsOnNode(i));
        // Everything the cluster committed is applied here before the sums.
        c.exec("set session wsrep_sync_wait = 1");
        c.query("select count(*) from vse");
        QStringList sums;
        for (const QString& t : tables) sums << t + " " + c.query("checksum table " + t).textAt(0, 1);
        if (i == 0) first = sums;
        else EXPECT_EQ(sums, first) << "node " << i + 1;
    }
}

struct Saved {
    QString token; // the supplier's number (receipts) or the description (issues): one per document
    QString typ;
    int lines;
};

struct Station {
    OverwritingPrompter prompter;
    TestWorkstation ws;
    std::unique_ptr<app::Session> session;
    std::vector<Saved> saved;
    std::vector<Saved> refused;
    QStringList errors;         // what reached the user outside a save
    qint64 firstSaveAfterKillMs = -1;
};

const QStringList kCards = {"10000101", "10000201", "10000301", "10000401", "10000501", "10000601"};

void addStock(TestDatabase& db) {
    for (int i = 0; i < kCards.size(); ++i) {
        addArticle(db, kCards[i].left(6), QString("Zboží %1").arg(i + 1));
        addCard(db, kCards[i], 10 + i, 0, QString("Zboží %1").arg(i + 1));
    }
}

// One receipt or issue with 1-4 lines; opens a card of a new price now and then (receipts).
bool saveOne(Station& st, std::mt19937& rng, int s, int n, stock::ReceiptDocument& receipt,
             stock::IssueDocument& issue) {
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto& session = *st.session;
    const int lines = uniform(1, 4);
    if (uniform(0, 2) == 0) {
        const QString token = QString("V%1-%2").arg(s).arg(n);
        issue.NovejDoklad();
        issue.NOVECISLO();
        issue.header().PROVOZOVNA = "1";
        issue.header().POPIS = token;
        for (int l = 0; l < lines; ++l) issueLine(session, issue, kCards[uniform(0, kCards.size() - 1)], uniform(1, 3000) / 1000.0);
        const bool ok = issue.save();
        (ok ? st.saved : st.refused).push_back({token, "V", lines});
        return ok;
    }
    const QString token = QString("P%1-%2").arg(s).arg(n);
    receipt.NovejDoklad();
    receipt.NOVECISLO();
    fillHeader(receipt, "Dodavatel " + QString::number(s));
    receipt.header().CISLDOKL = token;
    receipt.vpc = uniform(0, 4) == 0;
    for (int l = 0; l < lines; ++l) {
        receiveLine(session, receipt, kCards[uniform(0, kCards.size() - 1)], uniform(1, 9000) / 1000.0);
        // A total of its own: a price no card has, so a new card of the article is opened.
        if (receipt.vpc) typeInto(session, receipt, session.dm.table3.recNo(), "CELKEM", uniform(100, 20000) / 100.0);
    }
    const bool ok = receipt.save();
    (ok ? st.saved : st.refused).push_back({token, "P", lines});
    return ok;
}

// Every document said to be saved is there once with all its lines; one not saved is there whole
// or not at all; no number is held by two documents; every card holds its movements.
void expectTheStoreAddsUp(TestDatabase& db, Station* stations, int count) {
    auto tokenColumn = [](const QString& typ) { return typ == "P" ? QString("cisldokl") : QString("popis"); };
    for (int s = 0; s < count; ++s) {
        for (const auto& d : stations[s].saved) {
            SCOPED_TRACE(d.token.toStdString());
            const QString where = " from vse where typ = " + sql::q(d.typ) + " and " + tokenColumn(d.typ) + " = " + sql::q(d.token);
            EXPECT_EQ(db.scalar("select count(distinct cislo)" + where), "1");
            EXPECT_EQ(db.scalar("select count(*)" + where), QString::number(d.lines));
        }
        for (const auto& d : stations[s].refused) {
            SCOPED_TRACE("refused " + d.token.toStdString());
            const QString n = db.scalar("select count(*) from vse where typ = " + sql::q(d.typ) + " and " +
                                        tokenColumn(d.typ) + " = " + sql::q(d.token));
            EXPECT_TRUE(n == "0" || n == QString::number(d.lines)) << n.toStdString();
        }
    }
    // A number held by two documents, with what each of them is.
    const auto twice = db.admin().query(
        "select concat(typ, ' ', cislo, ': ', group_concat(distinct concat(cisldokl, popis, ' (', id, ')') order by id "
        "separator ', ')) as doklady from vse where typ in (\"P\", \"V\") group by cislo, typ "
        "having count(distinct concat(cisldokl, '|', popis)) > 1");
    QStringList numbersTwice;
    for (int r = 0; r < twice.rowCount(); ++r) numbersTwice << twice.text(r, "doklady");
    EXPECT_EQ(numbersTwice, QStringList());
    EXPECT_EQ(db.scalar("select count(*) from (select cislokarty from sklkarta group by cislokarty having count(*) > 1) d"),
              "0");
    const auto cards = db.admin().query(
        "select k.cislokarty, k.mnoz, ifnull((select sum(case typ when \"P\" then mnozstvi when \"V\" then -mnozstvi "
        "else 0 end) from vse where cislpoloz = k.cislokarty), 0) as pohyby from sklkarta k");
    for (int r = 0; r < cards.rowCount(); ++r) {
        SCOPED_TRACE(cards.text(r, "cislokarty").toStdString());
        EXPECT_NEAR(cards.value(r, "mnoz").toDouble(), cards.value(r, "pohyby").toDouble(), 1e-6);
    }
}

int rounds(int otherwise) {
    return qEnvironmentVariableIsSet("TALIRKA_STRESS_ROUNDS") ? qEnvironmentVariableIntValue("TALIRKA_STRESS_ROUNDS")
                                                               : otherwise;
}

// One workstation per node, each starting on its own node with the others after it in its list.
void startStations(TestDatabase& db, Station* stations, const QString& prefix) {
    for (int s = 0; s < kNodes; ++s) {
        stations[s].session =
            std::make_unique<app::Session>(stations[s].ws.env(prefix + QString::number(s + 1)), stations[s].prompter);
        app::DataModuleStartup(*stations[s].session).run(listParams(db, s));
    }
}

// The stations work on threads of their own from one moment: a round is asked for as long as it
// answers true, and its save() stores one more document of that station. `meanwhile` runs on the
// calling thread.
using Round = std::function<bool(int s, int n, const std::function<bool()>& save)>;
void runStations(Station* stations, int seed, const Round& round, const std::function<void()>& meanwhile = {}) {
    std::atomic<int> ready{0};
    auto work = [&](int s) {
        Station& st = stations[s];
        std::mt19937 rng(seed + s);
        stock::ReceiptDocument receipt(*st.session);
        stock::IssueDocument issue(*st.session);
        receipt.FormShow();
        issue.FormShow();
        ++ready;
        while (ready < kNodes) std::this_thread::yield();
        for (int n = 0; round(s, n, [&] { return saveOne(st, rng, s, n, receipt, issue); }); ++n) {
        }
    };
    std::vector<std::thread> threads;
    for (int s = 0; s < kNodes; ++s) threads.emplace_back(work, s);
    if (meanwhile) meanwhile();
    for (auto& t : threads) t.join();
}

} // namespace

// Three workstations, one on each node, saving receipts (some opening cards) and issues of the
// same cards at the same moments: the nodes refuse each other's commits of one number, the saves
// run again, and the store adds up on every node.
TEST(Cluster, WorkstationsOnThreeNodesTakeEveryNumberOnce) {
    ASSERT_EQ(clusterPorts().size(), kNodes) << "run through scripts/test, which starts the cluster";
    TestDatabase db;
    addStock(db);
    Station stations[kNodes];
    startStations(db, stations, "KUCHYN-");
    for (int s = 0; s < kNodes; ++s) ASSERT_EQ(stations[s].session->dm.servers->current(), address(s));
    const long long conflictsBefore =
        statusSum(db, "wsrep_local_cert_failures") + statusSum(db, "wsrep_local_bf_aborts");
    const long long runAgainBefore = db::conflictsRunAgain();
    runStations(stations, 77, [](int, int n, const std::function<bool()>& save) {
        if (n >= rounds(40)) return false;
        save();
        return true;
    });
    const long long conflicts =
        statusSum(db, "wsrep_local_cert_failures") + statusSum(db, "wsrep_local_bf_aborts") - conflictsBefore;

    int saved = 0;
    for (auto& st : stations) {
        saved += int(st.saved.size());
        EXPECT_EQ(st.refused.size(), 0u);
        for (const QString& text : st.prompter.texts())
            EXPECT_FALSE(text.startsWith("Doklad se nepodařilo uložit") || text.startsWith("Doklad nelze uložit"))
                << text.toStdString();
    }
    const long long runAgain = db::conflictsRunAgain() - runAgainBefore;
    std::cout << "[ figures ] saves: " << saved << ", conflicts the nodes reported: " << conflicts
              << ", transactions run again: " << runAgain << std::endl;
    // The workstations met on the counter rows: the test showed what it is for.
    EXPECT_GT(runAgain, 0);
    expectTheStoreAddsUp(db, stations, kNodes);
    expectIdenticalNodes(db, {"vse", "sklkarta", "cisla"});
}

// The same three workstations while the second node is killed (SIGKILL) and started again: its
// workstation goes on with the next node of its list, and nothing is lost or stored twice.
TEST(Cluster, ANodeKilledInTheMiddleLosesNothing) {
    ASSERT_EQ(clusterPorts().size(), kNodes) << "run through scripts/test, which starts the cluster";
    TestDatabase db;
    addStock(db);
    Station stations[kNodes];
    QStringList changed[kNodes];
    startStations(db, stations, "SKLAD-");
    for (int s = 0; s < kNodes; ++s)
        stations[s].session->serverChanged = [&changed, s](const QString& server) { changed[s] << server; };
    constexpr int victim = 1;
    std::atomic<int> savesDone{0};
    std::atomic<bool> restarted{false};
    const long long runAgainBefore = db::conflictsRunAgain();
    QElapsedTimer clock;
    std::atomic<qint64> killedAt{-1};
    int killed = -1, startedAgain = -1;
    clock.start();
    runStations(
        stations, 500,
        [&](int s, int n, const std::function<bool()>& save) {
            // Until every workstation has done its rounds and the node is back in the cluster.
            if ((n >= rounds(30) && restarted) || n > 400) return false;
            Station& st = stations[s];
            try {
                const qint64 started = clock.elapsed();
                const bool ok = save();
                ++savesDone;
                if (ok && killedAt >= 0 && started >= killedAt && st.firstSaveAfterKillMs < 0)
                    st.firstSaveAfterKillMs = clock.elapsed() - killedAt;
            } catch (const db::Error& e) {
                // A statement outside the save met the dead node: the user is told, and goes on.
                st.errors << QString::number(e.number()) + ": " + e.text();
            } catch (const std::exception& e) {
                st.errors << QString::fromUtf8(e.what());
            }
            return true;
        },
        [&] {
            while (savesDone < 15) QThread::msleep(20);
            killedAt = clock.elapsed();
            killed = galera("kill-node", victim);
            // Down for a while, as a server that dies is, while the others go on.
            QThread::msleep(3000);
            startedAgain = galera("start-node", victim);
            restarted = true;
        });
    ASSERT_EQ(killed, 0);
    ASSERT_EQ(startedAgain, 0);

    int saved = 0;
    for (int s = 0; s < kNodes; ++s) {
        saved += int(stations[s].saved.size());
        SCOPED_TRACE(s);
        EXPECT_LE(stations[s].errors.size(), 2) << stations[s].errors.join("\n").toStdString();
    }
    // The workstation of the killed node went on with the next one and said so. (The node that
    // comes back may make the others wait for a new majority for a moment: a workstation then
    // reconnects once more, and is told again.)
    ASSERT_FALSE(changed[victim].isEmpty());
    EXPECT_EQ(changed[victim].first(), address(victim + 1));
    EXPECT_NE(stations[victim].session->dm.servers->current(), address(victim));
    EXPECT_GE(stations[victim].firstSaveAfterKillMs, 0);
    std::cout << "[ figures ] saves: " << saved << ", transactions run again after a conflict: "
              << db::conflictsRunAgain() - runAgainBefore << ", failover seen by the workstation of the killed node: "
              << stations[victim].firstSaveAfterKillMs << " ms until its next document stood" << std::endl;
    expectTheStoreAddsUp(db, stations, kNodes);
    expectIdenticalNodes(db, {"vse", "sklkarta", "cisla"});
}

// A node that is up but not synced (a donor, or one cut off from the others) is never written to:
// the workstation starts on the next one of its list.
TEST(Cluster, ADesyncedNodeIsSkipped) {
    ASSERT_EQ(clusterPorts().size(), kNodes) << "run through scripts/test, which starts the cluster";
    TestDatabase db;
    // The fixture's account (on the first node) may change the server; the program's may not.
    db::Connection& first = db.admin();
    first.exec("set global wsrep_desync = ON");
    for (int i = 0; i < 50 && db::ServerList::nodeState(first) == "Synced"; ++i) QThread::msleep(100);
    ASSERT_NE(db::ServerList::nodeState(first), "Synced");
    StartedSession st(db, "KUCHYN", false);
    std::optional<QString> failure;
    try {
        app::DataModuleStartup(st.s()).run(listParams(db, 0));
    } catch (const db::Error& e) {
        failure = e.text();
    }
    first.exec("set global wsrep_desync = OFF");
    ASSERT_FALSE(failure) << failure->toStdString();
    EXPECT_EQ(st.s().dm.servers->current(), address(1));
    EXPECT_EQ(db.scalar("select uzel like concat('%:', " + QString::number(clusterPorts()[1]) +
                        ") from zamky where nazev = \"prac.prac_kuchyn\""),
              "1");
}

// For a moment no node is synced (a node joining or leaving makes the others wait for a new
// majority): a workstation waits for one instead of refusing to start, and only after the wait
// names every node and its state.
TEST(Cluster, AWorkstationWaitsForASyncedNode) {
    ASSERT_EQ(clusterPorts().size(), kNodes) << "run through scripts/test, which starts the cluster";
    TestDatabase db;
    db::Connection admins[kNodes];
    for (int i = 0; i < kNodes; ++i) {
        auto p = db.admin().params();
        p.socket.clear();
        p.host = "127.0.0.1";
        p.port = clusterPorts()[i];
        admins[i].open(p);
    }
    const auto desync = [&](int i, bool on) { admins[i].exec(QString("set global wsrep_desync = ") + (on ? "ON" : "OFF")); };
    struct Resync {
        std::function<void()> all;
        ~Resync() {
            try {
                all();
            } catch (const db::Error&) {
            }
        }
    } resync{[&] {
        for (int i = 0; i < kNodes; ++i) desync(i, false);
    }};
    for (int i = 0; i < kNodes; ++i) desync(i, true);
    for (int i = 0; i < kNodes; ++i) {
        for (int k = 0; k < 50 && db::ServerList::nodeState(admins[i]) == "Synced"; ++k) QThread::msleep(100);
        ASSERT_NE(db::ServerList::nodeState(admins[i]), "Synced");
    }

    db::ServerList servers(listParams(db, 0));
    servers.settleWaitMs = 1000;
    db::Connection c;
    QElapsedTimer t;
    t.start();
    try {
        servers.open(c);
        ADD_FAILURE() << "opened a node that is not synced";
    } catch (const db::Error& e) {
        EXPECT_GE(t.elapsed(), 1000);
        const QStringList lines = e.text().split('\n');
        ASSERT_EQ(lines.size(), kNodes + 1) << e.text().toStdString();
        EXPECT_EQ(lines[0], "K žádnému serveru se nelze připojit:");
        for (int i = 0; i < kNodes; ++i)
            EXPECT_EQ(lines[i + 1], address(i) + " – uzel clusteru není synchronizován (Donor/Desynced)");
    }

    // The second node is back after a second and a half: the workstation starts on it.
    std::thread back([&] {
        QThread::msleep(1500);
        desync(1, false);
    });
    StartedSession st(db, "KUCHYN", false);
    std::optional<QString> failure;
    t.restart();
    try {
        app::DataModuleStartup(st.s()).run(listParams(db, 0));
    } catch (const db::Error& e) {
        failure = e.text();
    }
    back.join();
    ASSERT_FALSE(failure) << failure->toStdString();
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_EQ(st.s().dm.servers->current(), address(1));
}

// The claims are rows every node sees: a second program under the same computer name on another
// node is refused the buffer table, and a maintenance on one node keeps off a second on another.
TEST(Cluster, ClaimsHoldAcrossNodes) {
    ASSERT_EQ(clusterPorts().size(), kNodes) << "run through scripts/test, which starts the cluster";
    TestDatabase db;
    StartedSession first(db, "KUCHYN", false);
    app::DataModuleStartup(first.s()).run(listParams(db, 0));
    StartedSession second(db, "KUCHYN", false);
    EXPECT_THROW(app::DataModuleStartup(second.s()).run(listParams(db, 1)), app::WorkTableInUse);

    db::Claim maintenance(first.s().conn(), "udrzba");
    ASSERT_TRUE(maintenance.take());
    db::Connection other;
    other.open(db.paramsOnNode(2));
    db::Claim again(other, "udrzba");
    EXPECT_FALSE(again.take());
    maintenance.release();
    EXPECT_TRUE(again.takeWaiting(5)) << "given back on one node, free on the others";
}

// A node cut off from the others (its group communication isolated) answers every statement with
// 1047: the workstation on it saves its receipt on the next node of its list, once, and says so.
TEST(Cluster, AWorkstationOnANodeCutOffSavesOnTheNextOne) {
    ASSERT_EQ(clusterPorts().size(), kNodes) << "run through scripts/test, which starts the cluster";
    TestDatabase db;
    addStock(db);
    constexpr int cut = 2;
    Station st;
    QStringList changed;
    st.session = std::make_unique<app::Session>(st.ws.env("KUCHYN"), st.prompter);
    app::DataModuleStartup(*st.session).run(listParams(db, cut));
    st.session->serverChanged = [&changed](const QString& server) { changed << server; };
    stock::ReceiptDocument receipt(*st.session);
    receipt.FormShow();
    fillHeader(receipt, "Dodavatel");
    receipt.header().CISLDOKL = "ODRIZNUTY";
    receiveLine(*st.session, receipt, kCards[0], 2);
    receiveLine(*st.session, receipt, kCards[1], 3);

    // The fixture's account on that node: it may change the server.
    auto fixtureParams = db.admin().params();
    fixtureParams.socket.clear();
    fixtureParams.host = "127.0.0.1";
    fixtureParams.port = clusterPorts()[cut];
    db::Connection node;
    node.open(fixtureParams);
    auto waitFor = [&](bool synced, int seconds) {
        for (int i = 0; i < seconds * 5; ++i) {
            if ((db::ServerList::nodeState(node) == "Synced") == synced) return true;
            QThread::msleep(200);
        }
        return false;
    };
    node.exec("set global wsrep_provider_options = 'gmcast.isolate=1'");
    const bool wasCut = waitFor(false, 60);
    bool saved = false;
    if (wasCut) saved = receipt.save();
    node.exec("set global wsrep_provider_options = 'gmcast.isolate=0'");
    // Back in the cluster for the tests after this one.
    EXPECT_TRUE(waitFor(true, 120)) << "the node did not join again";
    ASSERT_TRUE(wasCut) << "the node stayed synced";
    EXPECT_TRUE(saved) << st.prompter.texts().join('\n').toStdString();
    EXPECT_EQ(changed, QStringList{address(cut + 1)});
    EXPECT_EQ(db.scalar("select concat(count(distinct cislo), ':', count(*)) from vse where cisldokl = \"ODRIZNUTY\""),
              "1:2");
}
