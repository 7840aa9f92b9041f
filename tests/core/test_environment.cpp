/*
 * Tests how core::Environment::resolve places the configuration, diagnostics, data and
 * documentation files. Tree builds a temporary file system, points every input path inside it, and
 * compares the resolved paths with paths in the tree. The tree holds several program layouts at
 * once, so only the executable folder and the home decide the outcome. The cases cover a program
 * run from its own folder, an installed one, one given a home, and a build's bin folder.
 */
#include "core/environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::FileKind;

namespace {

// A scratch file system: a program folder or an installed tree, and the user's folders.
struct Tree {
    QTemporaryDir tmp;
    // Cleans the joined path so expected and resolved paths compare equal as strings.
    QString at(const QString& p) const { return QDir::cleanPath(tmp.path() + '/' + p); }
    void mk(const QString& p) const { QDir().mkpath(at(p)); }
    core::Environment env(const QString& home, const QString& exeDir) const {
        core::Environment::Inputs in;
        // An empty case value stands for no home given, and is passed as a null QString.
        in.home = home.isEmpty() ? QString() : at(home);
        in.executableDir = at(exeDir);
        // The system, state and data roots all sit inside the tree, so resolving never touches the
        // real user's folders.
        in.systemConfigDir = at("etc/talirka");
        in.stateHome = at("state");
        in.dataHome = at("data");
        return core::Environment::resolve(in);
    }
    QStringList filesUnder(const QString& p) const {
        return QDir(at(p)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

struct PlaceCase {
    const char* name;
    const char* home;     // --home, "" for none
    const char* exeDir;
    const char* config;   // where each kind of file lands, relative to the tree
    const char* trace;
    const char* data;
};

class FilePlaces : public ::testing::TestWithParam<PlaceCase> {};

} // namespace

TEST_P(FilePlaces, EachKindOfFileHasItsPlace) {
    const PlaceCase& c = GetParam();
    Tree t;
    t.mk("opt/talirka");
    t.mk("usr/bin");
    t.mk("usr/share/talirka");
    t.mk("srv/kuchyne");
    t.mk("build/bin");
    const core::Environment e = t.env(c.home, c.exeDir);
    EXPECT_EQ(e.configPath(), t.at(c.config));
    EXPECT_EQ(e.path(FileKind::Diagnostics, "monitor.sql"), t.at(c.trace));
    EXPECT_EQ(e.path(FileKind::Data, "_chybi.txt"), t.at(c.data));
    // Asking for a place writes nothing into an installed program's folder.
    EXPECT_TRUE(t.filesUnder("usr/bin").isEmpty());
}

// In homeThatCannotBeWritten the home folder is never created. The configuration path still
// follows the home, but diagnostics and data fall back to the state and data roots.
INSTANTIATE_TEST_SUITE_P(
    Environment, FilePlaces,
    ::testing::Values(
        PlaceCase{"ownFolder", "", "opt/talirka", "opt/talirka/talirka.ini", "opt/talirka/monitor.sql",
                  "opt/talirka/_chybi.txt"},
        PlaceCase{"installed", "", "usr/bin", "etc/talirka/talirka.ini", "state/talirka/monitor.sql",
                  "data/talirka/_chybi.txt"},
        PlaceCase{"installedWithOwnHome", "srv/kuchyne", "usr/bin", "srv/kuchyne/talirka.ini",
                  "srv/kuchyne/monitor.sql", "srv/kuchyne/_chybi.txt"},
        PlaceCase{"homeThatCannotBeWritten", "nikde", "opt/talirka", "nikde/talirka.ini", "state/talirka/monitor.sql",
                  "data/talirka/_chybi.txt"},
        PlaceCase{"binFolderOfABuild", "", "build/bin", "build/bin/talirka.ini", "build/bin/monitor.sql",
                  "build/bin/_chybi.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilePlaces, UsersFoldersAreMadeForTheOwnerOnly) {
    Tree t;
    t.mk("usr/bin");
    t.mk("usr/share/talirka");
    // In the installed layout the data folder does not exist until path() is asked for it. That is
    // why opening the file after the call succeeds.
    const core::Environment e = t.env("", "usr/bin");
    EXPECT_FALSE(e.ownFolder);
    EXPECT_FALSE(QDir(t.at("data/talirka")).exists());
    QFile f(e.path(FileKind::Data, "kontrolastavu.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
    f.close();
    // rwx for the owner, nothing for group and others
    const auto ownerOnly = [&](const QString& dir) { return (QFile::permissions(t.at(dir)) & 0x7077) == 0x7000; };
    EXPECT_TRUE(ownerOnly("data/talirka"));
    // A name with a subfolder resolves under the state root, and that root is also made
    // owner-only.
    EXPECT_EQ(e.path(FileKind::Diagnostics, "screen/chyba.txt"), t.at("state/talirka/screen/chyba.txt"));
    EXPECT_TRUE(ownerOnly("state/talirka"));
}

TEST(FilePlaces, HelpDocumentsBesideTheProgramElseInstalled) {
    Tree t;
    t.mk("usr/bin");
    t.mk("usr/share/talirka");
    t.mk("usr/share/doc/talirka");
    QFile(t.at("usr/share/doc/talirka/talirka.pdf")).open(QIODevice::WriteOnly);
    const core::Environment installed = t.env("", "usr/bin");
    EXPECT_EQ(installed.path(FileKind::Documentation, "talirka.pdf"), t.at("usr/share/doc/talirka/talirka.pdf"));

    t.mk("opt/talirka");
    QFile(t.at("opt/talirka/talirka.pdf")).open(QIODevice::WriteOnly);
    // Once a copy sits beside a program run from its own folder, that copy is returned instead of
    // the installed one.
    EXPECT_EQ(t.env("", "opt/talirka").path(FileKind::Documentation, "talirka.pdf"), t.at("opt/talirka/talirka.pdf"));
}
