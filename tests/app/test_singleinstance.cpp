/*
 * Tests the per-user single-instance guard: a first instance listens under a name built from a
 * key, and a second instance with that key sees it and makes the first emit raiseRequested. The
 * name is a socket file in XDG_RUNTIME_DIR when that folder is owner-only, or otherwise an
 * abstract name ending in the effective user id. RuntimeDir sets the variable for one test, so a
 * SingleInstance must be made while it lives.
 */
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// XDG_RUNTIME_DIR for one test.
struct RuntimeDir {
    QTemporaryDir dir;
    // Members initialise in declaration order before the constructor body overwrites the variable,
    // so old and had capture the caller's value.
    QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    explicit RuntimeDir(QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) {
        QFile::setPermissions(dir.path(), p);
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    }
    ~RuntimeDir() {
        // An unset variable and an empty one are told apart, so the environment ends exactly as it
        // was found.
        if (had) qputenv("XDG_RUNTIME_DIR", old);
        else qunsetenv("XDG_RUNTIME_DIR");
    }
};

} // namespace

TEST(SingleInstance, ASecondStartOfTheSameUserBringsTheFirstToTheFront) {
    // One round uses a private runtime folder and the other has none, which makes the guard fall
    // back to an abstract socket.
    for (const bool runtime : {true, false}) {
        SCOPED_TRACE(runtime ? "runtime folder" : "abstract socket");
        std::unique_ptr<RuntimeDir> r;
        if (runtime) r = std::make_unique<RuntimeDir>();
        else qunsetenv("XDG_RUNTIME_DIR");
        // The key text differs per round, so the two rounds never share a name.
        const QString key = app::SingleInstance::keyFor(QString("prac_KUCHYNE@%1").arg(runtime));
        app::SingleInstance first(key);
        EXPECT_EQ(first.abstract(), !runtime);
        if (runtime) EXPECT_EQ(first.name(), r->dir.path() + '/' + key + ".sock");
        EXPECT_FALSE(first.anotherIsRunning());
        ASSERT_TRUE(first.listen());
        int raised = 0;
        QObject::connect(&first, &app::SingleInstance::raiseRequested, [&] { ++raised; });
        app::SingleInstance second(key);
        EXPECT_TRUE(second.anotherIsRunning());
        QElapsedTimer t;
        t.start();
        while (raised == 0 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(raised, 1);
    }
}

// A runtime folder others may enter is not used.
TEST(SingleInstance, ARuntimeFolderOpenToOthersIsNotUsed) {
    // Others may read and enter this folder, so the guard must fall back to the abstract name
    // carrying the effective user id.
    RuntimeDir r(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    app::SingleInstance s(app::SingleInstance::keyFor("prac_X"));
    EXPECT_TRUE(s.abstract());
    EXPECT_TRUE(s.name().endsWith(QString("-%1").arg(::geteuid())));
}

// Another user listens under every name the program could choose (in /tmp and the abstract one
// with our id): the program still starts, it is not told to end.
TEST(SingleInstance, AnotherUsersListenerDoesNotStopTheStart) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's listener needs root to start";
    qunsetenv("XDG_RUNTIME_DIR");
    const QString key = app::SingleInstance::keyFor("prac_CIZI");
    app::SingleInstance s(key);
    // Listening sockets carry the credentials of whoever called listen(): the user is changed first.
    const QString script = QString(R"(
import os, socket, sys, time
os.setgid(65534)
os.setuid(65534)
socks = []
for name in sys.argv[1:]:
    a = socket.socket(socket.AF_UNIX)
    a.bind('\0' + name[1:] if name.startswith('@') else name)
    a.listen(4)
    socks.append(a)
print('ready', flush=True)
time.sleep(60)
)");
    // The /tmp path is removed first so that the script's bind does not fail on a leftover file.
    const QString tmpName = QDir::tempPath() + '/' + key;
    QFile::remove(tmpName);
    QProcess other;
    // The '@' prefix marks the abstract name, which the script turns into a leading NUL byte.
    other.start("/usr/bin/python3", {"-c", script, '@' + s.name(), tmpName});
    // The script prints only after every socket listens, so readable output means both names are
    // taken.
    ASSERT_TRUE(other.waitForReadyRead(10000)) << other.readAllStandardError().toStdString();
    EXPECT_FALSE(s.anotherIsRunning());
    other.kill();
    other.waitForFinished();
    QFile::remove(tmpName);
}
