/*
 * Tests db::Connection, its results, errors, transactions and statement trace against a live
 * database from testing_support::TestDatabase, along with the sql:: literal helpers. Most tests
 * open their own connection through Connected and check what they wrote through the TestDatabase's
 * own connection (scalar, exec), which another test shows sees no uncommitted rows. Each database
 * starts with table vse empty, as the counts rely on. Other tests build parameters that must fail,
 * such as a closed port, a silent listener, an unknown database or a wrong password, and measure
 * how soon open gives up. TraceTest supplies a temporary folder for the trace file.
 */
#include "support/testdatabase.h"

#include "db/sqltext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// A connection of its own to the test database, as the program opens it.
struct Connected {
    // Declared before c, so the database is built first and outlives the connection.
    TestDatabase db;
    db::Connection c;
    Connected() {
        c.open(db.params());
        // Every Connected session talks cp1250; the utf8 test below shows the table still holds
        // Unicode.
        c.exec("set names cp1250");
    }
};

TEST(Connection, TextsComeBackAsTheyWentIn) {
    Connected t;
    // These texts carry quotes, backslashes, every kind of line end, a tab, comment markers, a
    // quote closing the literal early, %1 placeholders, cp1250 letters, a NUL in the middle and
    // the empty string.
    const QStringList texts = {
        "Řízek \"vídeňský\"",
        "O'Brien's",
        "C:\\zaloha\\talirka\\",
        "konec \\",
        "\\\"",
        "první řádek\ndruhý řádek\r\ntřetí",
        "tabulátor\tmezi",
        "-- není komentář",
        "'); drop table vse; --",
        "%1 %2 %3",
        "Žluťoučký kůň úpěl ďábelské ódy €",
        "ĽĺŔŕŐőŰűŁłŚśŹźĄąŞşŻż",
        QString("nula") + QChar(0) + "uprostřed",
        "",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        t.c.exec("delete from vse");
        // The same sql::q literal in the where clause must match exactly the one row just
        // inserted.
        t.c.exec("insert into vse (typ, popis) values (\"P\", " + sql::q(text) + ")");
        const auto rs = t.c.query("select popis, length(popis) as delka from vse where popis = " + sql::q(text));
        ASSERT_EQ(rs.rowCount(), 1);
        // Read back through the cp1250 session, the text must equal the original QString, NUL
        // included.
        EXPECT_EQ(rs.text(0, "popis"), text);
        // Stored as characters, not as escapes: the server counts the same length.
        EXPECT_EQ(rs.integer(0, "delka"), QString(text).toUtf8().size());
    }
}

