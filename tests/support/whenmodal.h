#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace testing_support {

// Runs `step` once the next modal window is up; a failed step must not leave a test hanging.
template <class W> void whenModal(std::function<void(W*)> step) {
    QTimer::singleShot(0, [step] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "the expected modal window is not open";
            if (auto* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        step(w);
    });
}

// Closes whatever modal windows remain after a failure.
inline void watchdog(int ms = 30000) {
    QTimer::singleShot(ms, [] {
        while (auto* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "closing a window left open: " << w->objectName().toStdString();
            w->close();
        }
    });
}

} // namespace testing_support
