/*
 * Lets a window's enabled command shortcuts win over a focused field's own editing keys. Each
 * window gets one application-wide event filter, which the window owns. The filter looks at
 * ShortcutOverride events of widgets in that window. It declines the override when the key matches
 * an enabled action on the focus chain or an enabled shortcut of the window, and declining the
 * override lets Qt deliver the key as a shortcut.
 */
#include "ui/commandkeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace ui {

namespace {
const char* const kInstalled = "talirkaCommandKeys";
} // namespace

WindowCommandKeys::WindowCommandKeys(QWidget* window) : QObject(window), window_(window) {
    // A field's key reaches the field before its window: only the application sees it first.
    qApp->installEventFilter(this);
}

void WindowCommandKeys::install(QWidget* window) {
    // The window property marks the window, so a second install on the same window adds no second
    // filter.
    if (!window || window->property(kInstalled).toBool()) return;
    window->setProperty(kInstalled, true);
    new WindowCommandKeys(window);
}

bool WindowCommandKeys::isCommandKey(QWidget* window, QWidget* focus, const QKeyEvent& key) {
    if (!window || key.key() == 0 || key.key() == Qt::Key_unknown) return false;
    // The keypad modifier is dropped, so keypad Enter or keypad digits match the same shortcuts as
    // the main keys.
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    const auto matches = [&](const QList<QKeySequence>& keys) {
        for (const QKeySequence& k : keys)
            if (k.matches(pressed) == QKeySequence::ExactMatch) return true;
        return false;
    };
    for (QWidget* w = focus; w; w = w == window ? nullptr : w->parentWidget()) {
        for (const QAction* a : w->actions())
            if (a->isEnabled() && a->shortcutContext() != Qt::WidgetShortcut && matches(a->shortcuts()))
                return true;
        if (w == window) break;
    }
    for (const QShortcut* s : window->findChildren<QShortcut*>()) {
        const auto* owner = qobject_cast<const QWidget*>(s->parent());
        // Only shortcuts whose parent widget belongs to this window count, so shortcuts of a
        // nested dialog are left out.
        if (s->isEnabled() && owner && owner->window() == window && matches(s->keys())) return true;
    }
    return false;
}

bool WindowCommandKeys::eventFilter(QObject* watched, QEvent* event) {
    // window_ is a QPointer, so once the window is gone the filter passes every event on.
    if (event->type() != QEvent::ShortcutOverride || !window_) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != window_) return false;
    if (!isCommandKey(window_, w, *static_cast<QKeyEvent*>(event))) return false;
    // Not taken by the field: the shortcut goes to the command.
    event->ignore();
    return true;
}

} // namespace ui
