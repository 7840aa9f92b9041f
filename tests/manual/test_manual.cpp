// The user manual: what its chapters name exists in the program, the built PDF has its pictures
// and is what the help command opens, and Czech lines never end with a one-letter word.
#include "support/mainwindowfixture.h"

#include "app/vyber.h"
#include "ui/fileopener.h"
#include "cards/register.h"
#include "manualdoc.h"
#include "menu/register.h"
#include "norms/register.h"
#include "reports/register.h"
#include "service/register.h"
#include "stock/register.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using testing_support::MainWindowFixture;

namespace {

QString chapterText() {
    QString all;
    for (const QString& file : manual::chapterFiles(TALIRKA_DOCS_DIR)) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        all += QString::fromUtf8(f.readAll()) + "\n";
    }
    return all;
}

QString manualFile(const QString& name) { return QDir(TALIRKA_MANUAL_DIR).filePath(name); }

} // namespace

TEST(ManualText, OneLetterWordsAreBoundToTheNextWord) {
    const QChar nb(0x00A0);
    const struct {
        QString in, out;
    } cases[] = {
        {"zboží v kuchyni", QString("zboží v") + nb + "kuchyni"},
        {"k v lednu", QString("k") + nb + "v" + nb + "lednu"},
        {"V okně a s kartou", QString("V") + nb + "okně a" + nb + "s" + nb + "kartou"},
        {"(s heslem)", QString("(s") + nb + "heslem)"},
        {"„k datu“", QString("„k") + nb + "datu“"},
        // A letter inside a word, a code span and a fenced block stay as typed.
        {"tabulka s", "tabulka s"},
        {"napište `a b` a", "napište `a b` a"},
        {"```\nv bloku\n```", "```\nv bloku\n```"},
        // A picture's file name stays as it is.
        {"![obrázek](obrazky/a b.png)", "![obrázek](obrazky/a b.png)"},
    };
    for (const auto& c : cases) EXPECT_EQ(manual::bindOneLetterWords(c.in), c.out) << c.in.toStdString();
}

TEST(ManualText, EveryMenuCommandAHeadingNamesExistsInTheProgram) {
    // The registry as the program fills it at start.
    MainWindowFixture f;
    cards::registerCommands(f.commands);
    stock::registerCommands(f.commands);
    norms::registerCommands(f.commands);
    reports::registerCommands(f.commands);
    menu::registerCommands(f.commands);
    service::registerCommands(f.commands);
    auto& w = f.open();

    // Commands the main window runs itself rather than through the registry.
    const QSet<QString> ownCommands = {"Popisprogramu1", "Poslednzmny1", "Oprogramu2", "Nastaventiskrny1",
                                       "Vytvoenjdelnholstku1", "Aktivnpenosjdelnkunainternet1",
                                       "Zkontrolovatnovouverzinainternetu1"};
    const auto paths = manual::headingMenuPaths(chapterText());
    ASSERT_GE(paths.size(), 15);
    for (const auto& p : paths) {
        QMenu* menu = nullptr;
        for (QAction* a : w.menuBar()->actions())
            if (a->menu() && a->text().remove('&') == p.menu) menu = a->menu();
        ASSERT_NE(menu, nullptr) << "menu " << p.menu.toStdString();
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().remove('&') == p.item) item = a;
        ASSERT_NE(item, nullptr) << p.menu.toStdString() << " → " << p.item.toStdString();
        if (item->menu()) continue;   // a submenu: its items are the commands
        EXPECT_TRUE(f.commands.has(item->objectName()) || ownCommands.contains(item->objectName()))
            << p.item.toStdString() << " (" << item->objectName().toStdString() << ") runs nothing";
    }
}

TEST(ManualBuild, EveryPictureTheChaptersShowWasTakenFresh) {
    const QStringList names = manual::pictures(chapterText());
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        const QString path = manualFile("obrazky/" + name);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString() << " missing: build the target \"manual\" first";
        // A picture of a window, not an empty grab.
        EXPECT_GT(QFileInfo(path).size(), 3000) << path.toStdString();
    }
}

TEST(ManualBuild, ThePdfHasTitleContentsAndChaptersAndTheHelpCommandOpensIt) {
    const QString pdf = manualFile("talirka.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << "build the target \"manual\" first";
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains("Uživatelská příručka"));
    EXPECT_TRUE(content.contains("Obsah"));
    EXPECT_TRUE(content.contains("Příjem zboží"));
    EXPECT_TRUE(content.contains("Pro správce"));
    // No line of the text ends with a lone one-letter preposition.
    for (const QString& line : content.split('\n')) {
        const QString t = line.trimmed();
        EXPECT_FALSE(t.size() > 2 && QString("kKsSvVzZoOuUaAiI").contains(t.back()) && t.at(t.size() - 2) == ' ')
            << t.toStdString();
    }

    MainWindowFixture f;
    QStringList opened;
    f.configure = [&](app::TForm4Options& o) {
        o.helpFolders = {TALIRKA_MANUAL_DIR};
    };
    ui::setDesktopOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    auto& w = f.open();
    w.action("Popisprogramu1")->trigger();
    w.action("Poslednzmny1")->trigger();
    ui::setDesktopOpener({});
    EXPECT_EQ(opened, QStringList({pdf, manualFile("zmeny.pdf")}));
    EXPECT_TRUE(f.prompter.records().empty());
}
