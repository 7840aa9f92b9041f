#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;

namespace core {
class IniFile;
}

namespace ui {

// The remembered position and size of a window in the per-workstation settings file, in the
// section named after the window's class (without namespace) unless another is given. The
// values are the window's inner rectangle, so that a window opens exactly where it was closed
// whatever frame the window manager draws; a window never opens larger than the screen or
// partly off it.
class WindowState {
public:
    static QString sectionOf(const QWidget* w);
    // Restores what was saved; a position that no screen shows any more is not used.
    static bool restore(QWidget* w, const core::IniFile& ini, const QString& section = {});
    // Writes the values; the caller saves the file.
    static void save(const QWidget* w, core::IniFile& ini, const QString& section = {});
    // Moves and shrinks a window that grew past its screen back inside it.
    static void keepOnScreen(QWidget* w);
    // The inner rectangle `wanted` moved and shrunk so that it and its frame lie in `available`.
    static QRect fitted(const QRect& wanted, const QRect& available, const QMargins& frame, const QSize& minimum);
};

} // namespace ui
