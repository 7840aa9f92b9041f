/*
 * Timing helpers for the benchmarks: summaries of run times, result lines for people and
 * tab-separated lines for tools, a synthetic store built on the server, and Floor, a bare MySQL
 * client that replays statements. compare() is the core. It installs trace observers on the
 * program's connections, times the program, and keeps the statements it sent, converted to cp1250.
 * It then times their replay through the matching Floor objects, optionally times a hand-written
 * limit, and reports medians and the program/floor ratio. Each Floor may leave its last result
 * half-read (pending_); compare() cancels that after every replay, before the next pair.
 */
#include "core/cp1250.h"
#include "core/environment.h"
#include "benchsupport.h"

#include "db/sqltext.h"
#include "stock/documentbuffer.h"

#include <QDate>

#include <mysql.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <numeric>

namespace bench {

// Sorts a copy and takes the middle value, or the mean of the two middle values for an even count:
// {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives a median of 2.5. An empty list returns runs 0 with
// the other figures left at their defaults.
Figures summarize(std::vector<double> ms) {
    Figures f;
    f.runs = int(ms.size());
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    f.median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    f.min = ms.front();
    f.max = ms.back();
    f.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(n);
    return f;
}

// prepare runs before the timer starts, so its cost is never counted; a runs value of zero or less
// gives an empty summary.
Figures measure(int runs, const std::function<void()>& timed, const std::function<void()>& prepare) {
    std::vector<double> ms;
    ms.reserve(size_t(std::max(runs, 0)));
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        QElapsedTimer t;
        t.start();
        timed();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return summarize(std::move(ms));
}

void note(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    // Flushing after each line lets the output appear at once even when stdout is piped.
    std::fflush(stdout);
}

void print(const QString& what, const Figures& f, double targetMs) {
    QString line = QString("%1: median %2 ms (min %3, max %4, mean %5; %6 runs)")
                       .arg(what)
                       .arg(f.median, 0, 'f', 1)
                       .arg(f.min, 0, 'f', 1)
                       .arg(f.max, 0, 'f', 1)
                       .arg(f.mean, 0, 'f', 1)
                       .arg(f.runs);
    // The target is checked only when positive, and the median must be strictly below it.
    if (targetMs > 0)
        line += QString("; target < %1 ms: %2").arg(targetMs).arg(f.median < targetMs ? "met" : "MISSED");
    note(line);
}

// Values must already be SQL fragments, quoted where needed, because they are joined as they are.
// A statement is sent when the batch fills or at the last row: count 5 with batch 2 sends 2, 2 and
// 1 rows. A count of 0 sends nothing.
void bulkInsert(db::Connection& c, const QString& table, const QStringList& columns, int count,
                const std::function<QStringList(int)>& values, int batch) {
    const QString head = "insert into " + table + " (" + columns.join(", ") + ") values ";
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        rows << '(' + values(i).join(", ") + ')';
        if (rows.size() >= batch || i == count - 1) {
            c.exec(head + rows.join(",\n"));
            rows.clear();
        }
    }
}

// Article i becomes the hundreds block plus 100 and the position within it plus 1, each padded to
// three digits: i = 250 gives "102" and "051", so "102051".
QString articleNumber(int i) {
    return QString("%1%2").arg(100 + i / 100, 3, 10, QChar('0')).arg(i % 100 + 1, 3, 10, QChar('0'));
}

// Cards are spread evenly, perArticle to an article: with 20,000 cards and 5,000 articles
// perArticle is 4, so k = 9 belongs to article 2 ("100003") with suffix 9 % 4 + 1 = 2, giving
// "10000302".
QString cardNumber(const StoreScale& scale, int k) {
    const int perArticle = scale.cards / scale.articles;
    return articleNumber(k / perArticle) + QString("%1").arg(k % perArticle + 1, 2, 10, QChar('0'));
}

