/*
 * Closes the window only when mayClose() agrees, and swallows a plain Esc so that it cannot reject
 * the dialog.
 */
#include "ui/guardeddialog.h"

#include <QKeyEvent>

namespace ui {

void GuardedDialog::reject() {
    if (!mayClose()) return;
    QDialog::reject();
}

void GuardedDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace ui
