// The command line of the real program, run without a display: what it prints and how it ends.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Help prints this as its first line on standard output. After a wrong option it is the second
// line on standard error.
const QString kUsage = "Použití: talirka [--home SLOŽKA] [--backup SLOŽKA] [--check] [--help] [--version]";

// Status -1 stays when the program did not finish in time.
struct Outcome {
    int status = -1;
    QString out, err;
};

// No display and no platform plugin chosen: a window would end the program with an abort.
Outcome run(const QStringList& args, const QString& settingsDir) {
    // With the display variables and the platform removed, a window cannot open. With TALIRKA_HOME
    // removed, the home folder comes only from the arguments. The settings file is pointed into
    // the test's folder, so the test can see whether it was written.
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TALIRKA_HOME"}) env.remove(v);
    env.insert("TALIRKA_SETTINGS", settingsDir + "/talirka.INI");
    p.setProcessEnvironment(env);
    p.start(TALIRKA_EXECUTABLE, args);
    // After 30 seconds the process is killed and waited for. The default Outcome, with status -1
    // and empty texts, then fails any case.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    // An end that is not normal, such as by a signal, gives -2, which no case expects.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

struct LineCase {
    const char* name;
    QStringList args;      // {empty} is a folder without talirka.ini, {ini} one with it
    int status;
    QString firstLine;     // of standard output for status 0, else of standard error
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

} // namespace

TEST_P(CommandLine, StatusAndFirstLine) {
    const LineCase& c = GetParam();
    QTemporaryDir tmp;
    // prazdna stays empty. s-ini gets an empty talirka.ini, created by opening it for writing; it
    // is closed when the temporary QFile goes.
    QDir().mkpath(tmp.filePath("prazdna"));
    QDir().mkpath(tmp.filePath("s-ini"));
    QFile(tmp.filePath("s-ini/talirka.ini")).open(QIODevice::WriteOnly);
    // The placeholders are replaced in both the arguments and the expected line. For example,
    // {empty} becomes the temporary folder's prazdna path.
    const auto fill = [&](QString s) {
        return s.replace("{empty}", tmp.filePath("prazdna")).replace("{ini}", tmp.filePath("s-ini"));
    };
    QStringList args;
    for (const QString& a : c.args) args << fill(a);

    // The ws folder is never made. The program must not make it either.
    const Outcome r = run(args, tmp.filePath("ws"));
    SCOPED_TRACE(("talirka " + args.join(' ') + "\nstdout: " + r.out + "\nstderr: " + r.err).toStdString());
    EXPECT_EQ(r.status, c.status);
    const QString& text = c.status == 0 ? r.out : r.err;
    // section('\n', 0, 0) takes the text before the first newline, or all of it when there is
    // none.
    EXPECT_EQ(text.section('\n', 0, 0), fill(c.firstLine));
    if (c.status == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.out, "");
        // A one-line reason; a wrong option also shows how the command line goes.
        const QStringList lines = r.err.trimmed().split('\n');
        EXPECT_LE(lines.size(), 2);
        if (lines.size() == 2) EXPECT_EQ(lines[1], kUsage);
    }
    // Nothing started: no settings file, no trace, nothing written into the folders.
    EXPECT_FALSE(QFile::exists(tmp.filePath("ws/talirka.INI")));
    // The talirka.ini made above is still the only file in s-ini.
    EXPECT_EQ(QDir(tmp.filePath("s-ini")).entryList(QDir::Files), QStringList{"talirka.ini"});
}

// Each case's name becomes the name of its test. "talirka " TALIRKA_VERSION joins two string
// literals into one.
INSTANTIATE_TEST_SUITE_P(
    Program, CommandLine,
    ::testing::Values(
        LineCase{"help", {"--help"}, 0, kUsage},
        LineCase{"shortHelp", {"-h"}, 0, kUsage},
        LineCase{"version", {"--version"}, 0, "talirka " TALIRKA_VERSION},
        LineCase{"shortVersion", {"-v"}, 0, "talirka " TALIRKA_VERSION},
        LineCase{"helpWithAFolder", {"--home", "{ini}", "--help"}, 0, kUsage},
        LineCase{"unknownOption", {"--bogus"}, 2, "talirka: neznámá volba --bogus"},
        LineCase{"unknownShortOption", {"-x"}, 2, "talirka: neznámá volba -x"},
        LineCase{"unknownBeforeHelp", {"--bogus", "--help"}, 2, "talirka: neznámá volba --bogus"},
        LineCase{"homeWithoutFolder", {"--home"}, 2, "talirka: chybí hodnota volby --home"},
        LineCase{"backupWithoutFolder", {"--backup"}, 2, "talirka: chybí hodnota volby --backup"},
        LineCase{"backupFolderForgotten", {"--backup", "--check"}, 2, "talirka: chybí hodnota volby --backup"},
        LineCase{"strayArgument", {"navic"}, 2, "talirka: nečekaný argument navic"},
        LineCase{"homeMissing", {"--home", "/nonexistent"}, 2, "talirka: složka /nonexistent neexistuje"},
        LineCase{"homeWithoutIni", {"--home", "{empty}"}, 2, "talirka: ve složce {empty} chybí konfigurace talirka.ini"},
        LineCase{"homeWithoutIniForACheck", {"--home", "{empty}", "--check"}, 2,
                 "talirka: ve složce {empty} chybí konfigurace talirka.ini"},
        LineCase{"homeAfterEquals", {"--home={empty}", "--backup", "/tmp"}, 2,
                 "talirka: ve složce {empty} chybí konfigurace talirka.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each option must start a line of the help with a two-space indent. The help must also give the
// system configuration path and what exit status 2 means.
TEST(CommandLineHelp, NamesEveryOptionAndTheExitStatuses) {
    QTemporaryDir tmp;
    const Outcome r = run({"--help"}, tmp.path());
    ASSERT_EQ(r.status, 0);
    for (const char* line : {"  --home SLOŽKA", "  --backup SLOŽKA", "  --check", "  -h, --help", "  -v, --version"})
        EXPECT_TRUE(r.out.contains("\n" + QString::fromUtf8(line))) << line << "\n" << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("/etc/talirka/talirka.ini"));
    EXPECT_TRUE(r.out.contains("2 chybný příkazový řádek"));
}
