// One running program per workstation buffer, and workstations starting at the same moment.
#include "support/testdatabase.h"

#include "db/claim.h"
#include "db/sqltext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

using namespace testing_support;

namespace {

struct SharedTableCase {
    const char* name;
    const char* first;
    const char* second;
};
void PrintTo(const SharedTableCase& c, std::ostream* os) { *os << c.name; }

class SharedWorkTable : public ::testing::TestWithParam<SharedTableCase> {};

} // namespace

// Names that clean up to one buffer table: the second program stops before touching it.
TEST_P(SharedWorkTable, TheSecondProgramStopsAndTheFirstKeepsItsDocument) {
    const auto& c = GetParam();
    TestDatabase db;
    StartedSession first(db, QString::fromUtf8(c.first));
    const QString table = first.s().dm.pracTabulka;
    db.exec("insert into " + table + " (CISLO, TYP, JKPOV, MNOZSTVI) values (\"20240001\", \"P\", \"100001\", 2)");

    StartedSession second(db, QString::fromUtf8(c.second), false);
    try {
        second.start(db);
        ADD_FAILURE() << "the second program started";
    } catch (const app::WorkTableInUse& e) {
        EXPECT_EQ(e.message(), "Pracovní tabulka " + table +
                                   " je používána jiným spuštěným programem (jiný počítač se stejným jménem nebo "
                                   "druhé spuštění). Program bude ukončen.");
    }
    EXPECT_EQ(second.s().dm.pracTabulka, table);
    EXPECT_EQ(db.scalar("select count(*) from " + table + " where JKPOV = \"100001\""), "1");
}