void buildStore(db::Connection& c, const StoreScale& scale) {
    // The same numbers as articleNumber() and cardNumber(), computed by the server.
    const QString article = "concat(lpad(100 + %1 div 100, 3, '0'), lpad(%1 mod 100 + 1, 3, '0'))";
    // Integer division, as in cardNumber(), so the server-made card numbers equal the client-made
    // ones.
    const int perArticle = scale.cards / scale.articles;
    const QString cardArticle = "(%1 div " + QString::number(perArticle) + ")";
    auto card = [&](const QString& k) {
        return QString("concat(%1, lpad(%2 mod %3 + 1, 2, '0'))")
            .arg(article.arg(cardArticle.arg(k)), k, QString::number(perArticle));
    };
    // Three times the store is millions of rows a statement: past the read timeout.
    const db::LongWait wait{7200, {}};
    QElapsedTimer clock;
    clock.start();
    // The rows come from the server's seq_0_to_N sequence table, one per article. The name number
    // (seq * 7919) mod articles is scattered, so name order differs from number order.
    c.exec(QString("insert into cenik (jkpov, nazev, mj) select %1, concat('Zboží ', (seq * 7919) mod %2, ' ', seq), 'kg' "
                   "from seq_0_to_%3")
               .arg(article.arg("seq"))
               .arg(scale.articles)
               .arg(scale.articles - 1),
           wait);
    // Cards of one article share the name "Zboží <article index>", and every fifth card starts
    // with a quantity of 0.
    c.exec(QString("insert into sklkarta (cislokarty, jkpov, nazev, jedn, druh, stredisko, mcena, mnoz) "
                   "select %1, %2, concat('Zboží ', seq div %3), 'kg', left(%2, 3), '1', 10 + (seq mod 37) * 0.5, "
                   "if(seq mod 5 = 0, 0, (seq mod 13) * 1.25) from seq_0_to_%4")
               .arg(card("seq"), article.arg(cardArticle.arg("seq")))
               .arg(perArticle)
               .arg(scale.cards - 1),
           wait);
    // A movement's document is seq div linesPerDocument, and documents fill the years in blocks of
    // perYear. Within its year a document's date is spread over 365 days by its position: (doc mod
    // perYear) * 365 div perYear.
    const int documents = scale.movements / scale.linesPerDocument;
    const int perYear = std::max(1, documents / scale.years);
    const QString doc = QString("(seq div %1)").arg(scale.linesPerDocument);
    // The first year is 2025 - years, so three years start in 2022.
    const QString year = QString("(%1 + %2 div %3)").arg(2025 - scale.years).arg(doc).arg(perYear);
    // Even documents are receipts ('P', with a supplier) and odd ones are issues ('V', with a
    // canteen group).
    const QString receipt = QString("(%1 mod 2 = 0)").arg(doc);
    // Multiplying by 7919 scatters consecutive lines over the cards instead of filling one card at
    // a time.
    const QString k = QString("((seq * 7919) mod %1)").arg(scale.cards);
    const QString q = "(1 + (seq mod 17) * 0.25)", p = "(10 + (seq mod 37) * 0.5)";
    // The document number joins a '20' or '21' prefix, the last two digits of the year and (doc
    // mod perYear) div 2 + 1, so a receipt and the next issue share a sequence number. celkem is
    // quantity times price rounded to cents.
    c.exec(QString("insert into vse (cislo, typ, ico, dodavatel, orgjd, cisldokl, provozovna, datum, cislpoloz, jkpov, "
                   "text, mnozstvi, nakupcena, celkem, prevzal, rozuctoval, popis, skupina, mj) "
                   "select concat(if(%1, '20', '21'), lpad(%2 mod 100, 2, '0'), lpad((%3 mod %4) div 2 + 1, 4, '0')), "
                   "if(%1, 'P', 'V'), if(%1, 10000000 + %3 mod 25, ''), if(%1, concat('Dodavatel ', %3 mod 25), ''), "
                   "if(%1, 'Brno', ''), if(%1, 'F-1', ''), '1', "
                   "makedate(%2, 1) + interval ((%3 mod %4) * 365 div %4) day, %5, %6, "
                   "concat('Zboží číslo ', %7 div %8), %9, %10, round(%9 * %10, 2), 'Nováková', 'Svoboda', "
                   "if(%1, '', 'Obědy'), if(%1, 0, 1 + seq mod 7), 'kg' from seq_0_to_%11")
               .arg(receipt, year, doc, QString::number(perYear), card(k), article.arg(QString("(%1 div %2)").arg(k).arg(perArticle)),
                    k, QString::number(perArticle), q)
               .arg(p)
               .arg(scale.movements - 1),
           wait);
    note(QString("store of %1 movements built in %2 s (not timed)").arg(scale.movements).arg(clock.elapsed() / 1000.0, 0, 'f', 1));
}

