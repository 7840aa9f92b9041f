#pragma once

#include "ui/prompter.h"

#include <functional>

namespace ui {

// While a grid's cell editor is being committed and closed, whatever would show a message waits
// until the editor is gone. A modal box opened from inside a closing editor takes the focus from
// it, which commits it a second time (a second box over the first) and closes it under the view's
// feet. Scopes nest; when the outermost ends, what waited runs once the event that closed the
// editor has been handled, in the order it came, each message only once.
class EditorClosing {
public:
    EditorClosing();
    ~EditorClosing();
    EditorClosing(const EditorClosing&) = delete;
    EditorClosing& operator=(const EditorClosing&) = delete;

    static bool active();
    // Runs `fn` after the messages that wait (at the next turn of the event loop when no editor
    // is closing).
    static void afterwards(std::function<void()> fn);
    // A message of one button: true when it waits (an editor is closing; the same message of the
    // same prompter waits once), false when it is to be shown now.
    static bool deferMessage(Prompter* p, const Message& m);
    // A message shown now: a waiting one of the same text would tell the user again.
    static void told(Prompter* p, const Message& m);
    // A prompter that goes away takes its waiting messages with it.
    static void forget(Prompter* p);
    // Runs what waits now (tests that do not turn the event loop).
    static void flush();
};

} // namespace ui