INSTANTIATE_TEST_SUITE_P(Names, SharedWorkTable,
                         ::testing::Values(SharedTableCase{"diacritics", "KUCHYŇ", "KUCHYN"},
                                           SharedTableCase{"same_name_twice", "SKLAD", "SKLAD"},
                                           SharedTableCase{"long_names", "SKOLNIJIDELNA-01", "SKOLNIJIDELNA-02"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A claim of the buffer table left by a program that died with its computer says nothing for
// minutes: it is taken over. One refreshed lately belongs to a living program on some server,
// unless its process was one of this computer that is gone (a crash, and the program started again).
enum class Holder { OtherComputer, GoneHere, LivingHere };
struct LeftClaimCase {
    const char* name;
    int minutesOld;
    Holder holder;
    bool starts;
};
void PrintTo(const LeftClaimCase& c, std::ostream* os) { *os << c.name; }
class LeftClaim : public ::testing::TestWithParam<LeftClaimCase> {};

// The id of a process of this computer that has ended.
qint64 endedProcess() {
    QProcess p;
    p.start("true", {});
    if (!p.waitForStarted(10000)) return 0;
    const qint64 pid = p.processId();
    p.waitForFinished(10000);
    return pid;
}

TEST_P(LeftClaim, IsTakenOverOnlyWhenStaleOrItsProcessIsGone) {
    const auto& c = GetParam();
    TestDatabase db;
    QString proces = "jiny-pocitac/pid:[1]#4242";
    if (c.holder == Holder::GoneHere) {
        const qint64 pid = endedProcess();
        ASSERT_GT(pid, 0);
        proces = db::Claim::processKey(pid);
    } else if (c.holder == Holder::LivingHere) {
        proces = db::Claim::processKey(QCoreApplication::applicationPid());
    }
    db.exec("insert into zamky (nazev, token, uzel, proces, obnoveno) values (\"prac.prac_kuchyn\", \"jiny\", "
            "\"uzel-2:3306\", " + sql::q(proces) + ", utc_timestamp() - interval " + QString::number(c.minutesOld) +
            " minute)");
    StartedSession st(db, "KUCHYN", false);
    bool started = true;
    try {
        st.start(db);
    } catch (const app::WorkTableInUse&) {
        started = false;
    }
    EXPECT_EQ(started, c.starts);
    EXPECT_EQ(db.scalar("select token = \"jiny\" from zamky where nazev = \"prac.prac_kuchyn\""), c.starts ? "0" : "1");
}

INSTANTIATE_TEST_SUITE_P(Ages, LeftClaim,
                         ::testing::Values(LeftClaimCase{"refreshed_a_minute_ago", 1, Holder::OtherComputer, false},
                                           LeftClaimCase{"four_minutes_old", 4, Holder::OtherComputer, false},
                                           LeftClaimCase{"six_minutes_old", 6, Holder::OtherComputer, true},
                                           LeftClaimCase{"an_hour_old", 60, Holder::OtherComputer, true},
                                           LeftClaimCase{"fresh_but_its_process_here_ended", 0, Holder::GoneHere, true},
                                           LeftClaimCase{"fresh_and_its_process_here_runs", 0, Holder::LivingHere, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The heartbeat keeps a running program's claim young, so that a long quiet hour at the
// workstation never lets another program take its buffer table.
TEST(WorkTable, TheHeartbeatKeepsTheClaim) {
    TestDatabase db;
    StartedSession first(db, "KUCHYN");
    db.exec("update zamky set obnoveno = utc_timestamp() - interval 10 minute");
    EXPECT_TRUE(first.s().heartbeat());
    StartedSession second(db, "KUCHYN", false);
    EXPECT_THROW(second.start(db), app::WorkTableInUse);
    // Taken over meanwhile (it had gone quiet): the heartbeat says it is no longer ours.
    db.exec("update zamky set token = \"jiny\"");
    EXPECT_FALSE(first.s().heartbeat());
}

// The claim goes with the program: a later start of the same workstation works.
TEST(WorkTable, IsFreeAgainWhenTheProgramEnds) {
    TestDatabase db;
    { StartedSession first(db, "KUCHYN"); }
    StartedSession again(db, "KUCHYŇ");
    EXPECT_TRUE(again.s().conn().isOpen());
}

// Two workstations starting together on a database without jidelny and dnorm: both come up and
// the groups are written once.
TEST(WorkTable, TwoStartsAtOnceOnANewDatabase) {
    for (int round = 0; round < 3; ++round) {
        TestDatabase db;
        db.exec("drop table if exists jidelny");
        db.exec("drop table if exists dnorm");
        StartedSession a(db, "KUCHYN-1", false), b(db, "SKLAD-2", false);
        std::atomic<int> ready{0};
        std::string errA, errB;
        auto start = [&](StartedSession& st, std::string& err) {
            ++ready;
            while (ready < 2) std::this_thread::yield();
            try {
                st.start(db);
            } catch (const std::exception& e) {
                err = e.what();
            }
        };
        std::thread ta([&] { start(a, errA); });
        std::thread tb([&] { start(b, errB); });
        ta.join();
        tb.join();
        EXPECT_EQ(errA, "");
        EXPECT_EQ(errB, "");
        EXPECT_EQ(db.scalar("select count(*) from dnorm"), "10");
        EXPECT_EQ(db.scalar("select count(distinct poradi) from dnorm"), "10");
    }
}

// The same with two real programs whose computer names differ only in a diacritic mark: the second
// ends with the message and status 3, the first keeps running with its buffer rows.
TEST(WorkTable, ASecondProgramOnTheSameBufferEnds) {
    TestDatabase db;
    QTemporaryDir home;
    writeProgramConfig(home.path(), db.name());
    auto start = [&](QProcess& p, const QString& computer, const QString& tag) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TALIRKA_SETTINGS", home.path() + "/" + tag + "/talirka.INI");
        env.insert("TALIRKA_COMPUTERNAME", computer);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALIRKA_UNATTENDED", "1");
        // Each its own runtime folder: the local one-instance check must not meet the other.
        QDir(home.path()).mkpath(tag + "/tmp");
        env.insert("TMPDIR", home.path() + "/" + tag + "/tmp");
        QFile::setPermissions(home.path() + "/" + tag + "/tmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", home.path() + "/" + tag + "/tmp");
        env.remove("TALIRKA_HOME");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(TALIRKA_EXECUTABLE, {"--home", home.path()});
        ASSERT_TRUE(p.waitForStarted(10000));
    };
    QProcess first, second;
    start(first, "KUCHYŇ", "a");
    const QString table = "prac_KUCHYN";
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i) {
        QThread::msleep(100);
        up = db.scalar("select count(*) from information_schema.tables where table_schema = database() and "
                       "table_name = " +
                       sql::q(table)) == "1" &&
             db.scalar("select count(*) from zamky where nazev = " + sql::q("prac." + table.toLower())) == "1";
    }
    ASSERT_TRUE(up) << first.readAll().toStdString();
    db.exec("insert into " + table + " (CISLO, TYP, JKPOV, MNOZSTVI) values (\"20240001\", \"P\", \"100001\", 2)");

    start(second, "KUCHYN", "b");
    const bool ended = second.waitForFinished(40000);
    const QString output = QString::fromUtf8(second.readAll());
    const bool firstAlive = first.state() == QProcess::Running;
    first.kill();
    first.waitForFinished(10000);
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(second.exitCode(), 3) << output.toStdString();
    EXPECT_TRUE(output.contains("Pracovní tabulka prac_KUCHYN je používána jiným spuštěným programem")) << output.toStdString();
    EXPECT_TRUE(firstAlive);
    EXPECT_EQ(db.scalar("select count(*) from " + table + " where JKPOV = \"100001\""), "1");
}
