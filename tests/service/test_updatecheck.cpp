/*
 * Tests the update check that reads a version file and may download an installer over FTP, against
 * local Python FTP servers started per test and a temporary program folder whose program file has
 * a fixed modification time. prenosVerze answers 'A' when a newer release's installer is on disk,
 * 'N' when nothing is newer or the version line is unusable, and 'E' on failure, with the reason
 * as the last line of ftplog/vkadlin.log. The cases cover stamp comparison, digest and size
 * checks, logs without the password, passive and active mode, TLS with its own authority, time
 * limits, interruption from the working window and writes staying in the program folder.
 */
#include "service/updatecheck.h"

#include "stock/stockfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

// pyftpdlib on 127.0.0.1 with one user and a home of its own, for one test; "tls" is a small
// explicit-FTPS server with the test server's certificate instead.
struct FtpServer {
    // The server's root; files go under korvat/talirka, the folder the check changes into.
    QTemporaryDir home;
    QProcess process;
    int port = 0;
    const QString user = "korvat";
    const QString password = "tajne-heslo-7";

    explicit FtpServer(const QString& mode = {}) {
        // Uses the system interpreter when present, otherwise whichever python3 is on PATH.
        const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        if (mode == "tls") {
            const QString tls = QFileInfo(qEnvironmentVariable("TALIRKA_TEST_TLS_CA")).path();
            process.start(python, {QT_TESTCASE_SOURCEDIR "/ftpsserver.py", home.path(), user, password,
                                   tls + "/server-cert.pem", tls + "/server-key.pem"});
        } else {
            process.start(python, {QT_TESTCASE_SOURCEDIR "/ftpserver.py", home.path(), user, password, mode});
        }
        // The server script prints its port as the first line of output; if none comes within 10 s
        // the port stays 0 and the test fails but goes on.
        if (process.waitForReadyRead(10000)) port = process.readLine().trimmed().toInt();
        if (!port) ADD_FAILURE() << "the FTP server did not start: " << process.readAllStandardError().toStdString();
    }
    // Killing and then waiting keeps the server process from outliving its temporary home.
    ~FtpServer() {
        process.kill();
        process.waitForFinished();
    }
    // When size exceeds the content's length the file is extended to it; -1 or a smaller size
    // keeps the content's length.
    void put(const QString& name, const QByteArray& content, qint64 size = -1) {
        QDir(home.path()).mkpath("korvat/talirka");
        QFile f(home.filePath("korvat/talirka/" + name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        // A huge file costs no disk: the rest is a hole.
        if (size > content.size()) f.resize(size);
    }
    // Only address, account and mode are set; tls, maxMegabytes and the time limits keep
    // FtpSettings' defaults.
    service::FtpSettings settings(bool passive = true) const {
        service::FtpSettings s;
        s.host = "127.0.0.1";
        s.port = QString::number(port);
        s.user = user;
        s.password = password;
        s.passive = passive;
        return s;
    }
};

// A program folder below a folder of its own (the logs go beside it), with a program file
// modified on 1 March 2025 at 07:59:59.
struct Workstation {
    QTemporaryDir root;
    // Members initialise in declaration order, so root exists before these paths are built from
    // it.
    QString programDir = root.filePath("talirka");
    QString programFile = programDir + "/talirka";
    Workstation() {
        QDir().mkpath(programDir);
        QFile f(programFile);
        f.open(QIODevice::WriteOnly);
        f.write("program");
        f.flush();
        // This modification time is what verze.log shows as the program's version and what the
        // server's stamp is compared with; a stamp one second later counts as newer.
        f.setFileTime(QDateTime(QDate(2025, 3, 1), QTime(7, 59, 59)), QFileDevice::FileModificationTime);
    }
    service::UpdateCheck check() const { return service::UpdateCheck(programDir, programFile); }
    // Lines are split on CRLF and a trailing empty piece dropped; an absent file reads as the
    // single line "(missing)" so comparisons fail readably.
    QStringList log(const QString& path) const {
        QFile f(QDir(programDir).filePath(path));
        if (!f.open(QIODevice::ReadOnly)) return {"(missing)"};
        QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        if (lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
};

// 13 bytes of header plus 50000 filler bytes, 50013 in all.
const QByteArray kInstaller = QByteArray("MZ installer ") + QByteArray(50000, 'x');
// The first line names the installer; the second holds tab-separated name, version and release
// stamp, optionally followed by a SHA-256 digest.
QByteArray versionFile(const QString& secondLine) { return ("setuptalsql\r\n" + secondLine + "\r\n").toUtf8(); }
// Lower-case hex SHA-256, the form placed in the version line's fourth field.
QString digestOf(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

} // namespace

struct StampCase {
    const char* name;
    QByteArray version;
    bool installerOnServer;
    // The character prenosVerze must return: 'A', 'N' or 'E'.
    char result;
};
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class UpdateStamps : public ::testing::TestWithParam<StampCase> {};

TEST_P(UpdateStamps, NewerReleaseDownloadsAndVerifiesTheInstaller) {
    const auto& c = GetParam();
    FtpServer server;
    Workstation ws;
    server.put("setuptalsql.ver", c.version);
    if (c.installerOnServer) server.put("setuptalsql.exe", kInstaller);
    auto check = ws.check();
    EXPECT_EQ(check.prenosVerze(server.settings()), QChar(c.result));
    // Only an 'A' result leaves the installer on disk.
    EXPECT_EQ(QFile::exists(check.installerPath()), c.result == 'A');
    if (c.result == 'A') {
        QFile f(check.installerPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), kInstaller);
    }
    // No .part file may remain after any result.
    EXPECT_FALSE(QFile::exists(check.installerPath() + ".part"));
    // verze.log starts with the local and server stamps, both written as year-month-day
    // hour:minute:second.
    QStringList verze = {"Verze programu: 2025-03-01 07:59:59",
                         "Verze internet: " + service::UpdateCheck::releaseStamp(c.version)};
    // The downloaded installer's release, so that the next check does not fetch it again.
    if (c.result == 'A') verze << "Instalační soubor verze: " + service::UpdateCheck::releaseStamp(c.version);
    EXPECT_EQ(ws.log("verze.log"), verze)
        << ws.log("verze.log").join('|').toStdString() << " / " << ws.log("ftplog/vkadlin.log").join('|').toStdString();
}

// A stamp one second newer downloads; an equal or older one does not; a one-line file or only two
// fields give 'N'; a stamp without fourteen digits or with letters, a wrong digest or an absent
// installer give 'E'; a matching digest still downloads.
INSTANTIATE_TEST_SUITE_P(
    Versions, UpdateStamps,
    ::testing::Values(
        StampCase{"oneSecondNewer", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00"), true, 'A'},
        StampCase{"equal", versionFile("talirka\t4.1.0.7\t2025-03-01 07:59:59"), true, 'N'},
        StampCase{"older", versionFile("talirka\t4.1.0.7\t2025-02-28 23:00:00"), true, 'N'},
        StampCase{"oneLine", "talirka\t4.1.0.7\t2025-03-01 08:00:00\r\n", true, 'N'},
        StampCase{"twoFields", versionFile("talirka\t2025-03-01 08:00:00"), true, 'N'},
        StampCase{"notFourteenDigits", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00"), true, 'E'},
        StampCase{"lettersInTheStamp", versionFile("talirka\t4.1.0.7\t2025-03-0x 08:00:00"), true, 'E'},
        StampCase{"digestMatches", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00\t" + digestOf(kInstaller)), true, 'A'},
        StampCase{"wrongDigest", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00\t" + digestOf("jiný")), true, 'E'},
        StampCase{"missingInstaller", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00"), false, 'E'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateCheck, LogsNameTheSettingsAndEveryReplyButNoPassword) {
    FtpServer server;
    Workstation ws;
    server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 07:59:59"));
    auto check = ws.check();
    ASSERT_EQ(check.prenosVerze(server.settings()), QChar('N'));
    const QStringList settings = {"127.0.0.1", QString::number(server.port), "korvat", "korvat/talirka",
                                  "setuptalsql.ver", "setuptalsql.exe", "true"};
    // kadlin.log lists the settings one per line: host, port, user, remote folder, version and
    // installer names and the passive flag, then an empty line.
    EXPECT_EQ(ws.log("ftplog/kadlin.log"), settings + QStringList{""});
    QStringList log = ws.log("ftplog/vkadlin.log");
    // The seven settings followed by seven server replies.
    ASSERT_EQ(log.size(), 14) << log.join('|').toStdString();
    // The passive mode's reply names the server's data port.
    EXPECT_TRUE(log[11].startsWith("229 Entering extended passive mode (|||")) << log[11].toStdString();
    log.removeAt(11);
    // 213 answers SIZE, so the version file's size is asked before it is fetched.
    const QString versionSize = QString("213 %1").arg(versionFile("talirka\t4.1.0.7\t2025-03-01 07:59:59").size());
    EXPECT_EQ(log, settings + QStringList({"257 \"/\" is the current directory.",
                                           "250 \"/korvat/talirka\" is the current directory.",
                                           "200 Type set to: Binary.", versionSize, "226 Transfer complete.",
                                           "221 Goodbye."}))
        << log.join('|').toStdString();
    // None of the three logs may contain the password.
    for (const char* log : {"ftplog/kadlin.log", "ftplog/vkadlin.log", "verze.log"})
        EXPECT_FALSE(ws.log(log).join('\n').contains(server.password)) << log;
}

TEST(UpdateCheck, PassiveOnlyWhenTheSettingIsExactlyTrue) {
    // Only the exact spelling True reads as passive; the check then runs against the server in the
    // mode read.
    for (const char* value : {"True", "true", "ano", ""}) {
        SCOPED_TRACE(value);
        core::IniFile ini;
        ini.writeString("LogOn", "FTPpassive", value);
        const bool passive = QString(value) == "True";
        // An empty value under the key reads as false, whereas a missing key defaults to passive.
        EXPECT_EQ(service::FtpSettings::read(ini).passive, passive);
        FtpServer server;
        Workstation ws;
        server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 07:59:59"));
        EXPECT_EQ(ws.check().prenosVerze(server.settings(passive)), QChar('N'));
        const QString log = ws.log("ftplog/vkadlin.log").join('\n');
        // Active mode logs the 200 data-connection reply and passive mode the 229 reply, never
        // both.
        EXPECT_EQ(log.contains("200 Active data connection established."), !passive) << log.toStdString();
        EXPECT_EQ(log.contains("229 Entering extended passive mode"), passive) << log.toStdString();
        // The seventh line of kadlin.log records the mode as true or false.
        EXPECT_EQ(ws.log("ftplog/kadlin.log").value(6), passive ? "true" : "false");
    }
}

TEST(UpdateCheck, DefaultsAreTheMakersAccountWithoutAServer) {
    // With no keys, the host is empty, so the check fails with the missing-server reason before
    // connecting.
    const auto s = service::FtpSettings::read(core::IniFile());
    EXPECT_EQ(s.host, "");
    EXPECT_EQ(s.port, "21");
    EXPECT_EQ(s.user, "korvat");
    EXPECT_EQ(s.password, "830961xyz");
    EXPECT_TRUE(s.passive);
}

struct UpdateFailureCase {
    const char* name;
    // Alters the server's files or the settings before the check runs.
    std::function<void(FtpServer&, service::FtpSettings&)> change;
    QString lastReplyStart;   // the server's reply before "221"; empty: no connection
    QString reason;           // the last line of vkadlin.log, after "E: "
};
void PrintTo(const UpdateFailureCase& c, std::ostream* os) { *os << c.name; }

class UpdateFailures : public ::testing::TestWithParam<UpdateFailureCase> {};

TEST_P(UpdateFailures, GiveEWithTheReasonInTheLog) {
    FtpServer server;
    Workstation ws;
    server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00"));
    server.put("setuptalsql.exe", kInstaller);
    auto s = server.settings();
    GetParam().change(server, s);
    auto check = ws.check();
    EXPECT_EQ(check.prenosVerze(s), QChar('E'));
    EXPECT_FALSE(QFile::exists(check.installerPath()));
    const QStringList log = ws.log("ftplog/vkadlin.log");
    EXPECT_EQ(log.last(), "E: " + GetParam().reason) << log.join('|').toStdString();
    // With TLS required, a 230 reply would mean the login went through unencrypted.
    if (s.tls) EXPECT_FALSE(log.join('\n').contains("230")) << "signed in without TLS";
    if (GetParam().lastReplyStart.isEmpty()) {
        // Seven setting lines plus the E: line: no server reply was logged at all.
        EXPECT_EQ(log.size(), 8) << log.join('|').toStdString();
    } else {
        ASSERT_GE(log.size(), 10);
        // The failing reply sits third from the end, before the 221 goodbye and the E: line.
        EXPECT_TRUE(log[log.size() - 3].startsWith(GetParam().lastReplyStart)) << log.join('|').toStdString();
    }
}

// Empty host and non-numeric port fail before any connection; the rest fail at the reply named in
// each case.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateFailures,
    ::testing::Values(
        UpdateFailureCase{"noServerSet", [](auto&, auto& s) { s.host = ""; }, "", "Není zadán server (FTP)."},
        UpdateFailureCase{"portNotANumber", [](auto&, auto& s) { s.port = "abc"; }, "", "Neplatný port serveru: abc"},
        UpdateFailureCase{"wrongPassword", [](auto&, auto& s) { s.password = "jine"; }, "530", "Login denied"},
        UpdateFailureCase{"missingFolder",
                    [](FtpServer& f, auto&) { QDir(f.home.filePath("korvat/talirka")).removeRecursively(); }, "550",
                    "Access denied to remote resource"},
        UpdateFailureCase{"missingVersionFile",
                    [](FtpServer& f, auto&) { QFile::remove(f.home.filePath("korvat/talirka/setuptalsql.ver")); }, "550",
                    "Remote file not found"},
        UpdateFailureCase{"garbageStamp",
                    [](FtpServer& f, auto&) { f.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t\x01\x02zz;rm -rf")); },
                    "226", "Neplatné datum verze na serveru: \x01\x02zz;rm -rf"},
        UpdateFailureCase{"hugeVersionFile",
                    [](FtpServer& f, auto&) { f.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00"), 1LL << 30); },
                    "213", "Soubor verze je větší než 64 kB."},
        UpdateFailureCase{"installerAboveTheConfiguredMaximum",
                    [](FtpServer& f, auto& s) {
                        // A 3 MiB installer against a maximum of 1 MB, refused at its SIZE reply.
                        s.maxMegabytes = 1;
                        f.put("setuptalsql.exe", kInstaller, 3 << 20);
                    },
                    "213", "Instalační soubor je větší než povolených 1 MB."},
        // FTPSSL=ano against a server without TLS: refused at AUTH TLS, before the password.
        UpdateFailureCase{"encryptionRequiredButNotOffered", [](auto&, auto& s) { s.tls = true; },
                          "500 Command \"AUTH\" not understood.", "Requested SSL level failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateCheck, SilentServerGivesEWithinTheTimeout) {
    // Connections are taken by the system but nobody answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Workstation ws;
    service::FtpSettings s;
    s.host = "127.0.0.1";
    s.port = QString::number(silent.serverPort());
    auto check = ws.check();
    // With a 2 s timeout the check must give up well within the 10 s bound asserted below.
    check.timeoutSeconds = 2;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(check.prenosVerze(s), QChar('E'));
    EXPECT_LT(t.elapsed(), 10000);
}

// A server that trickles 2 bytes a second never holds the check past its overall limit.
TEST(UpdateCheck, ASlowServerEndsWithinTheOverallLimit) {
    FtpServer server("slow");
    Workstation ws;
    server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00"));
    auto s = server.settings();
    // The overall limit caps the whole check at 3 s; the 8 s bound leaves room for connecting and
    // teardown.
    s.overallSeconds = 3;
    auto check = ws.check();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(check.prenosVerze(s), QChar('E'));
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_EQ(ws.log("ftplog/vkadlin.log").last(), "E: Kontrola nebyla hotova v povoleném čase 3 s.");
}

// A server whose SIZE differs from what it sends: the installer is refused, not kept cut at the
// announced size nor taken short.
TEST(UpdateCheck, AnInstallerOfAnotherSizeThanAnnouncedIsRefused) {
    // In both modes the installer's transferred length differs from the SIZE reply; either way it
    // is refused and not left on disk.
    for (const char* mode : {"lie", "short"}) {
        SCOPED_TRACE(mode);
        FtpServer server(mode);
        Workstation ws;
        server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00"));
        server.put("setuptalsql.exe", kInstaller);
        auto check = ws.check();
        EXPECT_EQ(check.prenosVerze(server.settings()), QChar('E'));
        EXPECT_FALSE(QFile::exists(check.installerPath()));
        EXPECT_EQ(ws.log("ftplog/vkadlin.log").last(), "E: Instalační soubor nemá velikost, kterou server ohlásil.");
    }
}

// FTPSSL=ano against a server that serves nothing before AUTH TLS: the installer comes over
// encrypted connections when FTPSSLCA names the authority that signed the server; the system's
// store does not know it.
TEST(UpdateCheck, OverFtpsTheInstallerComesOnlyFromAVerifiedServer) {
    // Without tlsCa the system store cannot verify the test server, so the check must fail before
    // logging in.
    for (bool withCa : {true, false}) {
        SCOPED_TRACE(withCa ? "with its authority" : "against the system store");
        FtpServer server("tls");
        Workstation ws;
        server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00"));
        server.put("setuptalsql.exe", kInstaller);
        auto s = server.settings();
        s.tls = true;
        // The variable names the authority file; the server's certificate and key lie in the same
        // folder.
        if (withCa) s.tlsCa = qEnvironmentVariable("TALIRKA_TEST_TLS_CA");
        auto check = ws.check();
        EXPECT_EQ(check.prenosVerze(s), withCa ? QChar('A') : QChar('E'));
        const QStringList log = ws.log("ftplog/vkadlin.log");
        QFile f(check.installerPath());
        if (withCa) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), kInstaller);
            EXPECT_TRUE(log.contains("226 Transfer complete.")) << log.join('|').toStdString();
        } else {
            EXPECT_FALSE(f.exists());
            EXPECT_TRUE(log.last().startsWith("E: ")) << log.join('|').toStdString();
            EXPECT_FALSE(log.contains("230 Login successful.")) << "signed in to a server it could not verify";
        }
    }
}

// The installer fetched once is remembered by its release stamp: the next start does not fetch it
// again (the server's copy changed meanwhile, the local one did not), a newer release is fetched.
TEST(UpdateCheck, ADownloadedInstallerIsNotFetchedAgainUntilANewerRelease) {
    FtpServer server;
    Workstation ws;
    server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00"));
    server.put("setuptalsql.exe", kInstaller);
    auto check = ws.check();
    ASSERT_EQ(check.prenosVerze(server.settings()), QChar('A'));
    // The third line of verze.log records which release the local installer belongs to.
    EXPECT_EQ(ws.log("verze.log").value(2), "Instalační soubor verze: 2025-03-01 08:00:00");
    // Changing only the server's installer must not cause a fetch: the next call still answers 'A'
    // and the local file keeps kInstaller.
    server.put("setuptalsql.exe", "jiny instalator");
    EXPECT_EQ(check.prenosVerze(server.settings()), QChar('A'));
    QFile f(check.installerPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kInstaller);
    f.close();
    // A newer stamp fetches the server's current installer and updates the recorded release.
    server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.8\t2025-04-01 08:00:00"));
    EXPECT_EQ(check.prenosVerze(server.settings()), QChar('A'));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "jiny instalator");
    EXPECT_EQ(ws.log("verze.log").value(2), "Instalační soubor verze: 2025-04-01 08:00:00");
}

// Everything the check writes stays in the program folder; nothing beside it.
TEST(UpdateCheck, NothingIsWrittenOutsideTheProgramFolder) {
    FtpServer server;
    Workstation ws;
    server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00"));
    server.put("setuptalsql.exe", kInstaller);
    ASSERT_EQ(ws.check().prenosVerze(server.settings()), QChar('A'));
    // The root holds only the program folder; logs and downloads stay inside it.
    EXPECT_EQ(QDir(ws.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"talirka"});
    EXPECT_EQ(QDir(ws.programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"ftplog", "setuptalsql.exe", "setuptalsql.ver", "talirka", "verze.log"}));
}

// The transfer runs beside the window: the window's timers keep firing, and "přerušit" on the
// working window ends a check a slow server would hold for long.
TEST(UpdateCheck, TheWindowStaysResponsiveAndPrerusitEndsTheCheck) {
    FtpServer server("slow");
    Workstation ws;
    // At 2 bytes a second, 200 padding bytes keep the version file's transfer running far past the
    // click at 1.5 s.
    server.put("setuptalsql.ver", versionFile("talirka\t4.1.0.7\t2025-03-01 08:00:00") + QByteArray(200, '#'));
    auto s = server.settings();
    s.overallSeconds = 60;
    auto check = ws.check();
    int ticks = 0;
    QTimer window;
    // A 100 ms timer; ten ticks or more show the event loop ran for over a second during the
    // transfer.
    QObject::connect(&window, &QTimer::timeout, [&] { ++ticks; });
    window.start(100);
    QString caption;
    // After 1.5 s, finds the visible top-level window named pracuji, keeps Button1's caption and
    // clicks it.
    QTimer::singleShot(1500, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "pracuji" && w->isVisible())
                if (auto* b = w->findChild<QPushButton*>("Button1")) {
                    caption = b->text();
                    b->click();
                }
    });
    QElapsedTimer t;
    t.start();
    // With no parent window the check still runs beside the event loop and returns 'E' once
    // interrupted.
    EXPECT_EQ(service::checkInBackground(check, s, nullptr), QChar('E'));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_GE(ticks, 10) << "the window's events waited for the transfer";
    EXPECT_EQ(caption, "přerušit");
    EXPECT_EQ(ws.log("ftplog/vkadlin.log").last(), "E: Kontrola byla přerušena.");
}
