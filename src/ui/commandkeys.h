#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace ui {

// The window's commands win over a field's own editing keys: Ctrl+U saves the document instead
// of erasing the line edit that has the focus (its "delete to the start of the line"). A key that
// an enabled command of the window (an action or a shortcut of the window or of a widget between
// it and the focused field) has as its shortcut is not taken by the field, so the command runs.
class WindowCommandKeys : public QObject {
    Q_OBJECT
public:
    // Watches the window's keys for as long as the window lives.
    static void install(QWidget* window);
    // Whether the key is the shortcut of an enabled command reachable from `focus`.
    static bool isCommandKey(QWidget* window, QWidget* focus, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowCommandKeys(QWidget* window);
    QPointer<QWidget> window_;
};

} // namespace ui
