/*
 * Tests the handler for unexpected errors: the record it leaves in the "screen" folder under the
 * program folder, the message it shows, and how it ends the program through its exit action. The
 * record is a picture, the message text, a copy of the statement trace and "chyba.txt". The
 * handler runs either over a test database session (ErrorHandlerTest) or over a temporary folder
 * with no database (Standalone). Each handler gets a fixed clock, so every stamped file name is
 * kStamp, and an exit action that records the status instead of ending the test process.
 * Parametrised suites vary which parts of the record can be written, which conversion errors only
 * warn, and which step of the handler fails.
 */
#include "app/osetrenichyb.h"
#include "support/testdatabase.h"
#include "ui/buffergrid.h"
#include "ui/rowstoreerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

using namespace testing_support;

namespace {

// The moment every handler here is given as its clock; kStamp is that moment as yymmddhhmmss
// (2025-02-03 14:05:09 gives 250203140509), the stem of every stamped record file.
const QDateTime kMoment(QDate(2025, 2, 3), QTime(14, 5, 9));
const QString kStamp = "250203140509";

// Gives an empty string when the file cannot be opened, so a missing record file fails the
// comparison instead of the test.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Plain files only, sorted by name, so the list compares equal to record() whatever order the
// handler wrote them in; a missing folder gives an empty list.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

// The expected screen folder: the stamped .txt and chyba.txt always, the .jpg and .log only when
// asked, sorted like filesIn; record(true, false) gives 250203140509.jpg, 250203140509.txt,
// chyba.txt.
QStringList record(bool picture, bool log) {
    QStringList files;
    if (picture) files << kStamp + ".jpg";
    if (log) files << kStamp + ".log";
    files << kStamp + ".txt" << "chyba.txt";
    files.sort();
    return files;
}

// Answers like the user but fails on every message.
class BrokenPrompter : public ui::Prompter {
public:
    // Throwing here lets BrokenHandlerStep check that the exit action is still reached when the
    // message cannot be shown.
    int ask(const ui::Message&) override { throw std::runtime_error("no display"); }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
};

// A handler over a program folder of its own, without a database; the end of the program is
// only recorded.
struct Standalone {
    // The exit lambda keeps the this pointer, so a Standalone has to stay where it was made for
    // exits to receive the statuses.
    explicit Standalone(const QString& dir, ui::Prompter& p) : handler(dir, p, nullptr) {
        handler.setExitAction([this](int status) { exits.push_back(status); });
        handler.setClock([] { return kMoment; });
    }
    // Every call in this file passes nullptr as the first argument of OsetreniChyb.
    void fail(std::exception_ptr e) { handler.OsetreniChyb(nullptr, e); }
    app::ErrorHandler handler;
    std::vector<int> exits;
};

} // namespace

class ErrorHandlerTest : public DbTest {
protected:
    // The exit action and the clock are set before install(), so no error reaching the installed
    // handler can end the test process or get a real time stamp.
    void SetUp() override {
        DbTest::SetUp();
        handler = std::make_unique<app::ErrorHandler>(session());
        handler->setExitAction([this](int status) { exits.push_back(status); });
        handler->setClock([] { return kMoment; });
        handler->install();
    }
    // The handler was built over the fixture's session, so it is dropped before the database
    // fixture tears that session down.
    void TearDown() override {
        handler.reset();
        DbTest::TearDown();
    }
    QString screen() { return session().env.programDir + "/screen"; }
    QString monitor() { return session().env.programDir + "/monitor.sql"; }
    // The statement goes through the session's connection, so it is both thrown and written to the
    // trace; if it ever succeeds, the test is marked failed and an empty exception pointer is
    // returned.
    std::exception_ptr failingStatement() {
        try {
            session().conn().exec("select * from neexistujici_tabulka");
        } catch (...) {
            return std::current_exception();
        }
        ADD_FAILURE() << "the statement did not fail";
        return {};
    }

    std::unique_ptr<app::ErrorHandler> handler;
    std::vector<int> exits;
};

