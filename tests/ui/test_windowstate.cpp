/*
 * Checks ui::WindowState against a 1366×768 screen. A parameterised suite gives fitted() a wanted
 * rectangle, a frame and a minimum size, and compares the rectangle it returns. A fixture saves
 * and restores real widgets through an IniFile in a temporary folder. The fixture's tests need the
 * primary screen to be 1366×768, which the first of them checks.
 */
#include "core/inifile.h"
#include "ui/windowstate.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

struct FitCase {
    const char* name;
    QRect wanted;
    QMargins frame;
    QSize minimum;
    QRect expected;
};

class WindowStateFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowStateFit, KeepsTheWindowAndItsFrameOnTheScreen) {
    const auto& c = GetParam();
    // The area is a fixed rectangle, so these cases hold on any screen. In
    // PastTheRightAndBottomEdges the frame's right and bottom edges of 1 give x = 1366 − 1 − 400 =
    // 965 and y = 768 − 1 − 300 = 467.
    EXPECT_EQ(ui::WindowState::fitted(c.wanted, QRect(0, 0, 1366, 768), c.frame, c.minimum), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStateFit,
    ::testing::Values(
        FitCase{"Inside", {100, 100, 800, 600}, {1, 20, 1, 1}, {}, {100, 100, 800, 600}},
        FitCase{"TallerThanTheScreen", {100, 50, 900, 1200}, {1, 20, 1, 1}, {}, {100, 20, 900, 747}},
        FitCase{"WiderAndTallerThanTheScreen", {-50, -50, 3000, 2000}, {0, 0, 0, 0}, {}, {0, 0, 1366, 768}},
        FitCase{"TitleBarAboveTheScreen", {0, 0, 460, 170}, {1, 20, 1, 1}, {}, {1, 20, 460, 170}},
        FitCase{"PastTheRightAndBottomEdges", {1200, 700, 400, 300}, {1, 20, 1, 1}, {}, {965, 467, 400, 300}},
        FitCase{"MinimumLargerThanTheScreenIsCutToIt", {0, 0, 300, 300}, {0, 0, 0, 0}, {2000, 100}, {0, 0, 1366, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

class WindowStateFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The fixture is built anew for each test, so every test starts from an empty ini file in its
    // own temporary folder.
    core::IniFile ini{dir.filePath("talirka.INI")};
};

TEST_F(WindowStateFile, TheScreenIsTheOneUsersHave) {
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
}

// The saved height of 900 is more than the screen's 768, while the width of 1000 fits, so the
// window must move and shorten but keep its width.
TEST_F(WindowStateFile, ASavedSizeLargerThanTheScreenOpensInsideIt) {
    ini.writeInteger("Okno", "Left", 300);
    ini.writeInteger("Okno", "Top", 200);
    ini.writeInteger("Okno", "Width", 1000);
    ini.writeInteger("Okno", "Height", 900);
    QWidget w;
    ASSERT_TRUE(ui::WindowState::restore(&w, ini, "Okno"));
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(available().contains(w.frameGeometry())) << w.frameGeometry().y() << " " << w.frameGeometry().height();
    EXPECT_EQ(w.width(), 1000);
}

// Start 0 places the window by hand, and starts 1 and 2 restore what the start before saved. A
// shift picked up in one save and restore would therefore show by start 2.
TEST_F(WindowStateFile, AWindowOpensWhereItWasClosedAfterEveryStart) {
    QRect first;
    for (int start = 0; start < 3; ++start) {
        QWidget w;
        if (start == 0) w.setGeometry(100, 100, 460, 170);
        else ASSERT_TRUE(ui::WindowState::restore(&w, ini, "Okno"));
        w.show();
        QApplication::processEvents();
        if (start == 0) first = w.geometry();
        EXPECT_EQ(w.geometry(), first) << "start " << start;
        ui::WindowState::save(&w, ini, "Okno");
    }
}

} // namespace