// Cells arrive as the server sends them and become values when read: each kind as its type, SQL
// null as no value, and the same figures whichever way a cell is read.
TEST(Connection, CellsReadAsTheirColumnsKind) {
    Connected t;
    // Row 1 holds a value of each kind. Row 2 holds empty text, a four-place decimal, a negative
    // integer, a null datum and a 600-character non-ASCII text.
    t.c.exec("insert into vse (id, typ, text, mnozstvi, celkem, skupina, datum, popis) values "
             "(1, \"P\", " + sql::q("Žluťoučký kůň") + ", 2.5, -1234.57, 7, \"2024-03-05 14:30:00\", \"\"), "
             "(2, \"V\", \"\", 0.0001, 0, -3, null, " + sql::q(QString(600, QChar(0x0161))) + ")");
    // date(datum) gives a date-only column, and "null as nic" a column that is always null.
    const auto rs = t.c.query("select id, typ, text, mnozstvi, celkem, skupina, datum, date(datum) as den, popis, "
                              "null as nic from vse order by id");
    ASSERT_EQ(rs.rowCount(), 2);
    const struct {
        int row;
        const char* column;
        // Integers are expected as LongLong, decimals as double, date-times and dates as their Qt
        // types, and text as QString.
        QVariant expected;
    } cases[] = {
        {0, "id", QVariant(1LL)},
        {0, "text", QVariant(QString("Žluťoučký kůň"))},
        {0, "mnozstvi", QVariant(2.5)},
        {0, "celkem", QVariant(-1234.57)},
        {0, "skupina", QVariant(7LL)},
        {0, "datum", QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30)))},
        {0, "den", QVariant(QDate(2024, 3, 5))},
        {0, "popis", QVariant(QString(""))},
        {1, "text", QVariant(QString(""))},
        {1, "mnozstvi", QVariant(0.0001)},
        {1, "skupina", QVariant(-3LL)},
        {1, "popis", QVariant(QString(600, QChar(0x0161)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.row).arg(c.column).toStdString());
        const QVariant v = rs.value(c.row, c.column);
        // The kind is checked apart from the value, so a cell with the right figure but the wrong
        // type still fails.
        EXPECT_EQ(v.typeId(), c.expected.typeId());
        EXPECT_EQ(v, c.expected);
        // indexOf gives the position used by textAt and numberAt, which must agree with value().
        const int col = rs.indexOf(c.column);
        if (v.typeId() == QMetaType::QString) EXPECT_EQ(rs.textAt(c.row, col), c.expected.toString());
        if (v.typeId() == QMetaType::Double) EXPECT_EQ(rs.numberAt(c.row, col), c.expected.toDouble());
    }
    // In row 2 the null datum, the date of that null and the null column all read as null
    // QVariants.
    for (const char* column : {"datum", "den", "nic"}) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(rs.value(1, column).isNull());
    }
    // at() beyond the rows or columns gives an invalid QVariant instead of throwing; value() with
    // an unknown name throws (see ValuesComeBackTyped).
    EXPECT_FALSE(rs.at(2, 0).isValid()) << "no row 3";
    EXPECT_FALSE(rs.at(0, 10).isValid()) << "no eleventh column";
}

// Text cp1250 cannot hold is never stored as "?": a statement that writes it is refused before
// it is sent, naming the characters; characters cp1250 has an equal of are stored as that; a
// read with such text only finds nothing.
TEST(Connection, TextOutsideCp1250IsRefusedNotStoredAsQuestionMarks) {
    Connected t;
    try {
        // The characters outside cp1250 are listed in the order they appear, and nothing is sent.
        t.c.exec("insert into vse (typ, text) values (\"P\", " + sql::q("ryba 魚 s ñ 😀") + ")");
        ADD_FAILURE() << "stored";
    } catch (const db::UnstorableText& e) {
        EXPECT_EQ(e.characters(), QStringList({"魚", "ñ", "😀"}));
        EXPECT_EQ(e.text(), "Znaky 魚 ñ 😀 nelze uložit, databáze je neumí zapsat. Nahraďte je, prosím, jinými znaky.");
    }
    // The refused insert left no row behind.
    EXPECT_EQ(t.db.scalar("select count(*) from vse"), "0");
    // The minus sign and thin space have cp1250 equals and are replaced; the quotes, dash and
    // ellipsis are cp1250's own and stay.
    t.c.exec("insert into vse (typ, text) values (\"P\", " + sql::q("−5\u2009kg „ano“ – …") + ")");
    EXPECT_EQ(t.db.scalar("select text from vse"), "-5 kg „ano“ – …");
    // A read with unstorable text is not refused; its where clause just matches nothing.
    EXPECT_EQ(t.c.query("select count(*) as n from vse where text = " + sql::q("ryba 魚")).integer(0, "n"), 0);
}

TEST(Connection, DiacriticsAreStoredAsUnicodeInTheTables) {
    Connected t;
    t.c.exec("insert into vse (typ, text) values (\"P\", " + sql::q("Čočka") + ")");
    // Read by a connection that speaks utf8, the column holds the real letters.
    db::Connection utf8;
    utf8.open(t.db.params());
    utf8.exec("set names utf8");
    const auto rs = utf8.query("select hex(text) as h from vse");
    EXPECT_EQ(rs.text(0, "h"), QString(QString("Čočka").toUtf8().toHex().toUpper()));
}

