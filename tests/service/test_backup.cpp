/*
 * Tests of service::Backup::zaloha, which dumps the test database with mysqldump and stores the
 * dump as one entry of a dated zip in the chosen folder. Each test reads the result back through
 * the fixture helpers: the archive name and entry, its compression, folders with odd names,
 * replacement of the day's archive, the reason given for each kind of failure, passwords kept off
 * the command line, a full restore compared row by row, file rights, and path handling around the
 * dump.
 */
#include "backupfixture.h"

#include "db/sqltext.h"

#include <QFileInfo>
#include <sys/stat.h>

using namespace testing_support;

namespace {
// A fixed date keeps the names predictable: 5 March 2025 gives SQL_20250305.zip holding
// SQL_20250305.zal.
const QDate k5March2025(2025, 3, 5);
}

class BackupTest : public DbTest {
protected:
    // Each test gets its own temporary backup folder, removed with the fixture.
    QTemporaryDir dir;
    service::Backup backup() { return service::Backup(db->params(), session().env.programDir); }
    // backupAs takes connection parameters a test has altered, e.g. a wrong password, while
    // keeping the session's program folder.
    service::Backup backupAs(db::ConnectionParams p) { return service::Backup(p, session().env.programDir); }
};

TEST_F(BackupTest, FolderWithOrWithoutFinalSlashGivesTheDaysArchiveAndNoDump) {
    // Both spellings of the folder must give one path with a single slash before the archive name.
    for (const QString& folder : {dir.path(), dir.path() + "/"}) {
        const auto r = backup().zaloha(folder, k5March2025);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(r.archive, dir.path() + "/SQL_20250305.zip");
        EXPECT_EQ(service::Backup::successText(r.archive), "Data uložena do souboru " + dir.path() + "/SQL_20250305.zip!");
        // Only the archive remains; the plain .zal dump made on the way is gone.
        EXPECT_EQ(filesIn(dir.path()), QStringList{"SQL_20250305.zip"});
        const auto entries = zipEntries(r.archive);
        ASSERT_EQ(entries.keys(), QStringList{"SQL_20250305.zal"});
        // The dump's last non-blank line is mysqldump's completion marker, so a cut-off dump fails
        // here.
        EXPECT_TRUE(entries.first().trimmed().split('\n').last().startsWith("-- Dump completed"));
        EXPECT_TRUE(entries.first().contains("CREATE TABLE `sklkarta`"));
        // The restore test below relies on this: it loads the dump into a differently named
        // database.
        EXPECT_FALSE(entries.first().contains("CREATE DATABASE")) << "the dump loads into any database";
    }
}

