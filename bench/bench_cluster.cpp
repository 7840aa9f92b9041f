// The program on a three-node Galera cluster beside a single server: the 200-line receipt save
// (every commit waits for the other nodes), and the saves per second of three workstations, on
// one server, on one node and on three nodes. scripts/bench starts the cluster for this program
// (TALIRKA_CLUSTER_PORTS, and the cluster's own passwords).
#include "benchsupport.h"

#include "db/sqltext.h"
#include "stock/receiptdocument.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>

namespace {

constexpr int kLines = 200;
constexpr int kArticles = 200;
constexpr int kSmallLines = 5;

void buildData(bench::TestDatabase& db) {
    auto& c = db.admin();
    bench::bulkInsert(c, "cenik", {"jkpov", "nazev", "mj"}, kArticles, [](int i) {
        return QStringList{sql::q(QString::number(100001 + i)), sql::q(QString("Zboží %1").arg(i)), sql::q("kg")};
    });
    bench::bulkInsert(c, "sklkarta", {"cislokarty", "jkpov", "nazev", "jedn", "stredisko", "mcena", "mnoz"}, kArticles,
                      [](int i) {
                          const QString a = QString::number(100001 + i);
                          return QStringList{sql::q(a + "01"), sql::q(a), sql::q(QString("Zboží %1").arg(i)),
                                             sql::q("kg"),     sql::q("1"), sql::num(10 + i % 37 * 0.25),
                                             sql::num(50)};
                      });
    bench::buildHistory(c, 20000, kArticles);
}

// The lines as the browser's take-over and the typed quantities leave them in the buffer.
void fillBuffer(app::Session& s, int lines, int first) {
    auto& c = s.conn();
    c.exec("delete from " + s.dm.pracTabulka);
    bench::bulkInsert(c, s.dm.pracTabulka, {"jkpov", "cislpoloz", "text", "mj", "nakupcena", "mnozstvi"}, lines,
                      [first](int i) {
                          const QString a = QString::number(100001 + (first + i) % kArticles);
                          return QStringList{sql::q(a), sql::q(a + "01"), sql::q("Zboží"), sql::q("kg"),
                                             sql::num(10 + i % 37 * 0.25), sql::num(1 + i % 5)};
                      });
    s.dm.table3.refresh();
}

struct Workstation {
    testing_support::StartedSession st;
    stock::ReceiptDocument doc;
    Workstation(bench::TestDatabase& db, const QString& name, const db::ConnectionParams& params)
        : st(db, name, false), doc(st.s()) {
        app::DataModuleStartup(st.s()).run(params);
        doc.FormShow();
        doc.header().DODAVATEL = "Pekárna Novák";
        doc.header().PROVOZOVNA = "1";
    }
};

// The median time of a new 200-line receipt's save.
bench::Figures receiptSave(bench::TestDatabase& db, const db::ConnectionParams& params, int runs) {
    Workstation w(db, "BENCH", params);
    return bench::measure(
        runs, [&] { w.doc.save(); },
        [&] {
            w.doc.header().DODAVATEL = "Pekárna Novák";
            fillBuffer(w.st.s(), kLines, 0);
        });
}

// Saves per second of three workstations saving small receipts at once, each on the server of
// paramsOf(i), for about `seconds`.
double savesPerSecond(bench::TestDatabase& db, const std::function<db::ConnectionParams(int)>& paramsOf,
                      double seconds) {
    std::vector<std::unique_ptr<Workstation>> ws;
    for (int i = 0; i < 3; ++i) ws.push_back(std::make_unique<Workstation>(db, QString("KUCHYN-%1").arg(i + 1), paramsOf(i)));
    std::atomic<int> saves{0}, ready{0};
    QElapsedTimer clock;
    auto work = [&](int i) {
        auto& w = *ws[size_t(i)];
        ++ready;
        while (ready < 3) std::this_thread::yield();
        for (int n = 0; clock.elapsed() < seconds * 1000; ++n) {
            w.doc.header().DODAVATEL = "Pekárna Novák";
            fillBuffer(w.st.s(), kSmallLines, i * 50 + n % 40);
            if (w.doc.save()) ++saves;
        }
    };
    clock.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) threads.emplace_back(work, i);
    for (auto& t : threads) t.join();
    return saves * 1000.0 / double(clock.elapsed());
}

void report(const QString& name, double program, double floor) {
    bench::Comparison c;
    c.name = name;
    c.program.median = program;
    c.floor.median = floor;
    c.ratio = floor > 0 ? program / floor : 0;
    bench::print(c);
}

// The environment of the cluster's first node for the fixture (TestDatabase reads it on every use).
void useCluster() {
    const QStringList ports = qEnvironmentVariable("TALIRKA_CLUSTER_PORTS").split(',');
    qunsetenv("TALIRKA_TEST_SOCKET");
    qputenv("TALIRKA_TEST_HOST", "127.0.0.1");
    qputenv("TALIRKA_TEST_PORT", ports.value(0).toUtf8());
    qputenv("TALIRKA_TEST_PASSWORD", qgetenv("TALIRKA_CLUSTER_TEST_PASSWORD"));
    qputenv("TALIRKA_TEST_FIXTURE_PASSWORD", qgetenv("TALIRKA_CLUSTER_FIXTURE_PASSWORD"));
}

} // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv, [](int runs) {
        if (testing_support::clusterPorts().size() < 3)
            throw std::runtime_error("no cluster: run through scripts/bench, which starts one for this program");
        const double seconds = 8;
        bench::Figures single, clustered;
        double oneServer = 0, oneNode = 0, threeNodes = 0;
        {
            bench::TestDatabase db;
            buildData(db);
            single = receiptSave(db, db.params(), runs);
            oneServer = savesPerSecond(db, [&](int) { return db.params(); }, seconds);
        }
        useCluster();
        {
            bench::TestDatabase db;
            buildData(db);
            clustered = receiptSave(db, db.paramsOnNode(0), runs);
            oneNode = savesPerSecond(db, [&](int) { return db.paramsOnNode(0); }, seconds);
            threeNodes = savesPerSecond(db, [&](int i) { return db.paramsOnNode(i); }, seconds);
        }
        bench::print("receipt of 200 lines saved, single server", single);
        bench::print("receipt of 200 lines saved, cluster of three nodes", clustered);
        bench::note(QString("saves per second of three workstations (receipts of %1 lines): single server %2, "
                            "all on one node %3, one on each node %4")
                        .arg(kSmallLines)
                        .arg(oneServer, 0, 'f', 1)
                        .arg(oneNode, 0, 'f', 1)
                        .arg(threeNodes, 0, 'f', 1));
        // "program" is the cluster, "floor" the single server (milliseconds, or seconds per save).
        report("200-line receipt: cluster / single server", clustered.median, single.median);
        report("three workstations, three nodes / one server (s per save)", 1000 / threeNodes, 1000 / oneServer);
        report("three workstations, three nodes / one node (s per save)", 1000 / threeNodes, 1000 / oneNode);
    }, 7);
}
