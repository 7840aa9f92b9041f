// The main menu from the keyboard: F10 opens the first menu, Alt and a letter the menu of that
// letter.
#include "support/mainwindowfixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QMenu>
#include <QTest>

using namespace testing_support;

TEST(MenuKeys, F10AndAltLetterOpenTheMenus) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* menu;
    } cases[] = {
        {Qt::Key_F10, Qt::NoModifier, "Vyberjidelny1"}, {Qt::Key_S, Qt::AltModifier, "Sklad1"},
        {Qt::Key_N, Qt::AltModifier, "Normy1"},         {Qt::Key_T, Qt::AltModifier, "Tisky1"},
        {Qt::Key_E, Qt::AltModifier, "Servis1"},        {Qt::Key_P, Qt::AltModifier, "Pomoc1"},
        {Qt::Key_K, Qt::AltModifier, "Konec2"},         {Qt::Key_V, Qt::AltModifier, "Vyberjidelny1"},
    };
    // Each key on a main window just opened, as the user meets it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        MainWindowFixture f;
        f.db.addCanteen("ZŠ Lipová", "A");
        auto& w = f.open();
        f.show();
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, c.key, c.mods);
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_TRUE(popup);
        EXPECT_EQ(popup, w.menu(c.menu));
        if (popup) popup->close();
    }
}
