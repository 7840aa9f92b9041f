#include "db/statementtrace.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The trace never grows without end: at its limit it becomes the one older file and a new one begins.
TEST(StatementTrace, IsRotatedAtItsLimitKeepingOneOlderFile) {
    EXPECT_EQ(db::StatementTrace::kRotateAt, 10 * 1024 * 1024);
    QTemporaryDir dir;
    const QString path = dir.filePath("monitor.sql");
    db::StatementTrace t;
    t.setFile(path);
    t.setRotateAt(4000);
    int n = 0;
    auto fill = [&] {
        // Lines of about 70 bytes: 40 of them stay below the limit, 80 pass it.
        for (int i = 0; i < 40; ++i) t.record(QString("select %1 from cenik where nazev = \"Čaj\"").arg(n++));
    };
    fill();
    EXPECT_FALSE(QFile::exists(path + ".1")) << "below the limit nothing moves";
    fill();
    ASSERT_TRUE(QFile::exists(path + ".1"));
    const QByteArray older = readAll(path + ".1");
    EXPECT_GE(older.size(), 4000);
    EXPECT_TRUE(older.contains(" select 0 from")) << "the first statements are in the older file";
    EXPECT_TRUE(readAll(path).contains(" select 79 from"));
    EXPECT_LT(readAll(path).size(), 4000);
    fill();
    fill();
    EXPECT_FALSE(readAll(path + ".1").contains(" select 0 from")) << "only one older file is kept";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// A symlink planted under the trace's name never receives the statements (they hold the data).
TEST(StatementTrace, APlantedSymlinkIsNotWrittenThrough) {
    QTemporaryDir dir, elsewhere;
    const QString victim = elsewhere.filePath("cizi");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("cizí obsah\n");
    }
    ASSERT_TRUE(QFile::link(victim, dir.filePath("monitor.sql")));
    db::StatementTrace t;
    t.setFile(dir.filePath("monitor.sql"));
    t.record("select heslo from tajne");
    EXPECT_FALSE(t.writeLast());
    EXPECT_EQ(readAll(victim), "cizí obsah\n");
    EXPECT_EQ(t.last(), QStringList{"select heslo from tajne"});
}

// The file stays open between statements but follows its name: renamed or removed, the next
// statement starts a new file; a symlink planted in its place is not written through.
TEST(StatementTrace, FollowsItsNameWhileKeptOpen) {
    QTemporaryDir dir, elsewhere;
    const QString path = dir.filePath("monitor.sql"), moved = dir.filePath("stary.sql");
    db::StatementTrace t;
    t.setFile(path);
    t.record("select 1\nfrom cenik");
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} select 1 from cenik\n$")
                    .match(QString::fromUtf8(readAll(path))).hasMatch())
        << readAll(path).toStdString();
    ASSERT_TRUE(QFile::rename(path, moved));
    t.record("select 2");
    EXPECT_TRUE(readAll(path).endsWith(" select 2\n"));
    EXPECT_FALSE(readAll(moved).contains("select 2"));
    ASSERT_TRUE(QFile::remove(path));
    t.record("select 3");
    EXPECT_TRUE(readAll(path).endsWith(" select 3\n"));

    const QString victim = elsewhere.filePath("cizi");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("cizí obsah\n");
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(victim, path));
    t.record("select heslo from tajne");
    EXPECT_EQ(readAll(victim), "cizí obsah\n");
}