// The statement, the server's error number and the start of its message.
struct FailingStatement {
    const char* sql;
    unsigned number;
    const char* text;
};

TEST(Connection, FailedStatementThrowsTheServersNumberAndText) {
    Connected t;
    t.c.exec("insert into vse (id, typ) values (7, \"P\")");
    // The cases are a missing table (%1 becomes the test database's name), an unknown column, a
    // syntax error, a duplicate of id 7 inserted above, text in a decimal column and a value too
    // long for typ.
    const FailingStatement cases[] = {
        {"select * from neni", 1146, "Table '%1.neni' doesn't exist"},
        {"select nesmysl from vse", 1054, "Unknown column 'nesmysl' in '"},
        {"selec 1", 1064, "You have an error in your SQL syntax"},
        {"insert into vse (id, typ) values (7, \"V\")", 1062, "Duplicate entry '7' for key 'PRIMARY'"},
        {"insert into vse (mnozstvi) values (\"abc\")", 1366, "Incorrect decimal value: 'abc'"},
        {"insert into vse (typ) values (\"moc dlouhé\")", 1406, "Data too long for column 'TYP'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            t.c.exec(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), c.number);
            // Only the start is compared, since the rest of the message varies by statement.
            EXPECT_TRUE(e.text().startsWith(QString(c.text).replace("%1", t.db.name()))) << e.text().toStdString();
            // what() carries the same text as text().
            EXPECT_EQ(QString(e.what()), e.text());
            EXPECT_EQ(e.statement(), c.sql);
        }
        // A query fails the same way as a statement.
        EXPECT_THROW(t.c.query(c.sql), db::Error);
        // succeeds() reports the same failure as false instead of throwing.
        EXPECT_FALSE(t.c.succeeds(c.sql));
    }
    // Only the row with id 7 exists; no failed statement stored anything.
    EXPECT_EQ(t.db.scalar("select count(*) from vse"), "1");
    EXPECT_TRUE(t.c.succeeds("select 1"));
}

TEST(Connection, RefusedConnectionsThrowTheServersError) {
    TestDatabase db;
    auto unknownDatabase = db.params();
    // A name the test account may use (t_...), so that the server tells it does not exist.
    unknownDatabase.database = "t_neni_taková";
    auto wrongPassword = db.params();
    wrongPassword.password = "spatne-heslo";
    // An unknown user with a wrong password must be refused with access denied.
    wrongPassword.user = "talirka_nikdo";
    const struct {
        db::ConnectionParams params;
        unsigned number;
        const char* text;
    } cases[] = {
        {unknownDatabase, 1049, "Unknown database 't_neni_taková'"},
        {wrongPassword, 1045, "Access denied for user 'talirka_nikdo'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        db::Connection conn;
        try {
            conn.open(c.params);
            ADD_FAILURE() << "connected";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(c.text))) << e.text().toStdString();
        }
        // After a failed open the connection stays closed, and a statement on it throws db::Error.
        EXPECT_FALSE(conn.isOpen());
        EXPECT_THROW(conn.exec("select 1"), db::Error);
    }
}

// Binds to port 0 on loopback so the kernel picks a free port, reads that port back and closes the
// socket, leaving a port no one listens on. Return values of bind and getsockname are not checked.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(Connection, ClosedPortFailsAtOnce) {
    db::ConnectionParams p;
    p.host = "127.0.0.1";
    // Nothing listens there, so the kernel refuses at once. The open must fail within 3 s with
    // 2002 and name the host.
    p.port = closedPort();
    p.user = "root";
    p.database = "talirka";
    db::Connection c;
    QElapsedTimer t;
    t.start();
    try {
        c.open(p);
        ADD_FAILURE() << "connected to a closed port";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), 2002u) << e.text().toStdString();   // can't connect to the server
        EXPECT_TRUE(e.text().contains("127.0.0.1")) << e.text().toStdString();
    }
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_FALSE(c.isOpen());
}

