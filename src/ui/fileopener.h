#pragma once

#include <QString>
#include <functional>

namespace ui {

class Prompter;

// Hands a file to the program the desktop associates with it; true when one took it. xdg-open
// is waited for a moment, because it reports with its exit status that no program opens the file.
bool openWithDesktop(const QString& path);
// Tests put their own opener in; an empty one restores the desktop's.
void setDesktopOpener(std::function<bool(const QString& path)> opener);

// The message when no program took a file.
QString notOpenedText(const QString& path);

// Opens a file the program wrote. When no program takes it, showInProgram shows it (the preview of
// a print); without one the user is told where the file lies. False when no program opened it.
bool openFile(const QString& path, Prompter& p, const std::function<void()>& showInProgram = {});

} // namespace ui
