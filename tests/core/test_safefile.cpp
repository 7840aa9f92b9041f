#include "core/inifile.h"
#include "core/safefile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file outside the folder and a symlink to it planted under the name the program writes.
struct Planted {
    QTemporaryDir folder, elsewhere;
    QString victim = elsewhere.filePath("cizi.txt");
    QString name;
    explicit Planted(const QString& fileName) : name(folder.filePath(fileName)) {
        QFile v(victim);
        v.open(QIODevice::WriteOnly);
        v.write("cizí obsah\n");
        v.close();
        QFile::link(victim, name);
    }
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

// Whole files (settings, lists, reports): the planted link is replaced, its target stays.
TEST(SafeFile, APlantedSymlinkIsReplacedNotFollowed) {
    Planted p("kontrolastavu.txt");
    EXPECT_EQ(core::SafeFile::write(p.name, "zpráva\n"), "");
    EXPECT_EQ(readAll(p.victim), "cizí obsah\n");
    EXPECT_FALSE(QFileInfo(p.name).isSymLink());
    EXPECT_EQ(readAll(p.name), "zpráva\n");

    Planted ini("talirka.INI");
    core::IniFile settings(ini.name);
    settings.writeString("TForm5", "DirectoryEdit2_Text", "/zaloha");
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(readAll(ini.victim), "cizí obsah\n");
    EXPECT_TRUE(readAll(ini.name).contains("DirectoryEdit2_Text=/zaloha"));
}

// New files get what the umask allows; the database's data only the owner's rights.
TEST(SafeFile, RightsFollowTheUmaskOrAreTheOwnersAlone) {
    QTemporaryDir dir;
    const mode_t old = umask(027);
    EXPECT_EQ(core::SafeFile::write(dir.filePath("a.txt"), "a"), "");
    EXPECT_EQ(core::SafeFile::write(dir.filePath("b.zip"), "b", core::FileAccess::OwnerOnly), "");
    umask(077);
    EXPECT_EQ(core::SafeFile::write(dir.filePath("c.txt"), "c"), "");
    umask(old);
    EXPECT_EQ(modeOf(dir.filePath("a.txt")), 0640u);
    EXPECT_EQ(modeOf(dir.filePath("b.zip")), 0600u);
    EXPECT_EQ(modeOf(dir.filePath("c.txt")), 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.txt", "b.zip", "c.txt"}))
        << "no temporary file is left";
}

// A file that grows line by line (the statement trace) is appended to only when it is the user's
// own plain file.
TEST(SafeFile, AppendingRefusesSymlinksAndOthersFiles) {
    Planted p("monitor.sql");
    QFile f;
    EXPECT_FALSE(core::openForAppend(f, p.name));
    EXPECT_EQ(readAll(p.victim), "cizí obsah\n");

    QTemporaryDir dir;
    const QString own = dir.filePath("monitor.sql");
    ASSERT_TRUE(core::openForAppend(f, own));
    f.write("select 1\n");
    f.close();
    ASSERT_TRUE(core::openForAppend(f, own));
    f.write("select 2\n");
    f.close();
    EXPECT_EQ(readAll(own), "select 1\nselect 2\n");

    const QString second = dir.filePath("druhe-jmeno");
    ASSERT_EQ(::link(QFile::encodeName(own).constData(), QFile::encodeName(second).constData()), 0);
    EXPECT_FALSE(core::openForAppend(f, second)) << "a second name of a file";

    if (::geteuid() == 0) {
        const QString others = dir.filePath("cizi.sql");
        QFile o(others);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.close();
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
        EXPECT_FALSE(core::openForAppend(f, others)) << "another user's file";
    }
}