TEST(Connection, ServerThatNeverAnswersFailsWithinTheConnectTimeout) {
    // Listening but never greeting, like a hung server: the kernel accepts the connection.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // listen() lets the kernel complete connections without accept(), so the client connects and
    // then waits for a greeting that never comes. connectTimeout 1 must end that wait within 5 s.
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    db::ConnectionParams p;
    p.host = "127.0.0.1";
    p.port = ntohs(a.sin_port);
    p.user = "root";
    p.connectTimeout = 1;
    db::Connection c;
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(c.open(p), db::Error);
    EXPECT_LT(t.elapsed(), 5000);
    ::close(fd);
}

// The quoted texts are safe only without NO_BACKSLASH_ESCAPES and ANSI_QUOTES: every session sets
// its own mode, whatever the server's global one (scripts/test starts the server with both).
TEST(Connection, EverySessionRunsUnderTheProgramsSqlMode) {
    Connected t;
    // When TALIRKA_SQL_MODE is set, the global mode must contain both modes, so the session mode
    // check below proves something is overridden.
    const QString global = t.c.query("select @@global.sql_mode as m").text(0, "m");
    SCOPED_TRACE(global.toStdString());
    if (qEnvironmentVariableIsSet("TALIRKA_SQL_MODE")) {
        EXPECT_TRUE(global.contains("NO_BACKSLASH_ESCAPES"));
        EXPECT_TRUE(global.contains("ANSI_QUOTES"));
    }
    // Each session runs under sessionSqlMode(), whatever the global mode.
    EXPECT_EQ(t.c.query("select @@session.sql_mode as m").text(0, "m"), db::Connection::sessionSqlMode());
    // The literal mixes a backslash, a double quote, a single quote and doubled quotes. Under the
    // session mode, sql::q's backslash escaping must give it back exactly.
    t.c.exec("insert into vse (typ, popis) values (\"P\", " + sql::q("a\\\"b'c\"\"") + ")");
    EXPECT_EQ(t.db.scalar("select popis from vse"), "a\\\"b'c\"\"");
}

// The compressed protocol is a setting; the session the server sees follows it, also over TCP.
TEST(Connection, CompressionFollowsTheSetting) {
    TestDatabase db;
    // All four combinations are tested; clearing the socket path makes the connection use host and
    // port over TCP.
    for (const bool compress : {true, false}) {
        for (const bool tcp : {false, true}) {
            SCOPED_TRACE(QString("compress %1, tcp %2").arg(compress).arg(tcp).toStdString());
            auto p = db.params();
            if (tcp) p.socket.clear();
            p.compress = compress;
            db::Connection c;
            c.open(p);
            // The server reports for this very session whether the protocol is compressed.
            const auto rs = c.query("show session status like 'Compression'");
            ASSERT_EQ(rs.rowCount(), 1);
            EXPECT_EQ(rs.text(0, "Value"), compress ? "ON" : "OFF");
        }
    }
}

// A connection the server dropped fails the statement that met it; the next statement connects
// again and the owner takes back what it kept per session. Nothing is repeated.
TEST(Connection, ADroppedConnectionComesBackAtTheNextStatement) {
    Connected t;
    int reconnects = 0;
    // onReconnect restores the character set on each new session and counts how often it runs.
    t.c.onReconnect = [&] {
        ++reconnects;
        t.c.exec("set names cp1250");
    };
    const QString first = t.c.query("select connection_id() as id").text(0, "id");
    // The admin connection ends ours by its id.
    t.db.exec("kill connection " + first);
    try {
        // The statement that meets the dropped connection fails with a lost-connection number and
        // is not sent again.
        t.c.exec("insert into vse (typ, text) values (\"P\", \"jednou\")");
        ADD_FAILURE() << "a killed connection ran a statement";
    } catch (const db::Error& e) {
        EXPECT_TRUE(db::Connection::isConnectionLost(e.number())) << e.number() << " " << e.text().toStdString();
    }
    // The failure itself does not reconnect; only the next statement does.
    EXPECT_EQ(reconnects, 0);
    // A count of 0 shows the failed insert was not repeated. The reconnect happens during this
    // query.
    EXPECT_EQ(t.c.query("select count(*) as n from vse").integer(0, "n"), 0) << "the failed insert is not repeated";
    EXPECT_EQ(reconnects, 1);
    // A new session id, and the SQL mode is set on it too.
    EXPECT_NE(t.c.query("select connection_id() as id").text(0, "id"), first);
    EXPECT_EQ(t.c.query("select @@session.sql_mode as m").text(0, "m"), db::Connection::sessionSqlMode());
}

