#pragma once

#include <QString>

class QWidget;

namespace app {

class CommandRegistry;
class Session;

// "screen/chyba.txt" among the diagnostics (Environment::path), left by the handler of unexpected errors and by a
// fatal signal.
QString crashMarkerPath(const Session& s);
QString crashMarkerPath(const QString& diagnosticsDir);
// "screen/kontrola.txt": the data check after a crash is running. Still there at the next start,
// that check failed (or was cut off) and is not run again by itself.
QString crashCheckPath(const Session& s);

inline const QString kCrashCheckText = QStringLiteral("Program skončilou chybou, bude provedena kontrola dat!");
inline const QString kCrashCheckFailedText =
    QStringLiteral("Kontrola dat po chybě programu se nezdařila a znovu se sama nespustí.\n"
                   "Spusťte „Údržba datových souborů“ z nabídky, případně se obraťte na správce.");

// When the previous run ended with an unexpected error: removes the marker (first, so that a
// failure during the check leaves a fresh one), says so and runs the data maintenance (the
// command kDataMaintenance). When the check after the crash before failed itself, it says that
// once instead and runs nothing: a check that cannot succeed must not end every start. True when
// the marker was there.
bool checkCrashMarker(Session& s, const CommandRegistry& commands, QWidget* mainWindow = nullptr);

// A fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGBUS) writes the crash marker at `markerPath`
// (creating its folder) before the program ends with the signal as it would without the handler,
// so that the next start checks the data as after any other unexpected error. The handler only
// makes the folder and opens, writes and closes the file: the path is kept ready as bytes.
void installCrashSignalHandlers(const QString& markerPath);

// The installation identity: icoOrg of ident's first row, and zdrojPoctu from the command
// kMealCountSource (the norms' meal-ordering database of the canteen's ident row, else its dBase
// files of today's school year; empty without that command).
void readIdent(Session& s, const CommandRegistry& commands);

// The update check of the start-up timer (automatic) and of "Kontrola nové verze": the crash
// marker, the check for a newer program (the command kUpdateCheckAutomatic or kUpdateCheckManual),
// the installation identity.
void Aktualizaceprogr(Session& s, const CommandRegistry& commands, QWidget* mainWindow = nullptr,
                      bool automatic = true);

} // namespace app