TEST_F(ErrorHandlerTest, UnhandledDatabaseErrorLeavesTheRecordTellsAndEndsTheProgram) {
    // 120 statements before the failing one, more than the 100 the log repeats: the last 100 are
    // select 21 … select 119 (99 lines) plus the failing statement, which is why the first
    // repeated line must end in "select 21".
    for (int i = 0; i < 120; ++i) session().conn().exec(QString("select %1").arg(i));
    const auto error = failingStatement();
    const QString message = app::ErrorHandler::messageOf(error);
    ASSERT_TRUE(message.contains("neexistujici_tabulka")) << message.toStdString();

    handler->OsetreniChyb(nullptr, error);

    // Both the picture and the log are present, because the fixture has a trace file and the
    // default screen grab yields an image.
    EXPECT_EQ(filesIn(screen()), record(true, true));
    QImageReader picture(screen() + "/" + kStamp + ".jpg");
    EXPECT_EQ(picture.format(), "jpeg");
    EXPECT_FALSE(picture.read().isNull());
    EXPECT_EQ(readAll(screen() + "/" + kStamp + ".txt"), message + "\n");
    EXPECT_EQ(readAll(screen() + "/chyba.txt"), "Byla chyba!\n");

    // The log is the trace file with the last 100 statements written once more at its end.
    const QString log = readAll(screen() + "/" + kStamp + ".log");
    // The copy equals monitor.sql after the call and has the same modification second, so the
    // last-statements block is appended to the trace file itself before the file is copied.
    EXPECT_EQ(log, readAll(monitor()));
    // Takes the text after the last marker line and splits it into lines, dropping the empty one
    // after the final newline.
    QStringList last = log.section("-- last statements\n", -1).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(last.size(), 100);
    EXPECT_TRUE(last.first().endsWith(" select 21")) << last.first().toStdString();
    EXPECT_TRUE(last.last().endsWith(" select * from neexistujici_tabulka")) << last.last().toStdString();
    EXPECT_EQ(QFileInfo(screen() + "/" + kStamp + ".log").lastModified().toSecsSinceEpoch(),
              QFileInfo(monitor()).lastModified().toSecsSinceEpoch());
    // The trace keeps running after the handler, and the connection is closed before the single
    // exit with a nonzero status.
    EXPECT_TRUE(session().conn().trace().active());

    ASSERT_FALSE(prompter().records().empty());
    const ui::Message& shown = prompter().records().back().message;
    EXPECT_EQ(shown.caption, "Talírka SQL");
    EXPECT_EQ(shown.icon, ui::Icon::Stop);
    EXPECT_EQ(shown.buttons, QStringList({"OK"}));
    EXPECT_EQ(shown.text, "Neočekávaná chyba: \n" + message + "\nNutný restart programu!");

    EXPECT_FALSE(session().conn().isOpen());
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_NE(exits[0], 0);
}

// A long statement trace goes into the record by its last megabyte, cut at the start of a line.
TEST_F(ErrorHandlerTest, TheRecordKeepsOnlyTheEndOfALongTrace) {
    {
        // Pads monitor.sql with three times kCrashLogBytes of identical lines, so the record must
        // be cut to its end.
        QFile m(monitor());
        ASSERT_TRUE(m.open(QIODevice::Append));
        const QByteArray line = "2025-02-03 14:00:00.000 select jkpov, nazev from cenik order by nazev\n";
        for (qint64 written = 0; written < 3 * app::ErrorHandler::kCrashLogBytes; written += line.size()) m.write(line);
    }
    session().conn().exec("select 'the last one'");
    handler->OsetreniChyb(nullptr, failingStatement());
    const QString log = readAll(screen() + "/" + kStamp + ".log");
    // At most kCrashLogBytes and within 200 bytes of it: the copy starts at the first line start
    // inside the last kCrashLogBytes, not further on, and still ends with the appended block.
    EXPECT_LE(log.toUtf8().size(), app::ErrorHandler::kCrashLogBytes);
    EXPECT_GT(log.toUtf8().size(), app::ErrorHandler::kCrashLogBytes - 200);
    EXPECT_TRUE(log.startsWith("2025-02-03 14:00:00.000 select")) << log.left(80).toStdString();
    EXPECT_TRUE(log.contains(" select 'the last one'\n"));
    EXPECT_TRUE(log.contains("-- last statements\n"));
    EXPECT_TRUE(log.endsWith(" select * from neexistujici_tabulka\n"));
}

// trace says whether monitor.sql exists when the error comes; screenThere says whether the screen
// grab yields a picture.
struct RecordCase {
    const char* name;
    bool trace;
    bool screenThere;
};
// Names the case in gtest's output by its name field.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class ErrorRecord : public ErrorHandlerTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(ErrorRecord, LeavesOutOnlyWhatIsMissing) {
    const auto error = failingStatement();
    // Removing monitor.sql leaves nothing to copy, and an empty QImage from the grab leaves no
    // picture; every other file must still be written.
    if (!GetParam().trace) ASSERT_TRUE(QFile::remove(monitor()));
    if (!GetParam().screenThere) handler->setScreenGrab([] { return QImage(); });
    handler->OsetreniChyb(nullptr, error);
    EXPECT_EQ(filesIn(screen()), record(GetParam().screenThere, GetParam().trace));
    EXPECT_EQ(exits, std::vector<int>({app::ErrorHandler::kExitStatus}));
    // When the trace file was missing beforehand, the handler must not create it.
    EXPECT_FALSE(QFile::exists(monitor()) && !GetParam().trace) << "the handler must not start a trace file";
}