// Work done while the server answers: the statement is already running on the server when it
// starts; the connection refuses any other statement meanwhile (rather than taking the answer
// meant for the first), and after the work, thrown or not, it reads the answer and goes on.
TEST(Connection, WorkWhileTheServerAnswersDoesNotMixStatements) {
    Connected t;
    // Counts rows in the process list showing our thread running the sleep statement.
    const QString running = QString("select count(*) from information_schema.processlist where id = %1 "
                                    "and info like 'select sleep(0.5)%'")
                                .arg(t.c.threadId());
    bool seenRunning = false;
    QString refused;
    // The work runs while the server answers. It polls the other connection for up to 400 ms until
    // the statement shows as running, then tries a second query on the busy connection, which must
    // be refused.
    const auto rows = t.c.query("select sleep(0.5) as s, 'první' as t", [&] {
        QElapsedTimer waited;
        waited.start();
        while (!seenRunning && waited.elapsed() < 400) seenRunning = t.db.scalar(running) == "1";
        try {
            t.c.query("select 2 as n");
        } catch (const db::Error& e) {
            refused = QString::number(e.number());
        }
    });
    EXPECT_TRUE(seenRunning) << "the statement was not on the server while the work ran";
    // The refusal must carry number 2014; no answer meant for the first statement was taken.
    EXPECT_EQ(refused, "2014");
    ASSERT_EQ(rows.rowCount(), 1);
    // The first statement's answer arrives intact after the refused query.
    EXPECT_EQ(rows.text(0, "t"), "první");
    EXPECT_EQ(t.c.query("select 3 as n").integer(0, "n"), 3);

    // The work's exception reaches the caller only after the answer was read, so the next query
    // gets its own result.
    EXPECT_THROW(t.c.query("select 'druhý' as t", [] { throw std::runtime_error("painting failed"); }),
                 std::runtime_error);
    EXPECT_EQ(t.c.query("select 'třetí' as t").text(0, "t"), "třetí");

    // A failing statement fails as it would without the work.
    try {
        // With work attached, a server error still throws db::Error with the server's number.
        t.c.query("select * from nikde", [] {});
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), 1146u);
    }
    EXPECT_EQ(t.c.query("select 4 as n").integer(0, "n"), 4);

    // A connection the server dropped fails as the plain query does, and comes back at the next.
    t.db.exec("kill connection " + QString::number(t.c.threadId()));
    try {
        // A dropped connection fails this query with a lost-connection number; the query after it
        // reconnects.
        t.c.query("select 5 as n", [] {});
        ADD_FAILURE() << "a killed connection answered";
    } catch (const db::Error& e) {
        EXPECT_TRUE(db::Connection::isConnectionLost(e.number())) << e.number() << " " << e.text().toStdString();
    }
    EXPECT_EQ(t.c.query("select 6 as n").integer(0, "n"), 6);
}

// A server that stops answering: the statement fails after the read timeout instead of hanging.
TEST(Connection, AStatementWithoutAnswerFailsAfterTheReadTimeout) {
    TestDatabase db;
    auto p = db.params();
    // With readTimeout 1, sleep(20) must fail with a lost-connection number well within 8 s, and
    // the connection must work again afterwards.
    p.readTimeout = 1;
    db::Connection c;
    c.open(p);
    QElapsedTimer t;
    t.start();
    try {
        c.query("select sleep(20)");
        ADD_FAILURE() << "no timeout";
    } catch (const db::Error& e) {
        EXPECT_TRUE(db::Connection::isConnectionLost(e.number())) << e.number() << " " << e.text().toStdString();
    }
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_EQ(c.query("select 7 as n").integer(0, "n"), 7);
}

