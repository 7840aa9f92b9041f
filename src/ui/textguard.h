#pragma once

#include "ui/prompter.h"

#include <QObject>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace ui {

// Text the database cannot store (an emoji, Cyrillic, a character of a pasted e-mail that its
// code page lacks) is refused where it is typed or pasted, in every field of the program: line
// edits (also the grids' cells and editable combo boxes) and text areas. Characters that have an
// equal the database holds are replaced by it; the others are left out of the field, and the user
// is told which ones, after the key or paste has been handled. One guard serves the application
// while its owner lives.
class TextInputGuard : public QObject {
    Q_OBJECT
public:
    // `prompter` gives the prompter to tell through at the moment (a session may change it).
    TextInputGuard(std::function<Prompter&()> prompter, QObject* owner);
    ~TextInputGuard() override;

    // The field's text as it can be stored (what the guard leaves in a field).
    static QString storable(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* w);
    void lineEdited(QLineEdit* e);
    void plainChanged(QPlainTextEdit* e);
    void richChanged(QTextEdit* e);
    void refused(const QStringList& characters);

    std::function<Prompter&()> prompter_;
};

} // namespace ui
