// "[LogOn] IP" as a list of servers: the first that answers, every failure named, and after a lost
// connection the next one.
#include "support/testdatabase.h"

#include "db/serverlist.h"

#include <QElapsedTimer>
#include <QTcpServer>

using namespace testing_support;

namespace {

db::ConnectionParams listOf(TestDatabase& db, const QString& list) {
    auto p = db.params();
    p.socket.clear();
    p.host = list;
    p.connectTimeout = 3;
    return p;
}

QString here(TestDatabase& db) { return "127.0.0.1:" + QString::number(db.params().port); }

// A workstation started on the list "this server, a dead one", noting each server it is told of.
struct ListedWorkstation {
    explicit ListedWorkstation(TestDatabase& db) : st(db, "KUCHYN", false) {
        st.s().serverChanged = [this](const QString& server) { told << server; };
        app::DataModuleStartup(st.s()).run(listOf(db, here(db) + ", 127.0.0.1:" + QString::number(deadPort())));
    }
    StartedSession st;
    QStringList told;
};

struct ParseCase {
    const char* name;
    const char* setting;
    QStringList expected; // host:port or the fault
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
class AddressList : public ::testing::TestWithParam<ParseCase> {};

} // namespace

TEST_P(AddressList, ReadsEveryAddress) {
    QStringList got;
    for (const auto& a : db::ServerList::parse(QString::fromUtf8(GetParam().setting), 3306))
        got << (a.fault.isEmpty() ? a.host + ":" + QString::number(a.port) : a.fault);
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AddressList,
    ::testing::Values(ParseCase{"one", "10.0.0.5", {"10.0.0.5:3306"}},
                      ParseCase{"three_with_ports", "10.0.0.1, 10.0.0.2:3307 ,sql3:3308",
                                {"10.0.0.1:3306", "10.0.0.2:3307", "sql3:3308"}},
                      ParseCase{"empty_element", "10.0.0.1,,10.0.0.3", {"10.0.0.1:3306", "prázdná adresa", "10.0.0.3:3306"}},
                      ParseCase{"bad_ports", "10.0.0.1:abc, 10.0.0.2:0, 10.0.0.3:70000, :3306",
                                {"chybný port", "chybný port", "chybný port", "prázdná adresa"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The workstation starts on the first server that answers; the ones before it are passed over.
TEST(ServerList, StartsOnTheFirstServerThatAnswers) {
    TestDatabase db;
    const QString dead = "127.0.0.1:" + QString::number(deadPort());
    StartedSession st(db, "KUCHYN", false);
    app::DataModuleStartup(st.s()).run(listOf(db, dead + ", 127.0.0.1:x, " + here(db)));
    EXPECT_EQ(st.s().dm.servers->current(), here(db));
    EXPECT_EQ(scalarOn(st.s().conn(), "select count(*) from zamky where nazev = \"prac.prac_kuchyn\""), "1");
}

// A server that takes the connection and never greets is passed over after the connection timeout,
// not after the much longer read timeout; the start-up message names it.
TEST(ServerList, AServerThatNeverAnswersIsLeftAfterTheConnectionTimeout) {
    TestDatabase db;
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString mute = "127.0.0.1:" + QString::number(silent.serverPort());
    {
        StartedSession st(db, "KUCHYN", false);
        QElapsedTimer t;
        t.start();
        app::DataModuleStartup(st.s()).run(listOf(db, mute + ", " + here(db)));
        EXPECT_LT(t.elapsed(), 3000 + 2500) << "waited past the 3 s connection timeout";
        EXPECT_EQ(st.s().dm.servers->current(), here(db));
    }
    StartedSession st(db, "KUCHYN", false);
    QElapsedTimer t;
    t.start();
    try {
        app::DataModuleStartup(st.s()).run(listOf(db, mute + ", " + mute));
        ADD_FAILURE() << "started";
    } catch (const db::Error& e) {
        EXPECT_LT(t.elapsed(), 2 * 3000 + 2500);
        const QStringList lines = e.text().split('\n');
        ASSERT_EQ(lines.size(), 3) << e.text().toStdString();
        EXPECT_TRUE(lines[1].startsWith(mute + " – ")) << lines[1].toStdString();
    }
}

// No server answers: the start-up message names every address and why it was not used.
TEST(ServerList, TheStartUpMessageNamesEveryAddressTried) {
    TestDatabase db;
    const int port = deadPort();
    const QString dead = "127.0.0.1:" + QString::number(port);
    StartedSession st(db, "KUCHYN", false);
    try {
        app::DataModuleStartup(st.s()).run(listOf(db, dead + ",, 127.0.0.1:x"));
        ADD_FAILURE() << "started";
    } catch (const db::Error& e) {
        const QStringList lines = e.text().split('\n');
        ASSERT_EQ(lines.size(), 4) << e.text().toStdString();
        EXPECT_EQ(lines[0], "K žádnému serveru se nelze připojit:");
        EXPECT_TRUE(lines[1].startsWith(dead + " – Can't connect to server on '127.0.0.1'")) << lines[1].toStdString();
        EXPECT_EQ(lines[2], "prázdná adresa");
        EXPECT_EQ(lines[3], "127.0.0.1:x – chybný port");
    }
}

// The connection is lost: the next statement fails, the one after it connects to the next server of
// the list (here round to the same one past a dead one), claims the buffer table again, and the
// workstation is told once which server it now uses.
TEST(ServerList, ALostConnectionGoesOnWithTheNextServer) {
    TestDatabase db;
    ListedWorkstation ws(db);
    auto& st = ws.st;
    auto& told = ws.told;
    auto& c = st.s().conn();
    db.exec("kill connection " + c.query("select connection_id() as id").text(0, "id"));
    EXPECT_THROW(c.query("select 1"), db::Error);
    EXPECT_EQ(scalarOn(c, "select count(*) from pracn"), "0") << "the buffers are there again";
    EXPECT_EQ(told, QStringList{here(db)});
    EXPECT_EQ(st.s().dm.servers->current(), here(db));
    EXPECT_EQ(db.scalar("select count(*) from zamky where nazev = \"prac.prac_kuchyn\""), "1");
}

// A cluster node cut off from the others answers every statement with 1047, and a commit it was
// replicating when it lost the majority with 1180 "… Not connected to Primary Component": the
// workstation takes either as a lost connection and goes on with the next server of its list. A
// commit that fails for any other reason keeps its session.
struct NodeAnswer {
    const char* name;
    const char* signal;
    unsigned number;  // as the program reports it
    bool lost;
};
void PrintTo(const NodeAnswer& c, std::ostream* os) { *os << c.name; }
class NodeAnswers : public ::testing::TestWithParam<NodeAnswer> {};

TEST_P(NodeAnswers, ANodeThatIsNoLongerReadyIsLeftForTheNextServer) {
    TestDatabase db;
    ListedWorkstation ws(db);
    auto& told = ws.told;
    auto& c = ws.st.s().conn();
    const QString before = c.query("select connection_id() as id").text(0, "id");
    try {
        c.exec(QString::fromUtf8(GetParam().signal));
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), GetParam().number);
    }
    EXPECT_EQ(c.isOpen(), !GetParam().lost) << "the session on that node is given up";
    EXPECT_EQ(c.query("select connection_id() as id").text(0, "id") != before, GetParam().lost);
    EXPECT_EQ(told, GetParam().lost ? QStringList{here(db)} : QStringList{});
    EXPECT_EQ(scalarOn(c, "select count(*) from pracn"), "0") << "the buffers are there again";
}

INSTANTIATE_TEST_SUITE_P(
    ServerList, NodeAnswers,
    ::testing::Values(
        NodeAnswer{"not_ready",
                   "signal sqlstate '08S01' set mysql_errno = 1047, "
                   "message_text = 'WSREP has not yet prepared node for application use'",
                   1047, true},
        NodeAnswer{"majority_lost_at_commit",
                   "signal sqlstate 'HY000' set mysql_errno = 1180, message_text = 'Error while appending "
                   "streaming replication fragment(provider status: Not connected to Primary Component)'",
                   db::Connection::kNodeNotReady, true},
        NodeAnswer{"other_commit_error",
                   "signal sqlstate 'HY000' set mysql_errno = 1180, message_text = 'Got error 28 during COMMIT'",
                   1180, false}),
    [](const auto& info) { return std::string(info.param.name); });