// A statement given up after the read timeout leaves its session on the server, with its locks:
// the next connection ends it, so that the locks are free again.
TEST(Connection, ASessionGivenUpIsEndedByTheNextConnection) {
    TestDatabase db;
    auto p = db.params();
    p.readTimeout = 1;
    db::Connection c;
    c.open(p);
    const QString old = QString::number(c.threadId());
    // get_lock with timeout 0 returns 1 when this session takes the named lock.
    ASSERT_EQ(c.query("select get_lock('talirka.zkouska', 0) as l").integer(0, "l"), 1);
    // The read times out, but the old session keeps running on the server and keeps holding the
    // lock.
    EXPECT_THROW(c.query("select sleep(30)"), db::Error);
    // This query reconnects, and the new connection must end the old session.
    EXPECT_EQ(c.query("select 1 as n").integer(0, "n"), 1);
    QString left = "1";
    // Polls up to 50 times at 100 ms, about 5 s, until the old id leaves the process list.
    for (int i = 0; i < 50 && left != "0"; ++i) {
        QThread::msleep(100);
        left = db.scalar("select count(*) from information_schema.processlist where id = " + old);
    }
    EXPECT_EQ(left, "0") << "the old session still runs";
    // The new session can take the lock only once the old holder is gone.
    EXPECT_EQ(c.query("select get_lock('talirka.zkouska', 0) as l").integer(0, "l"), 1);
}

TEST(Connection, InsertIdsAndAffectedRows) {
    Connected t;
    // lastInsertId() must equal last_insert_id() asked for on the same session.
    t.c.exec("insert into vse (typ) value (default)");
    const auto id = t.c.lastInsertId();
    EXPECT_GT(id, 0u);
    EXPECT_EQ(t.c.query("select last_insert_id() as posledni").integer(0, "posledni"), (long long)id);
    t.c.exec("insert into vse (typ) values (\"V\"), (\"V\"), (\"P\")");
    // The counts are three rows inserted, then two updated, then none deleted when nothing
    // matches.
    EXPECT_EQ(t.c.affectedRows(), 3u);
    t.c.exec("update vse set text = \"x\" where typ = \"V\"");
    EXPECT_EQ(t.c.affectedRows(), 2u);
    t.c.exec("delete from vse where typ = \"nic\"");
    EXPECT_EQ(t.c.affectedRows(), 0u);
}

// (On the fixture's connection: a workstation's account may neither create nor call procedures;
// the web menu server's account calls its procedure.)
TEST(Connection, StoredProcedureCallsLeaveTheConnectionUsable) {
    TestDatabase db;
    // The admin connection is used because a workstation account may not create procedures.
    db::Connection& c = db.admin();
    c.exec("create procedure dopln(in x int) begin insert into vse (typ, skupina) values (\"P\", x); "
             "select count(*) as n from vse; end");
    // A call also returns the procedure's result set, which must be consumed so the next query
    // works.
    c.exec("call dopln(3)");
    EXPECT_EQ(c.query("select skupina from vse").integer(0, "skupina"), 3);
    // query() on a call returns the procedure's select: 2 rows after the second insert.
    const auto rs = c.query("call dopln(4)");
    EXPECT_EQ(rs.integer(0, "n"), 2);
    EXPECT_EQ(c.query("select count(*) as n from vse").integer(0, "n"), 2);
    // An unknown procedure throws, and the connection stays usable afterwards.
    EXPECT_THROW(c.exec("call neni()"), db::Error);
    EXPECT_TRUE(c.succeeds("select 1"));
}