INSTANTIATE_TEST_SUITE_P(Files, ErrorRecord,
                         ::testing::Values(RecordCase{"everything", true, true}, RecordCase{"noTrace", false, true},
                                           RecordCase{"noScreen", true, false},
                                           RecordCase{"neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The guard catches the failed conversion of "abc" in row 0, column 1 and only warns: no screen
// folder, no exit, the connection stays open, the stored quantity stays 2.0 and the editor keeps
// the typed text.
TEST_F(ErrorHandlerTest, NonNumberInAQuantityCellOnlyWarnsAndTheGridGoesOn) {
    BufferGrid grid(session());
    ui::guardGridEditing(grid.view, grid.model, prompter(), ui::kRowErrorItem);
    const QString sql = "select MNOZSTVI from " + session().dm.pracTabulka;

    grid.type(0, 1, "abc");

    EXPECT_EQ(prompter().texts(), QStringList({"Chyba při vyplnění položky množství!"}));
    EXPECT_EQ(prompter().records().back().message.caption, "Talírka SQL");
    EXPECT_FALSE(QFileInfo::exists(screen()));
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(session().conn().isOpen());
    EXPECT_EQ(db->scalar(sql).toDouble(), 2.0);
    ASSERT_NE(grid.editor(), nullptr) << "the cell left editing";
    EXPECT_EQ(grid.editor()->text(), "abc");

    // A decimal comma is accepted ("5,5" is stored as 5.5), and this successful entry adds no
    // second message.
    grid.type(0, 1, "5,5");
    EXPECT_EQ(db->scalar(sql).toDouble(), 5.5);
    EXPECT_EQ(prompter().records().size(), 1u);
}

// error builds the exception to hand over; onlyWarning expects the quantity warning instead of the
// full handling.
struct EntryCase {
    const char* name;
    std::function<std::exception_ptr()> error;
    bool onlyWarning;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class QuantityEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(QuantityEntry, IsRecognisedByTheErrorTypeAndColumn) {
    QTemporaryDir dir;
    ui::ScriptedPrompter prompter;
    Standalone h(dir.path(), prompter);
    h.fail(GetParam().error());
    if (GetParam().onlyWarning) {
        EXPECT_EQ(prompter.texts(), QStringList({"Chyba při vyplnění položky množství!"}));
        EXPECT_TRUE(h.exits.empty());
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/screen"));
    } else {
        EXPECT_TRUE(prompter.lastText().startsWith("Neočekávaná chyba: \n"));
        EXPECT_EQ(h.exits, std::vector<int>({1}));
        EXPECT_TRUE(QFile::exists(dir.path() + "/screen/chyba.txt"));
    }
}

// A db::ConversionError on MNOZSTVI, CELKEM or lower-case "ucelkem" only warns; the same error on
// NAKUPCENA, or a std::runtime_error with the matching text, gets the full handling with exit
// status 1 and a record.
INSTANTIATE_TEST_SUITE_P(
    Columns, QuantityEntry,
    ::testing::Values(
        EntryCase{"MNOZSTVI", [] { return std::make_exception_ptr(db::ConversionError("MNOZSTVI", "abc")); }, true},
        EntryCase{"CELKEM", [] { return std::make_exception_ptr(db::ConversionError("CELKEM", "1.2.3")); }, true},
        EntryCase{"ucelkemLowerCase",
                  [] { return std::make_exception_ptr(db::ConversionError("ucelkem", "x")); }, true},
        EntryCase{"priceColumn",
                  [] { return std::make_exception_ptr(db::ConversionError("NAKUPCENA", "abc")); }, false},
        EntryCase{"sameTextOtherError",
                  [] {
                      return std::make_exception_ptr(std::runtime_error(
                          "'abc' is not a valid floating point value for field 'MNOZSTVI'"));
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case breaks exactly one step of the handler: the screen folder cannot be made, the screen
// grab throws, or the prompter throws.
struct BrokenCase {
    const char* name;
    bool folderIsAFile;
    bool grabThrows;
    bool prompterThrows;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenHandlerStep : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenHandlerStep, StillEndsTheProgram) {
    QTemporaryDir dir;
    QString programDir = dir.path();
    // A plain file where the program folder should be means the "screen" folder cannot be created
    // inside it.
    if (GetParam().folderIsAFile) {
        programDir = dir.path() + "/talirka";
        QFile f(programDir);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // "screen" cannot be made inside a file
    }
    ui::ScriptedPrompter scripted;
    BrokenPrompter broken;
    // The cast gives both branches of the conditional the common type ui::Prompter&.
    ui::Prompter& p = GetParam().prompterThrows ? static_cast<ui::Prompter&>(broken) : scripted;
    Standalone h(programDir, p);
    if (GetParam().grabThrows) h.handler.setScreenGrab([]() -> QImage { throw std::bad_alloc(); });

    // In every case the exit action still runs once with status 1; the message is checked only
    // when the prompter works, and chyba.txt only when the folder is writable.
    h.fail(std::make_exception_ptr(db::Error(2013, "Lost connection to server during query")));

    EXPECT_EQ(h.exits, std::vector<int>({1}));
    if (!GetParam().prompterThrows)
        EXPECT_EQ(scripted.lastText(), "Neočekávaná chyba: \nLost connection to server during query\nNutný restart "
                                       "programu!");
    if (!GetParam().folderIsAFile) EXPECT_TRUE(QFile::exists(programDir + "/screen/chyba.txt"));
}

INSTANTIATE_TEST_SUITE_P(Steps, BrokenHandlerStep,
                         ::testing::Values(BrokenCase{"unwritableProgramFolder", true, false, false},
                                           BrokenCase{"screenGrabFails", false, true, false},
                                           BrokenCase{"messageCannotBeShown", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both errors fall in the same second of the fixed clock, so the second one overwrites the stamped
// .txt. There is no .log because the temporary folder has no monitor.sql, and the recording exit
// action lets the handler run twice.
TEST(ErrorHandler, TwoErrorsInOneSecondOverwriteTheSameFiles) {
    QTemporaryDir dir;
    ui::ScriptedPrompter prompter;
    Standalone h(dir.path(), prompter);
    h.fail(std::make_exception_ptr(std::runtime_error("první chyba")));
    h.fail(std::make_exception_ptr(std::runtime_error("druhá chyba")));
    EXPECT_EQ(filesIn(dir.path() + "/screen"), record(true, false));
    EXPECT_EQ(readAll(dir.path() + "/screen/" + kStamp + ".txt"), "druhá chyba\n");
    EXPECT_EQ(h.exits, std::vector<int>({1, 1}));
}

namespace {
// An object whose event handler fails the way a command does.
class FailingCommand : public QObject {
public:
    // Only QEvent::User throws; every other event goes to QObject as usual.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw db::Error(1146, "Table 'talirka.vse' doesn't exist", "select * from vse");
        return QObject::event(e);
    }
};
} // namespace

// install() makes the handler the one installed() returns; both the guarded event delivery and
// handleUnexpected must reach it.
TEST(ErrorHandler, ErrorsOfEventHandlersAndOfTheStartUpReachTheInstalledHandler) {
    QTemporaryDir dir;
    ui::ScriptedPrompter prompter;
    Standalone h(dir.path(), prompter);
    h.handler.install();
    ASSERT_EQ(app::ErrorHandler::installed(), &h.handler);

    FailingCommand command;
    QEvent event(QEvent::User);
    // deliverGuarded catches what the event handler throws, passes it to the installed handler and
    // returns false instead of the result of sendEvent.
    const bool delivered =
        app::Application::deliverGuarded(&command, [&] { return QCoreApplication::sendEvent(&command, &event); });
    EXPECT_FALSE(delivered);
    EXPECT_EQ(readAll(dir.path() + "/screen/" + kStamp + ".txt"), "Table 'talirka.vse' doesn't exist\n");

    try {
        throw db::Error(2003, "Can't connect to server on '127.0.0.1' (111)", "connect");
    } catch (...) {
        // Called inside the catch block, so the exception being handled is the one the installed
        // handler records.
        app::handleUnexpected();
    }
    EXPECT_EQ(readAll(dir.path() + "/screen/" + kStamp + ".txt"), "Can't connect to server on '127.0.0.1' (111)\n");
    EXPECT_EQ(h.exits, std::vector<int>({1, 1}));
}

// No exit action is set here, so the handler's default exit ends the child; the "fast" style
// forks, and the files the child wrote stay in dir for the parent to check.
TEST(ErrorHandlerDeathTest, EndsTheProcessWithANonZeroStatusByDefault) {
    // Forked: the child writes into the folder the parent checks afterwards.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    EXPECT_EXIT(
        {
            ui::ScriptedPrompter prompter;
            app::ErrorHandler h(dir.path(), prompter, nullptr);
            h.setScreenGrab([] { return QImage(); });
            h.OsetreniChyb(nullptr, std::make_exception_ptr(db::Error(2003, "Can't connect")));
            std::fprintf(stderr, "still running\n");
        },
        ::testing::ExitedWithCode(app::ErrorHandler::kExitStatus), "");
    // The empty matcher accepts any stderr, so the exit code and this file are what show that the
    // handler ran to its end.
    EXPECT_TRUE(QFile::exists(dir.path() + "/screen/chyba.txt"));
}
