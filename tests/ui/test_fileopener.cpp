// Files handed to the desktop: when no program takes one, the program shows it or says where it is.
#include "ui/fileopener.h"
#include "ui/prompter.h"

#include <gtest/gtest.h>

namespace {

struct Opener {
    explicit Opener(bool takes) {
        ui::setDesktopOpener([this, takes](const QString& path) {
            handed << path;
            return takes;
        });
    }
    ~Opener() { ui::setDesktopOpener({}); }
    QStringList handed;
};

} // namespace

TEST(FileOpener, NothingOpensTheFileSoTheUserLearnsWhereItIs) {
    const QString path = "/tmp/talirka/kontrolastavu.txt";
    {
        Opener viewer(true);
        ui::ScriptedPrompter p;
        EXPECT_TRUE(ui::openFile(path, p));
        EXPECT_EQ(viewer.handed, QStringList{path});
        EXPECT_TRUE(p.texts().isEmpty());
    }
    {
        Opener none(false);
        ui::ScriptedPrompter p;
        EXPECT_FALSE(ui::openFile(path, p));
        EXPECT_EQ(p.texts(), QStringList{"Soubor nelze otevřít, v systému není program, který by jej zobrazil.\n"
                                         "Je uložen jako /tmp/talirka/kontrolastavu.txt"});
        // A file the program can show itself is shown instead, without a word.
        p.clear();
        int shown = 0;
        EXPECT_FALSE(ui::openFile(path, p, [&] { ++shown; }));
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(p.texts().isEmpty());
        EXPECT_EQ(none.handed.size(), 2);
    }
}