TEST(SqlLiterals, NumbersWithAPointDatesAsTheProgramWritesThem) {
    const struct {
        double value;
        const char* text;
    } numbers[] = {{2.5, "2.5"}, {2.50, "2.5"}, {3, "3"}, {-0.0, "0"}, {-1234.5678, "-1234.5678"},
                   {1234567.125, "1234567.125"}, {0.1 + 0.2, "0.3"}, {1e-7, "0"}, {0.000001, "0.000001"}};
    for (const auto& n : numbers) EXPECT_EQ(sql::num(n.value), n.text) << n.value;
    // The second argument sets the places: 1.23456 with 2 gives "1.23".
    EXPECT_EQ(sql::num(1.23456, 2), "1.23");
    EXPECT_EQ(sql::num(42), "42");
    EXPECT_EQ(sql::num(-7LL), "-7");
    // Dates come out double-quoted in year-month-day form, and a QDate given to datetime gets
    // midnight.
    EXPECT_EQ(sql::date(QDate(2024, 3, 5)), "\"2024-03-05\"");
    EXPECT_EQ(sql::datetime(QDate(2024, 3, 5)), "\"2024-03-05 00:00:00\"");
    EXPECT_EQ(sql::datetime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "\"2024-03-05 07:08:09\"");
    // Double quote, single quote, backslash and newline are each escaped with a backslash inside
    // double quotes.
    EXPECT_EQ(sql::q("a\"b'c\\d\ne"), "\"a\\\"b\\'c\\\\d\\ne\"");
}

TEST(Connection, StatementsOfSeveralLinesRunAsOne) {
    Connected t;
    // Newlines between clauses and inside a literal are both kept.
    t.c.exec("insert into vse\n(typ, text)\nvalues (\"P\", \"dva\nřádky\")");
    EXPECT_EQ(t.c.query("select *\nfrom vse\nwhere typ = \"P\"").text(0, "text"), "dva\nřádky");
}

TEST(Connection, ValuesComeBackTyped) {
    Connected t;
    t.c.exec("insert into vse (typ, datum, mnozstvi, celkem, skupina) values (\"P\", " +
             sql::datetime(QDate(2024, 2, 29)) + ", " + sql::num(1234.5678) + ", " + sql::num(-0.5) + ", 3)");
    const auto rs = t.c.query("select datum, mnozstvi, celkem, skupina, typ, date(datum) as den, cislo from vse");
    EXPECT_EQ(rs.value(0, "datum").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(rs.value(0, "den").toDate(), QDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(rs.number(0, "mnozstvi"), 1234.5678);
    EXPECT_DOUBLE_EQ(rs.number(0, "celkem"), -0.5);
    EXPECT_EQ(rs.value(0, "skupina").typeId(), QMetaType::LongLong);
    // Column names are looked up in any case.
    EXPECT_EQ(rs.text(0, "TYP"), "P");          // column names in any case
    EXPECT_EQ(rs.value(0, "cislo").typeId(), QMetaType::QString);
    // fields carries each column's metadata: mnozstvi is a Decimal with 4 places, and cislo has
    // length 8 and reads as QString.
    EXPECT_EQ(rs.fields[rs.indexOf("mnozstvi")].kind, db::FieldKind::Decimal);
    EXPECT_EQ(rs.fields[rs.indexOf("mnozstvi")].decimals, 4);
    EXPECT_EQ(rs.fields[rs.indexOf("cislo")].length, 8);
    // value() with an unknown column throws db::Error.
    EXPECT_THROW(rs.value(0, "neni"), db::Error);
    t.c.exec("insert into vse (typ) values (\"Z\")");
    EXPECT_TRUE(t.c.query("select datum from vse where typ = \"Z\"").value(0, "datum").isNull());
}

TEST(Connection, TransactionRollsBackUnlessCommitted) {
    Connected t;
    {
        // Leaving the scope without commit() rolls the insert back.
        db::Transaction tr(t.c);
        t.c.exec("insert into vse (typ, text) values (\"P\", \"zapomenuto\")");
    }
    EXPECT_EQ(t.db.scalar("select count(*) from vse"), "0");

    // The second insert throws before commit(), and unwinding destroys tr, which rolls back the
    // first insert too.
    try {
        db::Transaction tr(t.c);
        t.c.exec("insert into vse (typ, text) values (\"P\", \"napůl\")");
        t.c.exec("insert into neni (typ) values (\"P\")");
        tr.commit();
    } catch (const db::Error&) {
    }
    EXPECT_EQ(t.db.scalar("select count(*) from vse"), "0");

    {
        db::Transaction tr(t.c);
        t.c.exec("insert into vse (typ, text) values (\"P\", \"uloženo\")");
        // Another connection does not see it before the commit.
        EXPECT_EQ(t.db.scalar("select count(*) from vse"), "0");
        // Only after commit() does the row become visible to the other connection.
        tr.commit();
    }
    EXPECT_EQ(t.db.scalar("select text from vse"), "uloženo");
}

class TraceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath("monitor.sql"); }
    // The statements of the trace file, without their time stamps.
    QStringList fileStatements() const {
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        // Each line begins with a 23-character time stamp and a space, so the statement starts at
        // index 24.
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
            // "yyyy-MM-dd hh:mm:ss.zzz statement"
            EXPECT_TRUE(QDateTime::fromString(line.left(23), "yyyy-MM-dd hh:mm:ss.zzz").isValid()) << line.toStdString();
            out << line.mid(24);
        }
        return out;
    }
};

