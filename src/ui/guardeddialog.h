#pragma once

#include <QDialog>

namespace ui {

// A window whose unsaved work must not vanish by one key: Esc closes an open list or cell editor
// (they take the key themselves) and nothing else; "Zpět" and the window's close button ask
// mayClose() first.
class GuardedDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void reject() override;

protected:
    // False keeps the window open (the user chose to stay, or saving was refused).
    virtual bool mayClose() { return true; }
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace ui
