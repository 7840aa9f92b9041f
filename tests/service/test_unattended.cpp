/*
 * Runs the built program as a separate process without any display variable, with a temporary home
 * whose talirka.ini holds the test database's connection, and judges it by exit status, standard
 * error and the files it leaves. Run collects the status and error text, and the archive name
 * follows the same SQL_ plus date rule as the window test. The expected statuses are 0 for
 * success, 1 for a refused connection and 2 for a bad command line, which also prints the usage
 * text.
 */
#include "backupfixture.h"
#include "stock/stockfixture.h"

#include <QDate>

using namespace testing_support;

namespace {

// The program run from a timer: no display, the connection from talirka.ini in its folder.
struct Outcome {
    // Stays -1 when the process ran past the time limit and was killed.
    int status = -1;
    QString err;
};

class Unattended : public ::testing::Test {
protected:
    TestDatabase db;
    QTemporaryDir home;
    QTemporaryDir target;

    void writeIni(const QString& password) {
        const auto p = db.params();
        QFile ini(home.filePath("talirka.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The port goes through arg(int); the four strings go through one multi-argument arg call,
        // which substitutes them in a single pass, so a % inside a password is not read as a
        // placeholder.
        ini.write(QString("[LogOn]\nIP=127.0.0.1\nSqlport=%1\nSocket=%2\nUser=%3\nPassword=%4\nDatabase=%5\n")
                      .arg(p.port)
                      .arg(p.socket, p.user, password, p.database)
                      .toUtf8());
    }
    Outcome run(const QStringList& args) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        // Removing all three forces the program onto its no-display path even when the test host
        // has a desktop.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("TALIRKA_SETTINGS", home.filePath("talirka.INI"));
        p.setProcessEnvironment(env);
        p.start(TALIRKA_EXECUTABLE, QStringList{"--home", home.path()} + args);
        // A run longer than 60 seconds is killed and returned as the default Outcome, status -1.
        if (!p.waitForFinished(60000)) {
            p.kill();
            return {};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    QString archive() const { return target.filePath("SQL_" + QDate::currentDate().toString("yyyyMMdd") + ".zip"); }
};

} // namespace

TEST_F(Unattended, BackupThenCheckSucceedWithoutADisplay) {
    writeIni(db.params().password);
    // The card holds 4 with nothing received, so the check reports 4 against 0, corrects the
    // balance and writes kontrolastavu.txt into the home.
    stock_test::addCard(db, "10000101", 10, 4);   // nothing received: the check sets it to 0
    const Outcome r = run({"--backup", target.path(), "--check"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(archive()));
    EXPECT_TRUE(r.err.contains("Data uložena do souboru " + archive() + "!")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("10000101 Mouka hladká                   - na kartě:       4.0000, vypočtené:       0.0000"))
        << r.err.toStdString();
    EXPECT_DOUBLE_EQ(stock_test::balance(db, "10000101"), 0);
    EXPECT_TRUE(QFile::exists(home.filePath("kontrolastavu.txt")));
}

TEST_F(Unattended, CleanCheckSaysSoAndSucceeds) {
    writeIni(db.params().password);
    const Outcome r = run({"--check"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.trimmed(), "Nebyl nalezen problém při kontrole dat!");
}

TEST_F(Unattended, WrongPasswordFailsWithTheReasonAndNoArchive) {
    writeIni("spatne-heslo");
    const Outcome r = run({"--backup", target.path()});
    EXPECT_EQ(r.status, 1);
    // The database's refusal reaches standard error, and the archive is not started.
    EXPECT_TRUE(r.err.contains("Access denied")) << r.err.toStdString();
    EXPECT_TRUE(filesIn(target.path()).isEmpty());
}

TEST_F(Unattended, WrongCommandLineShowsTheUsage) {
    writeIni(db.params().password);
    // Each argument list is refused: --backup without a folder, an unknown option after --check,
    // and --backup followed directly by --check.
    for (const QStringList& args : {QStringList{"--backup"}, QStringList{"--check", "--nevim"},
                                    QStringList{"--backup", "--check"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith("talirka: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("\nPoužití: talirka")) << r.err.toStdString();
    }
    EXPECT_TRUE(filesIn(target.path()).isEmpty());
}
