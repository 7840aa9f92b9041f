#include "db/connection.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A private server of this test alone (scripts/mariadb-local), which the test restarts on its port.
struct PrivateServer {
    QTemporaryDir dir;
    QString script = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../scripts/mariadb-local");
    int port = 0;
    QString password;

    QString run(const QStringList& args, const QString& keepPort = {}) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove("TALIRKA_TLS_DIR");
        if (!keepPort.isEmpty()) env.insert("TALIRKA_DB_PORT", keepPort);
        p.setProcessEnvironment(env);
        p.start(script, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            ADD_FAILURE() << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    PrivateServer() {
        port = run({"start", dir.path()}).section(' ', 0, 0).toInt();
        password = run({"account", dir.path(), "kuchyne"});
    }
    ~PrivateServer() { run({"stop", dir.path()}); }
    void restart() {
        run({"stop", dir.path()});
        run({"start", dir.path()}, QString::number(port));
    }
    // Every workstation of the school signs in with the same account.
    db::ConnectionParams params() const {
        db::ConnectionParams p;
        p.host = "127.0.0.1";
        p.port = port;
        p.user = "kuchyne";
        p.password = password;
        p.connectTimeout = 5;
        return p;
    }
};

} // namespace

// After a server restart the id of workstation A's old session belongs to whoever connected with
// it since: A's reconnect must not end workstation B's session and its open transaction.
TEST(Reconnect, AfterAServerRestartAnotherWorkstationsSessionIsLeftAlone) {
    PrivateServer server;
    ASSERT_NE(server.port, 0);
    {
        db::Connection setup;
        setup.open(server.params());
        setup.exec("create database kuchyn");
        setup.exec("create table kuchyn.sklad (id int primary key, mnozstvi int) engine=InnoDB");
        setup.exec("insert into kuchyn.sklad values (1, 10)");
    }
    // A's session gets an id well above those the server's own start-up takes.
    unsigned long aId = 0;
    {
        std::vector<std::unique_ptr<db::Connection>> filler;
        while (aId < 20) {
            filler.push_back(std::make_unique<db::Connection>());
            filler.back()->open(server.params());
            aId = filler.back()->threadId();
        }
    }
    db::Connection a;
    a.open(server.params());
    aId = a.threadId();

    server.restart();
    // B (another workstation) connects until it holds the id A's session had.
    std::vector<std::unique_ptr<db::Connection>> tries;
    db::Connection* b = nullptr;
    for (int i = 0; i < 200 && !b; ++i) {
        tries.push_back(std::make_unique<db::Connection>());
        tries.back()->open(server.params());
        if (tries.back()->threadId() == aId) b = tries.back().get();
        ASSERT_LE(tries.back()->threadId(), aId) << "the server's ids passed A's old one";
    }
    ASSERT_NE(b, nullptr);
    b->begin();
    b->exec("update kuchyn.sklad set mnozstvi = 7 where id = 1");

    // A meets the restart, then connects again.
    EXPECT_THROW(a.query("select 1"), db::Error);
    EXPECT_EQ(a.query("select 2 as n").integer(0, "n"), 2);

    // B's transaction is still open and commits.
    EXPECT_EQ(b->query("select mnozstvi from kuchyn.sklad where id = 1").integer(0, "mnozstvi"), 7);
    EXPECT_NO_THROW(b->commit());
    EXPECT_EQ(a.query("select mnozstvi from kuchyn.sklad where id = 1").integer(0, "mnozstvi"), 7);
}
