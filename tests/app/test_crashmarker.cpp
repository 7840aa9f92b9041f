#include "app/commands.h"
#include "app/crashmarker.h"
#include "app/osetrenichyb.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

namespace {
const QString kCrashMessage = "Program skončilou chybou, bude provedena kontrola dat!";
}

class CrashMarker : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        commands.add(app::kDataMaintenance, [this](app::Session&, QWidget*) {
            ++maintenanceRuns;
            markerDuringMaintenance = QFile::exists(app::crashMarkerPath(session()));
            if (maintenanceFails) throw db::Error(1205, "Lock wait timeout exceeded; try restarting transaction");
        });
    }
    void check(bool automatic = true) { app::Aktualizaceprogr(session(), commands, nullptr, automatic); }
    // What the handler leaves after an unexpected error in this program folder.
    void crash() {
        app::ErrorHandler h(session());
        h.setExitAction([](int) {});
        h.setScreenGrab([] { return QImage(); });
        h.OsetreniChyb(nullptr, std::make_exception_ptr(db::Error(2013, "Lost connection to server during query")));
        prompter().clear();
        session().conn().open(db->params());
    }

    // The check after the crash fails, and its error reaches the program's handler.
    void checkThatFails() {
        maintenanceFails = true;
        app::ErrorHandler h(session());
        h.setExitAction([](int) {});
        h.setScreenGrab([] { return QImage(); });
        try {
            check();
            ADD_FAILURE() << "the maintenance error did not come through";
        } catch (...) {
            h.OsetreniChyb(nullptr, std::current_exception());
        }
    }

    app::CommandRegistry commands;
    int maintenanceRuns = 0;
    bool markerDuringMaintenance = true;
    bool maintenanceFails = false;
};

TEST_F(CrashMarker, NextStartChecksTheDataOnceAndTheStartAfterShowsNothing) {
    crash();
    ASSERT_TRUE(QFile::exists(app::crashMarkerPath(session())));

    check();
    EXPECT_EQ(prompter().texts(), QStringList({kCrashMessage}));
    EXPECT_EQ(prompter().records()[0].message.caption, "Talírka SQL");
    EXPECT_EQ(maintenanceRuns, 1);
    EXPECT_FALSE(markerDuringMaintenance) << "the marker must go before the maintenance runs";
    EXPECT_FALSE(QFile::exists(app::crashMarkerPath(session())));

    prompter().clear();
    check(false);
    EXPECT_TRUE(prompter().texts().isEmpty());
    EXPECT_EQ(maintenanceRuns, 1);
}

TEST_F(CrashMarker, WithoutADataCheckInTheProgramTheMarkerWaitsAndNothingIsPromised) {
    crash();
    commands = app::CommandRegistry();
    check();
    EXPECT_TRUE(prompter().texts().isEmpty());
    EXPECT_TRUE(QFile::exists(app::crashMarkerPath(session())));

    // The program that has the check runs it.
    commands.add(app::kDataMaintenance, [this](app::Session&, QWidget*) { ++maintenanceRuns; });
    check();
    EXPECT_EQ(prompter().texts(), QStringList({kCrashMessage}));
    EXPECT_EQ(maintenanceRuns, 1);
    EXPECT_FALSE(QFile::exists(app::crashMarkerPath(session())));
}

TEST_F(CrashMarker, FailureDuringTheMaintenanceLeavesAFreshMarker) {
    crash();
    checkThatFails();
    EXPECT_EQ(maintenanceRuns, 1);
    QFile marker(app::crashMarkerPath(session()));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), "Byla chyba!\n");
}

// The check after a crash fails itself (the database it repairs is what fails): that error ends
// the program like any other, but the next start says so once and starts without the check,
// instead of ending with "Nutný restart programu!" at every start.
TEST_F(CrashMarker, ACheckThatFailsIsToldOnceAndDoesNotLoop) {
    crash();
    checkThatFails();
    session().conn().open(db->params());
    ASSERT_TRUE(QFile::exists(app::crashMarkerPath(session())));
    EXPECT_EQ(maintenanceRuns, 1);

    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        prompter().clear();
        check();
        EXPECT_EQ(prompter().texts(), start == 0 ? QStringList{app::kCrashCheckFailedText} : QStringList{});
        EXPECT_EQ(maintenanceRuns, 1);
        EXPECT_FALSE(QFile::exists(app::crashMarkerPath(session())));
        EXPECT_FALSE(QFile::exists(app::crashCheckPath(session())));
    }

    // A later crash is checked again as usual.
    maintenanceFails = false;
    crash();
    check();
    EXPECT_EQ(prompter().texts(), QStringList{kCrashMessage});
    EXPECT_EQ(maintenanceRuns, 2);
    EXPECT_FALSE(QFile::exists(app::crashCheckPath(session())));
}

// A fatal signal in a child process with the handlers installed: the marker (its folder made)
// and the signal's own ending.
TEST(CrashSignal, AFatalSignalLeavesTheMarkerAndEndsWithTheSignal) {
    for (const int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS}) {
        SCOPED_TRACE(signal);
        QTemporaryDir dir;
        const QString marker = app::crashMarkerPath(dir.path());
        ASSERT_FALSE(QFile::exists(marker));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            app::installCrashSignalHandlers(marker);
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        if (WIFSIGNALED(status)) EXPECT_EQ(WTERMSIG(status), signal);
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "Byla chyba!\n");
    }
}

TEST_F(CrashMarker, UpdateCheckRunsBetweenTheMarkerAndTheIdentity) {
    QStringList order;
    commands.add(app::kDataMaintenance, [&](app::Session&, QWidget*) { order << "maintenance"; });
    for (const bool automatic : {true, false})
        commands.add(automatic ? app::kUpdateCheckAutomatic : app::kUpdateCheckManual,
                     [&order, automatic](app::Session& s, QWidget*) {
                         order << (automatic ? "automatic check" : "manual check");
                         s.conn().exec("update ident set ico = \"44556677\"");
                     });
    crash();
    check(true);
    EXPECT_EQ(order, QStringList({"maintenance", "automatic check"}));
    EXPECT_EQ(session().icoOrg, "44556677") << "ident is read after the update check";
    check(false);
    EXPECT_EQ(order, QStringList({"maintenance", "automatic check", "manual check"}));
}


// The meal-count source belongs to the norms: the identity asks their command for it, and a program
// without it has none instead of keeping what the session held.
TEST_F(CrashMarker, MealCountSourceComesFromItsCommand) {
    session().zdrojPoctu = "dbf";
    app::readIdent(session(), commands);
    EXPECT_EQ(session().zdrojPoctu, "");
    commands.add(app::kMealCountSource, [](app::Session& s, QWidget*) { s.zdrojPoctu = "sql"; });
    check(true);
    EXPECT_EQ(session().zdrojPoctu, "sql");
}
