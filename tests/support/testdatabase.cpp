/*
 * Provides the databases the tests run against, on the server the test script started.
 * serverParams reads that server's address from the environment. TestDatabase creates a database
 * under a random name through its own fixture account, optionally installs the schema, and drops
 * the database at destruction. params and paramsOnNode hand the program the same database under
 * the program's account, which keeps the program's sessions apart from the fixture's connection.
 * StartedSession runs the real data-module start-up over a temporary program folder, and DbTest
 * builds a fresh database and session for each test and tears them down session first.
 */
#include "support/testdatabase.h"

#include <QFile>

#include "db/sqltext.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>
#include <unistd.h>

namespace testing_support {

db::ConnectionParams serverParams() {
    // Only the server scripts/test started, never one found at the usual port.
    if (!qEnvironmentVariableIsSet("TALIRKA_TEST_SOCKET") && !qEnvironmentVariableIsSet("TALIRKA_TEST_PORT"))
        throw db::Error(2002, "no test database server: run the tests through scripts/test");
    db::ConnectionParams p;
    p.socket = qEnvironmentVariable("TALIRKA_TEST_SOCKET");
    p.host = qEnvironmentVariableIsSet("TALIRKA_TEST_HOST") ? qEnvironmentVariable("TALIRKA_TEST_HOST") : "127.0.0.1";
    p.port = qEnvironmentVariableIntValue("TALIRKA_TEST_PORT");
    p.user = qEnvironmentVariable("TALIRKA_TEST_USER");
    p.password = qEnvironmentVariable("TALIRKA_TEST_PASSWORD");
    p.connectTimeout = 5;
    return p;
}

TestDatabase::TestDatabase(bool install) {
    // The process id plus a random number keeps the databases of parallel test processes apart.
    name_ = QString("t_%1_%2").arg(getpid()).arg(QRandomGenerator::global()->generate() % 1000000000u);
    // The fixture's own statements run under an account of their own (scripts/test creates it), so
    // that the program's "same account already connected" check sees only the connections a test
    // opens on purpose; it also creates the database, which the program's account may not.
    auto own = serverParams();
    if (qEnvironmentVariableIsSet("TALIRKA_TEST_FIXTURE_USER")) {
        own.user = qEnvironmentVariable("TALIRKA_TEST_FIXTURE_USER");
        own.password = qEnvironmentVariable("TALIRKA_TEST_FIXTURE_PASSWORD");
    }
    try {
        admin_.open(own);
    } catch (const db::Error& e) {
        ADD_FAILURE() << "the test database server is not reachable: " << e.what()
                      << " (run the tests through scripts/test)";
        throw;
    }
    // The first connection has no database, since it does not exist yet; the connection is then
    // opened again with the new database as default, so that exec, scalar and admin() work inside
    // it.
    admin_.exec("create database " + name_ + " character set utf8 collate utf8_unicode_ci");
    own.database = name_;
    admin_.open(own);
    // This connection exchanges statements and results in cp1250.
    admin_.exec("set names cp1250");
    // On a cluster the test's own reads see what every node committed before them.
    if (!clusterPorts().isEmpty()) admin_.exec("set session wsrep_sync_wait = 1");
    if (install) schema::run(admin_, QString::fromUtf8(schema::installSql()));
}

TestDatabase::~TestDatabase() {
    try {
        admin_.exec("drop database if exists " + name_);
    } catch (...) {
    }
}

db::ConnectionParams TestDatabase::params() const {
    auto p = serverParams();
    p.database = name_;
    return p;
}

QList<int> clusterPorts() {
    QList<int> out;
    // For example, "3306,3307," gives 3306 and 3307; empty parts are skipped, and a part that is
    // not a number becomes 0.
    for (const QString& p : qEnvironmentVariable("TALIRKA_CLUSTER_PORTS").split(',', Qt::SkipEmptyParts)) out << p.toInt();
    return out;
}

int deadPort() {
    // The system picks a free port, and the server stops listening when s is destroyed on return,
    // so nothing listens there afterwards unless another process takes the port in the meantime.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

db::ConnectionParams TestDatabase::paramsOnNode(int i) const {
    auto p = params();
    const auto ports = clusterPorts();
    if (ports.isEmpty()) return p;
    // A node is reached over TCP, so the socket is cleared; node indexes wrap around, so with two
    // ports node 2 uses the first port again.
    p.socket.clear();
    p.host = "127.0.0.1";
    p.port = ports[i % ports.size()];
    return p;
}

void TestDatabase::exec(const QString& sql) { admin_.exec(sql); }

void TestDatabase::script(const QString& sql) { schema::run(admin_, sql); }

void TestDatabase::addCanteen(const QString& nazev, const QString& oznac) {
    // The program creates this table at start; a test that fills it first makes it the same way.
    admin_.exec("CREATE TABLE IF NOT EXISTS `jidelny` (`id` int(6) NOT NULL AUTO_INCREMENT, `nazev` varchar(50) "
                "DEFAULT NULL, `oznac` char(1) NOT NULL DEFAULT \"\", PRIMARY KEY (`id`)) ENGINE=InnoDB DEFAULT "
                "CHARSET=utf8 COLLATE=utf8_unicode_ci");
    admin_.exec(QString("insert into jidelny (nazev, oznac) values (%1, %2)").arg(sql::q(nazev), sql::q(oznac)));
}

QStringList TestDatabase::columnDefinitions(const QString& table) {
    // ifnull turns a missing default into "-" so it differs from an empty default, and empty
    // values such as a blank extra are left out of the joined text.
    const auto rs = admin_.query("select column_name, column_type, is_nullable, ifnull(column_default, '-'), extra "
                                 "from information_schema.columns where table_schema = database() and table_name = " +
                                 sql::q(table) + " order by ordinal_position");
    QStringList out;
    for (int i = 0; i < rs.rowCount(); ++i) {
        QStringList parts;
        for (int c = 0; c < rs.columnCount(); ++c)
            if (!rs.textAt(i, c).isEmpty()) parts << rs.textAt(i, c);
        out << parts.join(' ');
    }
    return out;
}

QString TestDatabase::scalar(const QString& sql) {
    const auto rs = admin_.query(sql);
    // An empty result gives an empty string.
    if (rs.isEmpty()) return {};
    return rs.at(0, 0).toString();
}

QString scalarOn(db::Connection& c, const QString& sql) {
    const auto rs = c.query(sql);
    if (rs.isEmpty()) return {};
    return rs.at(0, 0).toString();
}

void writeProgramConfig(const QString& programDir, const QString& database) {
    const auto server = serverParams();
    QFile ini(programDir + "/talirka.ini");
    if (!ini.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << ini.fileName().toStdString();
        return;
    }
    ini.write(QString("[LogOn]\nIP=127.0.0.1\nSqlport=%1\nUser=%2\nPassword=%3\nDatabase=%4\n")
                  .arg(server.port)
                  .arg(server.user, server.password, database)
                  .toUtf8());
}

core::Environment TestWorkstation::env(const QString& computerName) const {
    core::Environment e;
    e.programDir = dir.path();
    // Both the program folder and the settings file lie in this workstation's own temporary
    // folder, so two workstations never share settings.
    e.settingsPath = dir.path() + "/talirka.INI";
    e.computerName = computerName;
    return e;
}

StartedSession::StartedSession(TestDatabase& db, const QString& computerName, bool run) {
    // With run false, the session exists but is not started, so a test can prepare things first
    // and then call start().
    session = std::make_unique<app::Session>(ws.env(computerName), prompter);
    if (run) start(db);
}

void StartedSession::start(TestDatabase& db) { app::DataModuleStartup(*session).run(db.params()); }

void DbTest::SetUp() {
    db = std::make_unique<TestDatabase>();
    started = std::make_unique<StartedSession>(*db);
}

void DbTest::TearDown() {
    // The session is released before the database it uses is dropped.
    started.reset();
    db.reset();
}

} // namespace testing_support
