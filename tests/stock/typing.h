#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace stock_test {

// Types a text into a widget key by key, also letters with diacritics (QTest::keyClicks takes
// ASCII only); a character outside the basic plane (an emoji) is one key.
inline void typeText(QWidget* w, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        i += n - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
        QApplication::sendEvent(w, &release);
    }
}

} // namespace stock_test