TEST_F(TraceTest, FileGetsEveryStatementAndMemoryKeepsTheLastHundred) {
    Connected t;
    t.c.trace().setFile(file());
    QStringList expected;
    for (int i = 0; i < 150; ++i) {
        const QString s = QString("select %1 as n").arg(i);
        t.c.query(s);
        expected << s;
    }
    // In the file the statement's newline becomes a space, keeping one line per statement; in
    // memory it is kept as written.
    t.c.exec("insert into vse\n(typ) values (\"P\")");
    expected << "insert into vse (typ) values (\"P\")";
    // A failed statement is traced as well.
    EXPECT_FALSE(t.c.succeeds("select * from neni"));
    expected << "select * from neni";

    EXPECT_EQ(fileStatements(), expected);
    const QStringList last = t.c.trace().last();
    // 152 statements were run and memory keeps 100, so the first kept is select 52. The insert is
    // at 98 and the failed select at 99.
    ASSERT_EQ(last.size(), 100);
    EXPECT_EQ(last.front(), "select 52 as n");
    EXPECT_EQ(last[98], "insert into vse\n(typ) values (\"P\")");
    EXPECT_EQ(last.back(), "select * from neni");
}

TEST_F(TraceTest, LastStatementsAppendedOnceMoreForTheDiagnosticCopy) {
    db::StatementTrace trace;
    trace.setFile(file());
    trace.record("select 1");
    trace.record("select 2");
    // writeLast appends a "-- last statements" line and the kept statements again with time
    // stamps, giving 2 + 1 + 2 = 5 lines.
    ASSERT_TRUE(trace.writeLast());
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], "-- last statements");
    EXPECT_TRUE(lines[3].endsWith(" select 1"));
    EXPECT_TRUE(lines[4].endsWith(" select 2"));

    // While inactive, record() keeps nothing.
    trace.setActive(false);
    trace.record("select 3");
    EXPECT_EQ(trace.last(), QStringList({"select 1", "select 2"}));
}

TEST_F(TraceTest, PasswordIsNotTraced) {
    TestDatabase db;
    db::Connection c;
    c.trace().setFile(file());
    auto p = db.params();
    p.password = "tajne-heslo-123";
    p.user = "talirka_nikdo";
    // The failed open is still traced with user and host, but the password never reaches the file.
    EXPECT_THROW(c.open(p), db::Error);
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("connect talirka_nikdo@")) << text.constData();
    EXPECT_FALSE(text.contains("tajne-heslo-123"));
}

} // namespace
