#include "ui/windowstate.h"

#include "core/inifile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace ui {

QString WindowState::sectionOf(const QWidget* w) {
    QString name = w->metaObject()->className();
    const int colons = int(name.lastIndexOf("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

namespace {

// The frame the window manager puts around the window; before the first show it is guessed from
// the style's title bar and a thin border.
QMargins frameOf(const QWidget* w) {
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    if (w->isVisible() && frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    const int border = 4;
    return {border, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w) + border, border, border};
}

QScreen* screenFor(const QRect& r) {
    QScreen* best = nullptr;
    int bestArea = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(r);
        const int area = common.isEmpty() ? 0 : common.width() * common.height();
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

QRect WindowState::fitted(const QRect& wanted, const QRect& available, const QMargins& frame,
                          const QSize& minimum) {
    const QRect room = available.marginsRemoved(frame);
    if (room.isEmpty()) return wanted;
    QSize size = wanted.size().boundedTo(room.size()).expandedTo(minimum.boundedTo(room.size()));
    QPoint at = wanted.topLeft();
    at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - size.width()));
    at.setY(std::clamp(at.y(), room.top(), room.bottom() + 1 - size.height()));
    return {at, size};
}

void WindowState::keepOnScreen(QWidget* w) {
    const QRect inner = w->geometry();
    QScreen* s = screenFor(inner);
    if (!s) return;
    const QRect r = fitted(inner, s->availableGeometry(), frameOf(w), w->minimumSize());
    if (r != inner) w->setGeometry(r);
}

bool WindowState::restore(QWidget* w, const core::IniFile& ini, const QString& section) {
    const QString sec = section.isEmpty() ? sectionOf(w) : section;
    if (!ini.valueExists(sec, "Left") || !ini.valueExists(sec, "Top")) return false;
    const int left = ini.readInteger(sec, "Left", w->x());
    const int top = ini.readInteger(sec, "Top", w->y());
    const int width = ini.readInteger(sec, "Width", w->width());
    const int height = ini.readInteger(sec, "Height", w->height());
    const QRect wanted(left, top, std::max(width, 50), std::max(height, 50));
    // A window saved on a screen that is gone (a second monitor unplugged) would open out of sight.
    bool visible = false;
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(wanted)) visible = true;
    if (!visible) return false;
    // A window saved larger than this screen, or partly off it, opens inside it.
    const QScreen* s = screenFor(wanted);
    const QSize fixedOr = w->minimumSize() == w->maximumSize() ? w->size() : wanted.size();
    const QRect r = fitted(QRect(wanted.topLeft(), fixedOr), s->availableGeometry(), frameOf(w), w->minimumSize());
    // The inner rectangle is what was saved: the frame around it is the window manager's.
    w->setGeometry(r);
    if (ini.readBool(sec, "Maximized", false)) w->setWindowState(w->windowState() | Qt::WindowMaximized);
    return true;
}

void WindowState::save(const QWidget* w, core::IniFile& ini, const QString& section) {
    const QString sec = section.isEmpty() ? sectionOf(w) : section;
    const bool maximized = w->isMaximized();
    const QRect r = maximized ? w->normalGeometry() : w->geometry();
    ini.writeInteger(sec, "Left", r.x());
    ini.writeInteger(sec, "Top", r.y());
    ini.writeInteger(sec, "Width", r.width());
    ini.writeInteger(sec, "Height", r.height());
    ini.writeBool(sec, "Maximized", maximized);
}

} // namespace ui
