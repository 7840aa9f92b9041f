#include "ui/textguard.h"

#include "core/cp1250.h"
#include "ui/editorclosing.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace ui {

namespace {
const char* const kWatched = "talirkaTextGuard";
} // namespace

TextInputGuard::TextInputGuard(std::function<Prompter&()> prompter, QObject* owner)
    : QObject(owner), prompter_(std::move(prompter)) {
    qApp->installEventFilter(this);
}

TextInputGuard::~TextInputGuard() {
    if (qApp) qApp->removeEventFilter(this);
}

QString TextInputGuard::storable(const QString& text) {
    const QString mapped = core::storableCp1250(text);
    const QStringList bad = core::unstorableCp1250(mapped);
    if (bad.isEmpty()) return mapped;
    QString out = mapped;
    for (const QString& c : bad)
        out.remove(c);
    return out;
}

bool TextInputGuard::eventFilter(QObject* watched, QEvent* event) {
    // A field is watched from its first showing or focus on: before anybody can type into it.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::FocusIn) && watched->isWidgetType() &&
        !watched->property(kWatched).toBool())
        watch(static_cast<QWidget*>(watched));
    return false;
}

void TextInputGuard::watch(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Dates and numbers of a spin box take digits only; a mask takes its own characters.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || !e->inputMask().isEmpty()) return;
        w->setProperty(kWatched, true);
        QPointer<QLineEdit> p(e);
        connect(e, &QLineEdit::textEdited, this, [this, p] {
            if (p) lineEdited(p);
        });
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        w->setProperty(kWatched, true);
        QPointer<QPlainTextEdit> p(e);
        connect(e, &QPlainTextEdit::textChanged, this, [this, p] {
            if (p) plainChanged(p);
        });
    } else if (auto* e = qobject_cast<QTextEdit*>(w)) {
        w->setProperty(kWatched, true);
        QPointer<QTextEdit> p(e);
        connect(e, &QTextEdit::textChanged, this, [this, p] {
            if (p) richChanged(p);
        });
    }
}

void TextInputGuard::lineEdited(QLineEdit* e) {
    const QString text = e->text();
    const QString kept = storable(text);
    if (kept == text) return;
    const QStringList bad = core::unstorableCp1250(core::storableCp1250(text));
    const int cursor = int(storable(text.left(e->cursorPosition())).size());
    e->setText(kept);
    e->setCursorPosition(cursor);
    // The window's own handlers of the edit saw what was typed: they see what stays, now and,
    // for a handler connected after this guard, once this edit has gone round.
    emit e->textEdited(kept);
    QPointer<QLineEdit> p(e);
    QTimer::singleShot(0, e, [p, kept] {
        if (p && p->text() == kept) emit p->textEdited(kept);
    });
    if (!bad.isEmpty()) refused(bad);
}

void TextInputGuard::plainChanged(QPlainTextEdit* e) {
    const QString text = e->toPlainText();
    const QString kept = storable(text);
    if (kept == text) return;
    const QStringList bad = core::unstorableCp1250(core::storableCp1250(text));
    const int cursor = int(storable(text.left(e->textCursor().position())).size());
    e->setPlainText(kept); // tells the window's handlers again, with what stays
    QTextCursor c = e->textCursor();
    c.setPosition(std::min(cursor, int(kept.size())));
    e->setTextCursor(c);
    if (!bad.isEmpty()) refused(bad);
}

void TextInputGuard::richChanged(QTextEdit* e) {
    const QString text = e->toPlainText();
    const QString kept = storable(text);
    if (kept == text) return;
    const QStringList bad = core::unstorableCp1250(core::storableCp1250(text));
    const int cursor = int(storable(text.left(e->textCursor().position())).size());
    e->setPlainText(kept);
    QTextCursor c = e->textCursor();
    c.setPosition(std::min(cursor, int(kept.size())));
    e->setTextCursor(c);
    if (!bad.isEmpty()) refused(bad);
}

void TextInputGuard::refused(const QStringList& characters) {
    if (!prompter_) return;
    // Told once the key or the paste has been handled (a box over a cell's editor would close it).
    EditorClosing messagesWait;
    prompter_().tell("Talírka", core::unstorableMessage(characters), Icon::Warning);
}

} // namespace ui
