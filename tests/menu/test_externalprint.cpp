// The organisation's own menu layouts: a menu-printing program named in talirka.ini makes the
// files from a template the cook chooses; without a program that starts, the built-in report prints.
#include "menufixture.h"

#include "core/inifile.h"
#include "menu/menuprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace menu_testing;

namespace {

// The program folder comes from the session, and the organisation id is set to 12345678, so
// templates are named 12345678_N.fr3 in that folder.
class ExternalPrint : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        dir = session().env.programDir;
        db->exec("update ident set ico = '12345678'");
    }
    // Each template file only holds the text "vzor"; the tests only need the file names.
    void templates(std::initializer_list<int> numbers) {
        for (int n : numbers) write(QString("12345678_%1.fr3").arg(n), "vzor");
    }
    void write(const QString& name, const QByteArray& text) { write(dir, name, text); }
    void write(const QString& folder, const QString& name, const QByteArray& text) {
        QFile f(folder + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A program that records its command line and leaves the files a menu-printing program leaves,
    // installed in a folder of its own and named in talirka.ini by its absolute path (or, with
    // `setting`, by that text).
    void stub(const QString& name, bool makesPdf = true, const QString& folder = {}, const QString& setting = {}) {
        // By default the stub sits in its own temporary folder, outside the program folder.
        const QString where = folder.isEmpty() ? bin.path() : folder;
        // The script appends its arguments to args.txt in that folder. In its working folder it
        // writes jidelnicek.pdf only when makesPdf is set, and always writes jidelnicek.1.jpg.
        write(where, name, QByteArray("#!/bin/sh\necho \"$@\" >> \"" + bin.path().toUtf8() + "/args.txt\"\n") +
                        (makesPdf ? "printf '%%PDF-1.4' > jidelnicek.pdf\n" : "") + "printf 'obrazek' > jidelnicek.1.jpg\n");
        // Only the owner may read, write and run the script.
        QFile::setPermissions(where + '/' + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        core::IniFile ini(session().env.configPath());
        // The Program key of section Jidelnicek gets the absolute path unless a setting text is
        // given.
        ini.writeString("Jidelnicek", "Program", setting.isEmpty() ? where + '/' + name : setting);
        ASSERT_TRUE(ini.save());
    }
    // Returns an empty string when args.txt does not exist, which means the stub never ran.
    QString args() {
        QFile f(bin.filePath("args.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    QString dir;
    QTemporaryDir bin;
};

} // namespace

TEST_F(ExternalPrint, TheChosenTemplateGoesToTheProgramWithTheFirstShownDay) {
    // Number 4 is missing, so 5 is not counted: templateCount gives 3.
    templates({1, 2, 3, 5});
    stub("tjidelnicek.sh");
    auto m = editor({2026, 3, 4});
    m->open();
    menu::MenuPrint print(session());
    EXPECT_EQ(print.templateCount("12345678"), 3);
    QStringList opened;
    print.openFile = [&](const QString& p) { opened << p; };
    // The answer has spaces around it and is still read as template 2.
    prompter().answerInput(QString(" 2 "));
    ASSERT_TRUE(print.print(*m));
    EXPECT_EQ(prompter().records().front().message.caption, "Tisk lístku special");
    EXPECT_EQ(prompter().lastText(), "Zadejte číslo vzoru pro tisk (1 - 3)");
    // The arguments are the organisation id, the template number and the first shown day. With
    // today Wednesday 4 March 2026, that day is Monday 9 March.
    EXPECT_EQ(args(), "12345678 2 09.03.2026");
    EXPECT_EQ(opened, QStringList{dir + "/jidelnicek.pdf"});
    QFile jpeg(dir + "/jidelnicek.jpg");
    // The stub's jidelnicek.1.jpg ends up in the program folder as jidelnicek.jpg.
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly)) << "the program's picture under the uploaded name";
    EXPECT_EQ(jpeg.readAll(), "obrazek");

    // Weekend mode: Saturday's date.
    QFile::remove(bin.filePath("args.txt"));
    // In weekend mode the date is Saturday of the same shown week, 14 March.
    m->setWeekend(true);
    prompter().answerInput(QString("3"));
    ASSERT_TRUE(print.print(*m));
    EXPECT_EQ(args(), "12345678 3 14.03.2026");
}

TEST_F(ExternalPrint, AnAnswerOutsideTheTemplatesEndsThePrintSilently) {
    templates({1, 2, 3});
    stub("tjidelnicek.sh");
    auto m = editor({2026, 3, 4});
    m->open();
    menu::MenuPrint print(session());
    print.openFile = [](const QString&) { ADD_FAILURE() << "nothing to open"; };
    // These are a non-number, 0, 4 (one above the count of 3), and no answer, meaning the question
    // was cancelled.
    for (const std::optional<QString>& answer : {std::optional<QString>("abc"), std::optional<QString>("0"),
                                                 std::optional<QString>("4"), std::optional<QString>()}) {
        SCOPED_TRACE(answer.value_or("storno").toStdString());
        prompter().clear();
        prompter().answerInput(answer);
        EXPECT_FALSE(print.print(*m));
        // Only the question is recorded: no error message follows a rejected answer.
        EXPECT_EQ(prompter().records().size(), 1u) << "only the question";
        EXPECT_EQ(args(), "");
        EXPECT_FALSE(QFile::exists(dir + "/jidelnicek.pdf"));
    }
}

TEST_F(ExternalPrint, OneTemplateAsksNothing) {
    templates({1});
    stub("tjidelnicek.sh");
    auto m = editor({2026, 3, 4});
    m->open();
    menu::MenuPrint print(session());
    print.openFile = [](const QString&) {};
    ASSERT_TRUE(print.print(*m));
    EXPECT_EQ(args(), "12345678 1 09.03.2026");
    EXPECT_TRUE(prompter().texts().isEmpty());
}

TEST_F(ExternalPrint, AProgramLeavingNoPdfIsTold) {
    templates({1});
    stub("tjidelnicek.sh", false);
    auto m = editor({2026, 3, 4});
    m->open();
    menu::MenuPrint print(session());
    print.openFile = [](const QString&) { ADD_FAILURE() << "nothing to open"; };
    EXPECT_FALSE(print.print(*m));
    EXPECT_EQ(prompter().texts(), QStringList{"Tiskový program nevytvořil jidelnicek.pdf."});
    EXPECT_FALSE(QFile::exists(dir + "/jidelnicek.jpg")) << "no picture to upload";
}

TEST_F(ExternalPrint, AWindowsProgramLeavesThePrintToTheBuiltInReportAndIsToldOnce) {
    templates({1});
    // Nothing is written to talirka.ini here, and the file gets no execute permission.
    write("tjidelnicek.exe", "MZ\x90\x00");   // the default name, not a program of this system
    auto m = editor({2026, 3, 4});
    m->open();
    menu::MenuPrint print(session());
    int opened = 0;
    print.openFile = [&](const QString&) { ++opened; };
    // Both rounds print through the built-in report and open its file, but the message appears
    // only once.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(print.print(*m));
        EXPECT_TRUE(QFile::exists(dir + "/jidelnicek.jpg"));
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(prompter().texts(),
              QStringList{"Tiskový program tjidelnicek.exe nelze spustit, jídelní lístek vytiskne Talírka."});
}

TEST_F(ExternalPrint, NoOrganisationIdMeansTheBuiltInReport) {
    templates({1});
    stub("tjidelnicek.sh");
    // With an empty id, even a template named _1.fr3 does not make the program run.
    db->exec("update ident set ico = ''");
    write("_1.fr3", "vzor");
    auto m = editor({2026, 3, 4});
    m->open();
    menu::MenuPrint print(session());
    print.openFile = [](const QString&) {};
    ASSERT_TRUE(print.print(*m));
    EXPECT_EQ(args(), "");
    EXPECT_TRUE(QFile::exists(dir + "/jidelnicek.jpg"));
}

// Anyone who may write the program folder could plant a printer there: a program named without
// a path is looked up on PATH only, and one in the program folder never runs, even when PATH
// names that folder or the working folder.
TEST_F(ExternalPrint, AProgramPlantedInTheProgramFolderNeverRuns) {
    templates({1});
    // PATH is saved so it can be restored after each round.
    const QByteArray path = qgetenv("PATH");
    // Tried once as a bare name looked up on PATH and once as an absolute path inside the program
    // folder.
    for (const QString& setting : {QString("tjidelnicek.sh"), dir + "/tjidelnicek.sh"}) {
        SCOPED_TRACE(setting.toStdString());
        stub("tjidelnicek.sh", true, dir, setting);
        // PATH puts the working folder and the program folder first, so a bare-name lookup would
        // find the planted script if those folders were searched.
        qputenv("PATH", (".:" + dir + ":" + path).toUtf8());
        auto m = editor({2026, 3, 4});
        m->open();
        menu::MenuPrint print(session());
        print.openFile = [](const QString&) {};
        const bool printed = print.print(*m);
        // PATH is restored straight after printing, before any check runs.
        qputenv("PATH", path);
        EXPECT_TRUE(printed);
        EXPECT_EQ(args(), "") << "the planted program ran";
        EXPECT_TRUE(QFile::exists(dir + "/jidelnicek.jpg")) << "the built-in report printed";
    }
    const QString refused = "Tiskový program tjidelnicek.sh nelze spustit, jídelní lístek vytiskne Talírka.";
    // Each of the two rounds gives one refusal message, and the built-in report prints instead.
    EXPECT_EQ(prompter().texts(), QStringList({refused, refused}));
}
