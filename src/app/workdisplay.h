#pragma once

#include <QString>

namespace ui {
class Prompter;
}

namespace app {

// What long work of a menu command shows on the main window, which implements it (TForm4): the
// status bar's bars `stav` and `konkaret`, the hourglass, a file opened in the desktop's viewer,
// and the main window's own message dialog for its questions. Without a main window (an
// unattended run) nothing shows and the session's prompter answers.
class WorkDisplay {
public:
    virtual ~WorkDisplay() = default;
    virtual void showStav(int /*maximum*/) {}
    virtual void setStav(int /*value*/) {}
    virtual void showKonkaret(int /*maximum*/, const QString& /*caption*/) {}
    virtual void setKonkaret(int /*value*/) {}
    virtual void hideBars() {}
    virtual void busy(bool /*on*/) {}
    // A report file ("kontrolastavu.txt") in the desktop's viewer.
    virtual void openReport(const QString& /*path*/) {}
    // The prompter of the main window's message dialog; nothing: the caller's own.
    virtual ui::Prompter* dialogPrompter() { return nullptr; }
};

} // namespace app
