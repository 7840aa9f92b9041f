/*
 * Starts the built program as a separate process, with its settings in a temporary home folder and
 * an offscreen, unattended environment. One suite starts it against a server that does not answer
 * or that refuses the login. It checks that the program ends by itself with a nonzero status and
 * leaves one stamped record in the screen folder. The other test kills a running program with
 * SIGSEGV and checks that a crash marker is left. It then checks that the next start runs the data
 * check, removes the marker and keeps running.
 */
#include "support/testdatabase.h"

#include "app/crashmarker.h"
#include "db/sqltext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/resource.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// A loopback port nobody listens on.
int closedPort() {
    // Binding a zeroed address to loopback lets the system choose a free port; the port is read
    // back and the socket closed, so nothing listens there afterwards.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

struct StartCase {
    const char* name;
    bool serverAnswers;   // false: a closed port; true: the test server with a wrong password
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class FailedStart : public ::testing::TestWithParam<StartCase> {};

} // namespace

TEST_P(FailedStart, LeavesADiagnosticRecordAndEndsWithAnErrorStatus) {
    QTemporaryDir home;
    // These credentials are used only in the closed-port case, where the connection fails before
    // any login.
    QString user = "root", password = "906386";
    int port = closedPort();
    std::unique_ptr<TestDatabase> db;
    if (GetParam().serverAnswers) {
        db = std::make_unique<TestDatabase>(false);
        // The process id in the user name keeps parallel runs apart. The user is created for both
        // host forms with one password, while the ini file gives it a different one, so the server
        // answers with a refused login.
        user = QString("tal_%1").arg(getpid());
        db->exec("create user if not exists '" + user + "'@'127.0.0.1' identified by 'spravne'");
        db->exec("create user if not exists '" + user + "'@'localhost' identified by 'spravne'");
        password = "spatne";
        port = serverParams().port;
    }
    {
        // The connection settings go into talirka.ini in the home folder, which the program is
        // started with through --home.
        QFile ini(home.path() + "/talirka.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[LogOn]\nIP=127.0.0.1\nSqlport=%1\nUser=%2\nPassword=%3\nDatabase=talirka\n")
                      .arg(port)
                      .arg(user, password)
                      .toUtf8());
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALIRKA_SETTINGS", home.path() + "/ws/talirka.INI");
    // A computer of its own: the cases run at the same time, and a second program on one
    // computer only hands over to the first.
    env.insert("TALIRKA_COMPUTERNAME", QString("TESTPC_%1").arg(GetParam().name));
    // Offscreen and unattended let the program run without a display or a user. TALIRKA_HOME is
    // removed so a value inherited from the test's environment cannot reach the child.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TALIRKA_UNATTENDED", "1");
    env.remove("TALIRKA_HOME");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(TALIRKA_EXECUTABLE, {"--home", home.path()});
    ASSERT_TRUE(program.waitForStarted(10000));
    // A failing start gets 40 s; a hanging program is killed so its output can still be read and
    // reported.
    const bool ended = program.waitForFinished(40000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    const std::string output = program.readAll().toStdString();
    // The test users are dropped before any ASSERT below can end the test.
    if (db) {
        db->exec("drop user if exists '" + user + "'@'127.0.0.1'");
        db->exec("drop user if exists '" + user + "'@'localhost'");
    }
    ASSERT_TRUE(ended) << "the program hangs; output:\n" << output;
    // A normal exit with a nonzero code means the program ended through its own exit and not by a
    // signal.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_NE(program.exitCode(), 0) << output;

    const QDir screen(home.path() + "/screen");
    const QStringList texts = screen.entryList({"*.txt"}, QDir::Files);
    ASSERT_TRUE(texts.contains("chyba.txt")) << output;
    // Exactly chyba.txt and one stamped .txt; the stem has 12 characters, like yymmddhhmmss.
    ASSERT_EQ(texts.size(), 2) << texts.join(", ").toStdString();
    const QString stem = QString(texts[0] == "chyba.txt" ? texts[1] : texts[0]).chopped(4);
    EXPECT_EQ(stem.size(), 12);
    // Every other file in the folder belongs to the same record.
    for (const QString& f : screen.entryList(QDir::Files))
        EXPECT_TRUE(f == "chyba.txt" || f.startsWith(stem + ".")) << f.toStdString();
    EXPECT_TRUE(screen.exists(stem + ".jpg"));
    EXPECT_TRUE(screen.exists(stem + ".log")) << "the connection attempt is in monitor.sql";
    // The picture is written as .jpg only; no .bmp file appears.
    EXPECT_TRUE(screen.entryList({"*.bmp"}, QDir::Files).isEmpty());
    QFile message(screen.filePath(stem + ".txt"));
    ASSERT_TRUE(message.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(message.readAll());
    // The message file holds the server's own error text for the case.
    EXPECT_TRUE(text.contains(GetParam().serverAnswers ? "Access denied" : "Can't connect")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Server, FailedStart,
                         ::testing::Values(StartCase{"doesNotAnswer", false}, StartCase{"wrongPassword", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real program ended by a segmentation fault, the way no error handler sees: it leaves the
// crash marker, and the next start checks the data as after any other unexpected error.
TEST(CrashedProgram, LeavesTheMarkerAndTheNextStartChecksTheData) {
    TestDatabase db;
    QTemporaryDir home;
    writeProgramConfig(home.path(), db.name());
    // Where the marker of an unhandled end is expected for this home folder.
    const QString marker = app::crashMarkerPath(home.path());
    // Both starts share this environment, including the computer name HAVARIE that names the
    // buffer table and its lock.
    auto start = [&](QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TALIRKA_SETTINGS", home.path() + "/ws/talirka.INI");
        env.insert("TALIRKA_COMPUTERNAME", "HAVARIE");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALIRKA_UNATTENDED", "1");
        // Temporary files go inside the home folder, which is removed with it.
        QDir(home.path()).mkpath("tmp");
        env.insert("TMPDIR", home.path() + "/tmp");
        env.remove("TALIRKA_HOME");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The segmentation fault is meant: no core file.
        p.setChildProcessModifier([] {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
        });
        p.start(TALIRKA_EXECUTABLE, {"--home", home.path()});
        ASSERT_TRUE(p.waitForStarted(10000));
    };
    // Up: its buffer table made and held.
    auto up = [&] {
        return db.scalar("select count(*) from information_schema.tables where table_schema = database() and "
                         "table_name = 'prac_HAVARIE'") == "1" &&
               db.scalar("select count(*) from zamky where nazev = 'prac.prac_havarie'") == "1";
    };

    QProcess first;
    start(first);
    bool running = false;
    // Polls every 100 ms, up to 300 times (30 s).
    for (int i = 0; i < 300 && !running; ++i) {
        QThread::msleep(100);
        running = up();
    }
    ASSERT_TRUE(running) << first.readAll().toStdString();
    // A program that is running normally has no marker.
    ASSERT_FALSE(QFile::exists(marker));
    ::kill(pid_t(first.processId()), SIGSEGV);
    ASSERT_TRUE(first.waitForFinished(20000));
    // CrashExit confirms that the signal ended the process, so no handler could have run.
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(QFile::exists(marker)) << first.readAll().toStdString();

    QProcess second;
    start(second);
    QString output;
    const QString clean = "Nebyl nalezen problém při kontrole dat!";
    // Reads the output every 100 ms, up to 600 times (60 s), until the clean-check text appears or
    // the program ends.
    for (int i = 0; i < 600 && !output.contains(clean) && second.state() == QProcess::Running; ++i) {
        second.waitForReadyRead(100);
        output += QString::fromUtf8(second.readAll());
    }
    // The state is taken before the kill, so it shows whether the program went on by itself after
    // the check.
    const bool stillRunning = second.state() == QProcess::Running;
    second.kill();
    second.waitForFinished(10000);
    output += QString::fromUtf8(second.readAll());
    EXPECT_TRUE(output.contains(app::kCrashCheckText)) << output.toStdString();
    EXPECT_TRUE(output.contains(clean)) << output.toStdString();
    EXPECT_TRUE(stillRunning) << "the program goes on after the check";
    // The marker is gone after the check.
    EXPECT_FALSE(QFile::exists(marker));
}