TEST_F(BackupTest, ArchiveIsDeflatedAtLevelNineWithoutPassword) {
    const auto r = backup().zaloha(dir.path(), k5March2025);
    ASSERT_TRUE(r.ok);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(r.archive).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(za, 0, 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    EXPECT_EQ(st.encryption_method, ZIP_EM_NONE);
    // A third of the raw size shows the entry is really compressed, not merely stored under a
    // deflate tag.
    EXPECT_LT(st.comp_size, st.size / 3);
    zip_discard(za);
    // The local header's flag bits 1-2 say "maximum compression" for deflate level 9.
    const QByteArray bytes = fileBytes(r.archive);
    // Byte 6 is the low byte of the general-purpose flag in the first local file header, which
    // starts the archive.
    EXPECT_EQ((uchar(bytes[6]) >> 1) & 3, 1);
}

TEST_F(BackupTest, FolderWithBlanksQuotesAndDiacritics) {
    // A folder name mixing blanks, both quote kinds, a hash and non-ASCII letters; the archive
    // must land inside it under the usual name.
    const QString folder = dir.filePath("Záloha \"dat\" 'jídelny' #1");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto r = backup().zaloha(folder, k5March2025);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(filesIn(folder), QStringList{"SQL_20250305.zip"});
}

TEST_F(BackupTest, SecondBackupOfTheDayReplacesTheFirst) {
    ASSERT_TRUE(backup().zaloha(dir.path(), k5March2025).ok);
    // A row added between the two runs shows that the second archive holds a fresh dump rather
    // than the first one kept.
    db->exec("insert into cenik (jkpov, nazev) values ('100001', 'Přidáno po první záloze')");
    ASSERT_TRUE(backup().zaloha(dir.path(), k5March2025).ok);
    // Still one file: the second run replaced the first archive under the same name.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"SQL_20250305.zip"});
    EXPECT_TRUE(zipEntries(dir.filePath("SQL_20250305.zip")).first().contains("Přidáno po první záloze"));
}

// Every failure is told with its reason, leaves no dump and no new archive, and the day's
// earlier archive stays as it was.
struct FailureCase {
    const char* name;
    // setUp alters the folder, the connection parameters or the environment before the run.
    std::function<QString(BackupTest&, QString& folder, db::ConnectionParams& p)> setUp;   // returns the expected reason part
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class BackupFailures : public BackupTest, public ::testing::WithParamInterface<FailureCase> {
public:
    // Exposes the protected database to the case lambdas, which receive the fixture only as
    // BackupTest&.
    TestDatabase& database() { return *db; }
    QString path() { return dir.path(); }
};

TEST_P(BackupFailures, FailureIsToldAndTheEarlierArchiveStays) {
    // A successful first run leaves the day's archive, whose bytes must survive the failing second
    // run unchanged.
    ASSERT_TRUE(backup().zaloha(dir.path(), k5March2025).ok);
    const QByteArray earlier = fileBytes(dir.filePath("SQL_20250305.zip"));
    QString folder = dir.path();
    db::ConnectionParams p = db->params();
    // PATH is saved before setUp because the noMysqldump case replaces it, and it is restored
    // right after the run so later tests find mysqldump again.
    const QByteArray path = qgetenv("PATH");
    const QString expected = GetParam().setUp(*this, folder, p);
    const auto r = backupAs(p).zaloha(folder, k5March2025);
    qputenv("PATH", path);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.reason.contains(expected)) << r.reason.toStdString();
    EXPECT_TRUE(service::Backup::failureText(r.reason).startsWith("Záloha se nezdařila!\n"));
    // Byte-for-byte equal to the earlier archive and no other file in the folder: neither a dump
    // nor a partial archive is left.
    EXPECT_EQ(fileBytes(dir.filePath("SQL_20250305.zip")), earlier);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"SQL_20250305.zip"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupFailures,
    ::testing::Values(
        FailureCase{"missingFolder",
                    [](BackupTest&, QString& folder, db::ConnectionParams&) {
                        folder += "/neni";
                        return QString("neexistuje");
                    }},
        FailureCase{"fileAsFolder",
                    [](BackupTest&, QString& folder, db::ConnectionParams&) {
                        folder += "/SQL_20250305.zip";
                        return QString("není složka");
                    }},
        FailureCase{"unwritableFolder",
                    [](BackupTest&, QString& folder, db::ConnectionParams&) {
                        // /proc exists and is a folder, so only the write check can fail.
                        folder = "/proc";   // not writable even for root
                        return QString("nelze zapisovat");
                    }},
        FailureCase{"wrongPassword",
                    [](BackupTest&, QString&, db::ConnectionParams& p) {
                        // The reason carries the server's own error text, hence the English
                        // fragments in this case and the next.
                        p.password += "x";
                        return QString("Access denied");
                    }},
        FailureCase{"wrongDatabase",
                    [](BackupTest&, QString&, db::ConnectionParams& p) {
                        p.database += "_neni";
                        return QString("Unknown database");
                    }},
        FailureCase{"noMysqldump",
                    [](BackupTest&, QString&, db::ConnectionParams&) {
                        // With no mysqldump reachable on PATH the program must say so rather than
                        // fail later.
                        qputenv("PATH", "/nonexistent");
                        return QString("mysqldump nebyl nalezen");
                    }},
        FailureCase{"failsMidDump",
                    [](BackupTest& t, QString&, db::ConnectionParams&) {
                        // The lambda gets a BackupTest&, but every instance runs as
                        // BackupFailures, so the downcast is to the real type.
                        auto& db = static_cast<BackupFailures&>(t).database();
                        // A view over a table that is then dropped cannot be dumped, so the run
                        // fails partway and the reason must name the view.
                        db.exec("create table zmizi (a int)");
                        db.exec("create view zz_pohled as select a from zmizi");
                        db.exec("drop table zmizi");
                        return QString("zz_pohled");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Passwords that a command line or an option file would mangle; none of them is on the command line.
class BackupPasswords : public BackupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BackupPasswords, AnyPasswordWorksAndNeverStandsOnTheCommandLine) {
    const QString password = QString::fromUtf8(GetParam());
    const QString user = "z" + db->name();   // one per test: the cases run side by side
    // One account for each host spelling, so the login matches whether the client arrives by
    // socket as localhost or over TCP as 127.0.0.1.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        db->exec(QString("drop user if exists '%1'@'%2'").arg(user, host));
        db->exec(QString("create user '%1'@'%2' identified by %3").arg(user, host, sql::q(password)));
        db->exec(QString("grant all on `%1`.* to '%2'@'%3'").arg(db->name(), user, host));
    }
    db::ConnectionParams p = db->params();
    p.user = user;
    p.password = password;
    auto b = backupAs(p);
    // Only the argument list is inspected here, so the option-file path need not exist;
    // --defaults-file must come first because mysqldump reads it only in first position.
    const QStringList args = b.arguments("/tmp/x.cnf");
    EXPECT_EQ(args.first(), "--defaults-file=/tmp/x.cnf");
    for (const QString& a : args) {
        EXPECT_FALSE(a.startsWith("--password")) << a.toStdString();
        // An empty password is contained in every string, so that check runs only for non-empty
        // ones.
        if (!password.isEmpty()) EXPECT_FALSE(a.contains(password)) << a.toStdString();
    }
    const auto r = b.zaloha(dir.path(), k5March2025);
    // The users are dropped before the result is checked, so a failing run does not leave them
    // behind.
    for (const char* host : {"localhost", "127.0.0.1"}) db->exec(QString("drop user '%1'@'%2'").arg(user, host));
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
}

// Each value targets a different quoting rule: double quote, backslash, hash (a comment start in
// option files), apostrophe, blank, and an empty password.
INSTANTIATE_TEST_SUITE_P(Passwords, BackupPasswords,
                         ::testing::Values("s\"uvozovkou", "zpětné\\lomítko", "mříž#ka", "apo'strof", "s mezerou", ""));

TEST_F(BackupTest, RestoredDatabaseHoldsEveryRowOfEveryTable) {
    // The C++ literal holds two backslashes, which SQL reads as one; the check at the end expects
    // exactly one.
    db->exec("insert into cenik (jkpov, nazev, mj) values ('100001', 'Žluťoučký kůň \"úpěl\" \\\\ ódy', 'kg')");
    // A null date, a doubled apostrophe, four decimal places and, next, a tiny negative quantity
    // show that values survive dumping and reloading exactly.
    db->exec("insert into vse (cislo, typ, datum, cislpoloz, text, mnozstvi, nakupcena, celkem) values "
             "('20250001', 'P', null, '10000101', 'Mouka ''hladká''', 1.2345, 15.5, 19.14)");
    db->exec("insert into vse (cislo, typ, datum, cislpoloz, text, mnozstvi) values "
             "('21250001', 'V', '2025-03-05 10:11:12', '10000101', 'Řeřicha', -0.0001)");
    // A row in the session's work table shows that this table is dumped too.
    db->exec("insert into " + session().dm.pracTabulka + " (cislo, typ, text, mnozstvi) values ('20250002', 'P', "
             "'rozepsaná příjemka', 3.3333)");
    const auto r = backup().zaloha(dir.path(), k5March2025);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    const QString dumpFile = dir.filePath("obnova.sql");
    {
        QFile f(dumpFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zipEntries(r.archive).value("SQL_20250305.zal"));
    }
    // A second database receives the dump.
    TestDatabase restored(false);
    const auto p = restored.params();
    QProcess mariadb;
    // --no-defaults keeps the machine's option files out; the client connects by socket when the
    // parameters have one, otherwise by TCP to host and port.
    QStringList args{"--no-defaults"};
    if (p.socket.isEmpty()) args << "--protocol=tcp" << "--host=" + p.host << "--port=" + QString::number(p.port);
    else args << "--socket=" + p.socket;
    // Restoring is the administrator's work (the dump locks its tables): the fixture's account.
    args << "--user=" + qEnvironmentVariable("TALIRKA_TEST_FIXTURE_USER", p.user) << p.database;
    auto env = QProcessEnvironment::systemEnvironment();
    // The password travels in MYSQL_PWD, not on the command line.
    env.insert("MYSQL_PWD", qEnvironmentVariable("TALIRKA_TEST_FIXTURE_PASSWORD", p.password));
    mariadb.setProcessEnvironment(env);
    mariadb.setStandardInputFile(dumpFile);
    mariadb.start("mariadb", args);
    // A minute for the whole restore, so a hang fails the test instead of blocking it.
    ASSERT_TRUE(mariadb.waitForFinished(60000));
    ASSERT_EQ(mariadb.exitCode(), 0) << mariadb.readAllStandardError().toStdString();

    const auto tables = db->admin().query("show tables");
    // More than ten tables guards against comparing two nearly empty schemas.
    ASSERT_GT(tables.rowCount(), 10);
    // The restored schema has exactly as many tables as the source.
    EXPECT_EQ(restored.scalar("select count(*) from information_schema.tables where table_schema = database()"),
              QString::number(tables.rowCount()));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.textAt(t, 0);
        SCOPED_TRACE(table.toStdString());
        // order by 1 sorts both sides by the first column, so rows line up by position.
        const QString rows = "select * from `" + table + "` order by 1";
        const auto a = db->admin().query(rows);
        const auto b = restored.admin().query(rows);
        ASSERT_EQ(a.rowCount(), b.rowCount());
        ASSERT_EQ(a.columnNames(), b.columnNames());
        for (int i = 0; i < a.rowCount(); ++i)
            for (int c = 0; c < a.columnCount(); ++c) {
                // Nulls are compared apart from text, so a null that became an empty string, or
                // the reverse, is caught even where both read alike as text.
                EXPECT_EQ(a.at(i, c).isNull(), b.at(i, c).isNull());
                EXPECT_EQ(a.textAt(i, c), b.textAt(i, c));
            }
    }
    EXPECT_EQ(restored.scalar("select nazev from cenik where jkpov = '100001'"), "Žluťoučký kůň \"úpěl\" \\ ódy");
    EXPECT_DOUBLE_EQ(restored.scalar("select mnozstvi from vse where cislo = '21250001'").toDouble(), -0.0001);
    EXPECT_EQ(restored.scalar("select count(*) from " + session().dm.pracTabulka).toInt(), 1);
}

// Anyone who may write the program folder (the trace and the crash records are written there)
// could plant a mysqldump: it never runs, not even with the program folder or "." on PATH and
// the program folder as the working folder.
TEST_F(BackupTest, MysqldumpPlantedInTheProgramFolderNeverRuns) {
    const QString programDir = session().env.programDir;
    const QString marker = dir.filePath("planted-ran");
    {
        // The planted script copies the file named after --defaults-file= to the marker and prints
        // a fake completion line, so a run would leave the marker and still pass the dump check.
        QFile planted(programDir + "/mysqldump");
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write(("#!/bin/sh\ncat \"${1#--defaults-file=}\" > '" + marker + "'\necho '-- Dump completed'\n").toUtf8());
    }
    QFile::setPermissions(programDir + "/mysqldump", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const QString cwd = QDir::currentPath();
    // Both "." and the program folder lead PATH, and the working folder is the program folder, so
    // a plain lookup of mysqldump would find the planted one first.
    qputenv("PATH", (".:" + programDir + ":" + path).toUtf8());
    QDir::setCurrent(programDir);
    const auto r = backup().zaloha(dir.path(), k5March2025);
    // Here the program folder's mysqldump is passed explicitly as the tool to use, and it is still
    // refused with the not-found reason.
    const auto configured = service::Backup(db->params(), programDir, programDir + "/mysqldump").zaloha(dir.path(), k5March2025);
    QDir::setCurrent(cwd);
    qputenv("PATH", path);
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    // The real mysqldump ran: the archive holds a genuine table definition, which the planted
    // script never prints.
    EXPECT_TRUE(zipEntries(r.archive).value("SQL_20250305.zal").contains("CREATE TABLE `sklkarta`"));
    EXPECT_FALSE(configured.ok) << "a configured mysqldump in the program folder is refused too";
    EXPECT_EQ(configured.reason, "mysqldump nebyl nalezen");
    EXPECT_FALSE(QFile::exists(marker)) << "the planted mysqldump ran";
}

// The archive holds the whole database: readable by its owner only, whatever the umask; so is
// everything in the backup folder while the dump is made.
TEST_F(BackupTest, ArchiveAndDumpAreTheOwnersAlone) {
    QTemporaryDir bin;
    const QString rights = bin.filePath("rights");
    {
        QFile wrapper(bin.filePath("mysqldump"));
        ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
        // Lists, while the dump is made, every file of the backup folder that others could read.
        wrapper.write(("#!/bin/sh\nfind '" + dir.path() + "' -type f -perm /044 > '" + rights +
                       "'\nexec mysqldump \"$@\"\n").toUtf8());
    }
    // Executable by the owner only; the wrapper execs whatever mysqldump PATH finds, so the backup
    // itself still succeeds.
    QFile::setPermissions(bin.filePath("mysqldump"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With umask 022, new files would be readable by group and others, so a 0600 result must come
    // from the backup itself.
    const mode_t old = umask(022);
    // The wrapper is passed as the mysqldump to use; it lies outside the program folder.
    const auto r = service::Backup(db->params(), session().env.programDir, bin.filePath("mysqldump")).zaloha(dir.path(), k5March2025);
    umask(old);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(r.archive).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The wrapper ran, so an empty list means no file in the folder, the dump included, was group-
    // or other-readable at that moment.
    EXPECT_TRUE(QFile::exists(rights));
    EXPECT_EQ(fileBytes(rights), "") << "readable by others during the dump";
}

// Symlinks planted under the names a backup of the day uses never take the data elsewhere: the
// files they point to stay as they were, and the archive is a file of its own.
TEST_F(BackupTest, PlantedSymlinksAreNotFollowed) {
    QTemporaryDir elsewhere;
    // Every name used here points into another folder; after the run each target must still hold
    // its original bytes.
    const QStringList names = {"SQL_20250305.zal", "SQL_20250305.zip", "SQL_20250305.zip.part"};
    for (const QString& n : names) {
        QFile victim(elsewhere.filePath(n));
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("cizí soubor");
        victim.close();
        ASSERT_TRUE(QFile::link(victim.fileName(), dir.filePath(n)));
    }
    const auto r = backup().zaloha(dir.path(), k5March2025);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    for (const QString& n : names) EXPECT_EQ(fileBytes(elsewhere.filePath(n)), "cizí soubor") << n.toStdString();
    // The archive replaced its symlink with a file of its own instead of writing through the link.
    EXPECT_FALSE(QFileInfo(r.archive).isSymLink());
    EXPECT_TRUE(zipEntries(r.archive).value("SQL_20250305.zal").contains("CREATE TABLE `sklkarta`"));
}
