#pragma once

#include <QLineEdit>
#include <QPushButton>

// Small builders for the windows' controls, named by their component names.
namespace ui {

// What Enter does to a button of a dialog.
enum class ButtonKind {
    Command,   // nothing: a command Enter in a field must not press
    Default,   // presses it from any field (the dialog's default button)
    Plain,     // Qt's own: presses it while it has the focus
};

inline QPushButton* button(QWidget* parent, const QString& name, const QString& caption,
                           ButtonKind kind = ButtonKind::Command) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (kind == ButtonKind::Command) b->setAutoDefault(false);
    if (kind == ButtonKind::Default) b->setDefault(true);
    return b;
}

// A text field that accepts no more than its column holds.
inline QLineEdit* lineEdit(QWidget* parent, const QString& name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

} // namespace ui
