#pragma once

#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace app {

class CommandRegistry;

// The exit status when another running program holds this workstation's buffer table.
inline constexpr int kWorkTableInUseStatus = 3;

// The whole program: one instance per workstation, the main window, the message loop.
int runProgram(int argc, char** argv, const CommandRegistry& commands);

// Qt's translations for the locale (the system's by default), owned by the application; none
// when no translation of that language is installed.
QTranslator* installQtTranslations(QCoreApplication& a, const QLocale& locale = QLocale::system());

} // namespace app
