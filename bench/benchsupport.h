#pragma once

#include "support/testdatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct st_mysql;

namespace app {
class Session;
}
namespace stock {
class DocumentBuffer;
}

// What every benchmark program needs: a fresh database on the server scripts/bench started
// (TALIRKA_TEST_SOCKET, or TALIRKA_TEST_HOST / TALIRKA_TEST_PORT), a clock and a way to print
// figures the same way.
namespace bench {

// A database created from the installation SQL, dropped again when it goes out of scope.
using testing_support::TestDatabase;
using testing_support::TestWorkstation;

struct Figures {
    int runs = 0;
    double median = 0, min = 0, max = 0, mean = 0; // milliseconds
};

// Times `timed` `runs` times; `prepare` runs before each and is not counted.
Figures measure(int runs, const std::function<void()>& timed, const std::function<void()>& prepare = {});
Figures summarize(std::vector<double> ms);

// "{what}: median 12.3 ms (min 11.0, max 15.2, mean 12.8; 9 runs)", and with a target
// "target < 200 ms: met" or "... MISSED".
void print(const QString& what, const Figures& f, double targetMs = 0);
void note(const QString& text);
// A figure that is no time against a floor (a ratio of two operations, memory): a line
// "figure\t{name}\t{value}\t{unit}\t{target}" that scripts/bench --sizes shows per size (target 0: none).
void figure(const QString& name, double value, const QString& unit, double target);

// Inserts `count` generated rows in multi-row statements of `batch` rows; `values(i)` gives the
// SQL literals of row i in the order of `columns` (use sql::q / sql::num).
void bulkInsert(db::Connection& c, const QString& table, const QStringList& columns, int count,
                const std::function<QStringList(int)>& values, int batch = 500);

// The floor an operation cannot beat: the statements the program sent for it, replayed by a bare
// MariaDB client with the program's connection options (host or socket, compression, timeouts),
// every row fetched with mysql_use_result and dropped. A "connect ..." line of the statement trace
// connects again, as the program did.
class Floor {
public:
    // With multiStatements one round trip may carry several ";"-separated statements (a limit).
    explicit Floor(const db::ConnectionParams& params, bool multiStatements = false);
    ~Floor();
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;
    void replay(const std::vector<QByteArray>& statements);
    // Where the next "connect" line connects to (a benchmark that creates a new database).
    void setParams(const db::ConnectionParams& params) { params_ = params; }
    // Bytes the server sent and received on this connection so far (Bytes_sent, Bytes_received).
    std::pair<long long, long long> bytes();
    // >= 0: the last statement of a replay has only that many rows read, as a report's page 1 reads
    // its stream; the rest is cancelled by cancelPending(), after the clock.
    int firstRowsOfLast = -1;
    void cancelPending();

private:
    void connect();
    bool multiStatements_ = false;
    void run(const QByteArray& statement, int rows = -1);
    db::ConnectionParams params_;
    st_mysql* h_ = nullptr;
    struct st_mysql_res* pending_ = nullptr;
};

// One program operation against its floor, run interleaved on the same data: prepare, program,
// prepare, floor, ... `pairs` times. The statements the traced connection sends during each
// program run are what the next floor run replays.
struct Comparison {
    QString name;
    Figures program, floor;
    Figures limit;        // runs = 0 without a limit
    double ratio = 0;
    double target = 0;   // the ratio to stay under, 0 = none
    int statements = 0;  // sent by one program run
};

// Another connection an operation sends statements on, and the floor that replays them there.
struct TracedConnection {
    std::function<db::Connection&()> connection;
    Floor* floor = nullptr;
};

struct Operation {
    QString name;
    std::function<db::Connection&()> traced;   // asked after prepare: start-up makes a new one
    std::function<void()> program;
    std::function<void()> prepare;             // before every run of either kind, not timed
    double target = 0;
    int pairs = 9;
    std::function<void()> prepareFloor;        // before a floor run instead of prepare
    std::function<void()> afterFloor;          // undoes what the replay stored, not timed
    // The least work that shows the same result on screen (the rows shown fetched through an
    // index in one round trip, or the best statement plan found), timed after each floor run.
    std::function<void()> limit;
    // The other connections the operation uses: their statements are replayed too, in the order
    // the program sent them, each on its own floor.
    std::vector<TracedConnection> alsoTraced;
};

Comparison compare(Floor& floor, const Operation& op);
// "{name}: program 12.3 ms, floor 8.1 ms, ratio 1.52 (target <= 1.50: MISSED)", and a line
// "ratio\t{name}\t{program}\t{floor}\t{ratio}\t{target}\t{limit}" that scripts/bench gathers into
// its table (limit "-" when there is none).
void print(const Comparison& c);

// A store at its users' scale: articles, cards (an equal number per article) and movements, receipts
// and issues of 40 lines each, over `years` years ending with 2024, spread over the cards; built by
// the server from a number sequence (not timed). Article i is articleNumber(i), card k is
// cardNumber(k) of article k / (cards / articles).
struct StoreScale {
    int articles = 5000;
    int cards = 20000;
    int movements = 1000000;
    int years = 20;
    int linesPerDocument = 40;
};
void buildStore(db::Connection& c, const StoreScale& scale);
// The store at a percentage of its size (--size 10, 100, 300): articles, cards and movements.
StoreScale scaled(StoreScale scale, int percent);
// --size N, else TALIRKA_BENCH_SIZE, else 100.
int sizeFromArguments(int argc, char** argv);
// A line "size\t{percent}" for scripts/bench --sizes.
void noteSize(int percent);
QString articleNumber(int i);
QString cardNumber(const StoreScale& scale, int k);

// Older documents in vse: receipts and issues of 40 lines each over 2019–2023, their lines spread
// over `articles` articles numbered from 100001 (card = article + "01").
void buildHistory(db::Connection& c, int rows, int articles);

// What a floor replay of a save stored (its copy of the document, the balances it moved) is taken
// back, so that the program's next run meets the same data.
struct FloorUndo {
    db::Connection& c;
    QString maxId;
    void before();
    void after();
};

// The two saves of a document window against their floor: a new document of `lines` lines, as
// fillNew leaves it in the buffer, and that document reopened with one quantity changed. `what`
// names the document ("receipt", "issue"); admin undoes what the floor's replay stored.
void compareDocumentSaves(Floor& floor, app::Session& s, stock::DocumentBuffer& doc, db::Connection& admin,
                          const QString& what, int lines, const std::function<void()>& fillNew, double target,
                          int runs);

// The number of runs: --runs N, else TALIRKA_BENCH_RUNS, else `def`.
int runsFromArguments(int argc, char** argv, int def);

// Sets up Qt (offscreen, Czech locale), runs the body and turns any failure into a message and
// exit status 1, so that scripts/bench sees which program failed.
int main(int argc, char** argv, const std::function<void(int runs)>& body, int defaultRuns = 9);

} // namespace bench