// Connects at once, so a constructor that returns holds an open session; a failed connection
// throws.
Floor::Floor(const db::ConnectionParams& params, bool multiStatements) : multiStatements_(multiStatements), params_(params) {
    connect();
}

// The pending result is cancelled first, so closing does not wait for the rest of a large result.
Floor::~Floor() {
    cancelPending();
    if (h_) mysql_close(h_);
}

// A new handle on every call; replayed "connect" lines use it to start a fresh session. The cp1250
// character set matches the bytes compare() produces with core::toCp1250. An empty socket means
// TCP to host and port.
void Floor::connect() {
    if (h_) mysql_close(h_);
    h_ = mysql_init(nullptr);
    const unsigned timeout = unsigned(params_.connectTimeout), readTimeout = unsigned(params_.readTimeout),
                   writeTimeout = unsigned(params_.writeTimeout);
    mysql_options(h_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(h_, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_options(h_, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    if (params_.compress) mysql_options(h_, MYSQL_OPT_COMPRESS, nullptr);
    mysql_options(h_, MYSQL_SET_CHARSET_NAME, "cp1250");
    const QByteArray host = params_.host.toUtf8(), user = params_.user.toUtf8(), pass = params_.password.toUtf8(),
                     dbname = params_.database.toUtf8(), sock = params_.socket.toUtf8();
    const bool viaSocket = !params_.socket.isEmpty();
    if (!mysql_real_connect(h_, viaSocket ? nullptr : host.constData(), user.constData(), pass.constData(),
                            dbname.constData(), unsigned(params_.port), viaSocket ? sock.constData() : nullptr,
                            multiStatements_ ? CLIENT_MULTI_STATEMENTS : 0))
        throw std::runtime_error(std::string("floor connection: ") + mysql_error(h_));
}

// With rows >= 0 and a result set, only the first rows rows are fetched unbuffered and the result
// is left in pending_, as a preview reads only its first page. Otherwise every result of the
// statement, including those of further statements, is read to the end and freed.
void Floor::run(const QByteArray& statement, int rows) {
    if (statement.startsWith("connect ")) {
        connect();
        return;
    }
    if (mysql_real_query(h_, statement.constData(), (unsigned long)statement.size()) != 0)
        throw std::runtime_error(std::string("floor statement failed: ") + mysql_error(h_) + "\n  in: " +
                                 statement.left(200).toStdString());
    if (rows >= 0) {
        if (MYSQL_RES* res = mysql_use_result(h_)) {
            for (int i = 0; i < rows && mysql_fetch_row(res); ++i) {
            }
            pending_ = res;
            return;
        }
    }
    for (;;) {
        if (MYSQL_RES* res = mysql_use_result(h_)) {
            while (mysql_fetch_row(res)) {
            }
            mysql_free_result(res);
        }
        if (!mysql_more_results(h_) || mysql_next_result(h_) != 0) break;
    }
}

// Only the last statement keeps firstRowsOfLast; every earlier one is drained, so at most one
// result is pending afterwards.
void Floor::replay(const std::vector<QByteArray>& statements) {
    for (size_t i = 0; i < statements.size(); ++i) run(statements[i], i + 1 == statements.size() ? firstRowsOfLast : -1);
}

// Freeing an unbuffered result reads its remaining rows. A second connection therefore first kills
// the query running on this session's thread, so the server stops sending.
void Floor::cancelPending() {
    if (!pending_) return;
    // As the program lets an unread report go: the server stops sending.
    Floor side(params_);
    const QByteArray kill = "kill query " + QByteArray::number(qulonglong(mysql_thread_id(h_)));
    mysql_real_query(side.h_, kill.constData(), (unsigned long)kill.size());
    mysql_free_result(pending_);
    pending_ = nullptr;
}

// Returns the session's (Bytes_sent, Bytes_received) as counted by the server, or zeros when the
// status query fails.
std::pair<long long, long long> Floor::bytes() {
    std::pair<long long, long long> out{0, 0};
    const char* q = "show session status where Variable_name in ('Bytes_sent', 'Bytes_received')";
    if (mysql_query(h_, q) != 0) return out;
    MYSQL_RES* res = mysql_store_result(h_);
    while (MYSQL_ROW r = mysql_fetch_row(res)) {
        const long long v = QByteArray(r[1]).toLongLong();
        if (QByteArray(r[0]) == "Bytes_sent") out.first = v;
        else out.second = v;
    }
    mysql_free_result(res);
    return out;
}

// Only the last pair's statements are replayed in the next pair's floor step and counted in
// statements, because sent is cleared each pair. Afterwards every floor's pending result is
// cancelled. Any afterFloor step runs, and the limit is timed after a fresh prepare.
Comparison compare(Floor& floor, const Operation& op) {
    std::vector<double> program, floorMs, limitMs;
    // Each statement with the floor that replays it, in the order the program sent them.
    std::vector<std::pair<Floor*, QByteArray>> sent;
    int statements = 0;
    for (int i = 0; i < op.pairs; ++i) {
        if (op.prepare) op.prepare();
        std::vector<std::pair<Floor*, QString>> seen;
        std::vector<db::StatementTrace*> traces;
        auto watch = [&](db::Connection& c, Floor* f) {
            db::StatementTrace& trace = c.trace();
            // The observer holds seen by reference. It is removed after the program, before seen
            // goes out of scope.
            trace.observer = [&seen, f](const QString& s) { seen.emplace_back(f, s); };
            traces.push_back(&trace);
        };
        watch(op.traced(), &floor);
        for (const TracedConnection& t : op.alsoTraced) watch(t.connection(), t.floor);
        QElapsedTimer t;
        t.start();
        op.program();
        program.push_back(double(t.nsecsElapsed()) / 1e6);
        for (db::StatementTrace* trace : traces) trace->observer = nullptr;
        sent.clear();
        for (const auto& [f, s] : seen) sent.emplace_back(f, core::toCp1250(s));
        statements = int(sent.size());

        // prepareFloor replaces prepare when given, so the floor can start from the same state as
        // the program by other means.
        if (op.prepareFloor) op.prepareFloor();
        else if (op.prepare) op.prepare();
        t.start();
        // Runs of statements of one connection go to its floor in one replay; only the last run
        // keeps a floor's firstRowsOfLast.
        for (size_t b = 0; b < sent.size();) {
            size_t e = b;
            std::vector<QByteArray> run;
            while (e < sent.size() && sent[e].first == sent[b].first) run.push_back(sent[e++].second);
            Floor& f = *sent[b].first;
            const int keep = f.firstRowsOfLast;
            if (e < sent.size()) f.firstRowsOfLast = -1;
            f.replay(run);
            f.firstRowsOfLast = keep;
            b = e;
        }
        floorMs.push_back(double(t.nsecsElapsed()) / 1e6);
        floor.cancelPending();
        for (const TracedConnection& tc : op.alsoTraced) tc.floor->cancelPending();
        if (op.afterFloor) op.afterFloor();
        if (op.limit) {
            if (op.prepare) op.prepare();
            t.start();
            op.limit();
            limitMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    Comparison c;
    c.name = op.name;
    c.program = summarize(std::move(program));
    c.floor = summarize(std::move(floorMs));
    c.limit = summarize(std::move(limitMs));
    // A program median of 13 ms against a floor of 10 ms gives 1.3. A zero floor median gives a
    // ratio of 0.
    c.ratio = c.floor.median > 0 ? c.program.median / c.floor.median : 0;
    c.target = op.target;
    c.statements = statements;
    return c;
}

// The first line is for people. The tab-separated "ratio" line is for tools and has "-" where
// there is no target or limit. A ratio equal to the target counts as met.
void print(const Comparison& c) {
    QString line = QString("%1: program %2 ms, floor %3 ms, ratio %4 (%5 statements; program min %6, floor min %7, %8 pairs)")
                       .arg(c.name)
                       .arg(c.program.median, 0, 'f', 2)
                       .arg(c.floor.median, 0, 'f', 2)
                       .arg(c.ratio, 0, 'f', 2)
                       .arg(c.statements)
                       .arg(c.program.min, 0, 'f', 2)
                       .arg(c.floor.min, 0, 'f', 2)
                       .arg(c.program.runs);
    if (c.target > 0)
        line += QString("; target <= %1: %2").arg(c.target, 0, 'f', 2).arg(c.ratio <= c.target ? "met" : "MISSED");
    if (c.limit.runs > 0)
        line += QString("; limit %1 ms, program/limit %2")
                    .arg(c.limit.median, 0, 'f', 2)
                    .arg(c.limit.median > 0 ? c.program.median / c.limit.median : 0, 0, 'f', 2);
    note(line);
    note(QString("ratio\t%1\t%2\t%3\t%4\t%5\t%6")
             .arg(c.name)
             .arg(c.program.median, 0, 'f', 2)
             .arg(c.floor.median, 0, 'f', 2)
             .arg(c.ratio, 0, 'f', 2)
             .arg(c.target > 0 ? QString::number(c.target, 'f', 2) : QString("-"))
             .arg(c.limit.runs > 0 ? QString::number(c.limit.median, 'f', 2) : QString("-")));
}

// Scales counts by percent: 10 makes 5,000 articles and 20,000 cards into 500 and 2,000. The
// floors keep at least one article, at least one card per article so perArticle is never 0, and at
// least one document's lines.
StoreScale scaled(StoreScale scale, int percent) {
    scale.articles = std::max(1, scale.articles * percent / 100);
    scale.cards = std::max(scale.articles, scale.cards * percent / 100);
    scale.movements = std::max(scale.linesPerDocument, scale.movements * percent / 100);
    return scale;
}

// --size on the command line wins over TALIRKA_BENCH_SIZE. Values below 1, including unparsable
// ones that read as 0, become 1. The default is 100, the full scale.
int sizeFromArguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--size") return std::max(1, QByteArray(argv[i + 1]).toInt());
    if (qEnvironmentVariableIsSet("TALIRKA_BENCH_SIZE")) return std::max(1, qEnvironmentVariableIntValue("TALIRKA_BENCH_SIZE"));
    return 100;
}

void noteSize(int percent) { note(QString("size\t%1").arg(percent)); }

void figure(const QString& name, double value, const QString& unit, double target) {
    note(QString("figure\t%1\t%2\t%3\t%4").arg(name).arg(value, 0, 'f', 2).arg(unit).arg(target, 0, 'f', 2));
}

// The same order and clamping as sizeFromArguments(), with def as the fallback.
int runsFromArguments(int argc, char** argv, int def) {
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--runs") return std::max(1, QByteArray(argv[i + 1]).toInt());
    if (qEnvironmentVariableIsSet("TALIRKA_BENCH_RUNS")) return std::max(1, qEnvironmentVariableIntValue("TALIRKA_BENCH_RUNS"));
    return def;
}

int main(int argc, char** argv, const std::function<void(int runs)>& body, int defaultRuns) {
    // Unless the platform is set already, widgets are created offscreen, so previews can be shown
    // and painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    core::fixLocalTimeZone();
    QApplication app(argc, argv);
    // The Czech locale becomes the default for QLocale formatting during the body.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    try {
        body(runsFromArguments(argc, argv, defaultRuns));
        return 0;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "database error %u: %s\n  in: %s\n", e.number(), e.text().toUtf8().constData(),
                     e.statement().left(300).toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    return 1;
}

} // namespace bench

namespace bench {

// Forty lines make a document. Years cycle from 2019 to 2023 by document, and every third document
// is a receipt. Row i = 85 is document 2, an issue of 2021 numbered "21210001", dated 3.3.2021, on
// article 100001 + 85 % articles and its card with suffix "01".
void buildHistory(db::Connection& c, int rows, int articles) {
    bulkInsert(c, "vse", {"cislo", "typ", "datum", "cislpoloz", "jkpov", "text", "mnozstvi", "nakupcena", "celkem"},
               rows, [articles](int i) {
                   const int doc = i / 40;
                   const int year = 2019 + doc % 5;
                   const bool receipt = doc % 3 == 0;
                   const QString a = QString::number(100001 + i % articles);
                   return QStringList{sql::q(QString("%1%2%3")
                                                 .arg(receipt ? "20" : "21")
                                                 .arg(year % 100)
                                                 .arg(doc / 5 + 1, 4, 10, QChar('0'))),
                                      sql::q(receipt ? "P" : "V"),
                                      sql::datetime(QDate(year, 1 + doc % 12, 1 + doc % 28)),
                                      sql::q(a + "01"),
                                      sql::q(a),
                                      sql::q("Zboží"),
                                      "1",
                                      "10",
                                      "10"};
               });
}

// Records the highest movement id and copies every card's quantity into _floorbal. before() must
// precede a replay that saves, and after() must follow it.
void FloorUndo::before() {
    maxId = QString::number(c.query("select coalesce(max(id), 0) as m from vse").integer(0, "m"));
    c.exec("drop table if exists _floorbal");
    c.exec("create table _floorbal select id, mnoz from sklkarta");
}

// Removes the movements the replay added and puts back each card's quantity as recorded.
void FloorUndo::after() {
    c.exec("delete from vse where id > " + maxId);
    c.exec("update sklkarta k join _floorbal b on b.id = k.id set k.mnoz = b.mnoz");
}

} // namespace bench

namespace bench {

// Runs two comparisons in a fixed order. The first saves a new document and records its number in
// lastNumber. The second reopens that number, so it depends on the first having run.
void compareDocumentSaves(Floor& floor, app::Session& s, stock::DocumentBuffer& doc, db::Connection& admin,
                          const QString& what, int lines, const std::function<void()>& fillNew, double target,
                          int runs) {
    auto traced = [&]() -> db::Connection& { return s.conn(); };
    auto save = [&] {
        if (!doc.save()) throw std::runtime_error(("the " + what + " was not saved").toStdString());
    };
    QString lastNumber;
    FloorUndo undoNew{admin, {}};
    print(compare(floor, {.name = QString("save a new %1 of %2 lines").arg(what).arg(lines),
                          .traced = traced,
                          .program =
                              [&] {
                                  // The number is read before save(), as the header holds it at
                                  // that point.
                                  lastNumber = doc.header().CISLO;
                                  save();
                              },
                          .prepare = fillNew,
                          .target = target,
                          .pairs = runs,
                          .prepareFloor =
                              [&] {
                                  // The floor starts from the same filled document. Then the
                                  // snapshot is taken so the replayed inserts can be undone.
                                  fillNew();
                                  undoNew.before();
                              },
                          .afterFloor =
                              [&] {
                                  undoNew.after();
                                  // Refreshing table3 after the undo keeps it in line with the
                                  // rows the undo restored.
                                  s.dm.table3.refresh();
                              }}));

    auto reopen = [&] {
        // The callback answers the number prompt with the document saved last.
        doc.oprava([&](const QString&) { return std::optional<QString>(lastNumber); });
        if (doc.lineCount() != lines) throw std::runtime_error(("reopened " + what + " has the wrong lines").toStdString());
        // Changing the first line's quantity gives the save a change to store.
        s.dm.table3.store(0, "MNOZSTVI", 7.0);
    };
    // The replay replaces the stored version by the same lines, as the program did: nothing to undo.
    print(compare(floor, {.name = QString("save a reopened %1 of %2 lines (replaces its stored version)").arg(what).arg(lines),
                          .traced = traced,
                          .program = save,
                          .prepare = reopen,
                          .target = target,
                          .pairs = runs,
                          .afterFloor = [&] { s.dm.table3.refresh(); }}));
}

} // namespace bench
