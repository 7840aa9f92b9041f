#pragma once

#include <QString>

class QWidget;

namespace app {

class CommandRegistry;
class Session;

// "screen/chyba.txt" in the program folder, left by the handler of unexpected errors.
QString crashMarkerPath(const Session& s);

// When the previous run ended with an unexpected error: removes the marker (first, so that a
// failure during the check leaves a fresh one), says so and runs the data maintenance (the
// command kDataMaintenance). True when the marker was there.
bool checkCrashMarker(Session& s, const CommandRegistry& commands, QWidget* mainWindow = nullptr);

// The installation identity: zdrojPoctu (mealCountSource: the meal-ordering database of the
// canteen's ident row, else its dBase files of today's school year) and icoOrg of the first row.
void readIdent(Session& s);

// The update check of the start-up timer (automatic) and of "Kontrola nové verze": the crash
// marker, the check for a newer program (the command kUpdateCheckAutomatic or kUpdateCheckManual),
// the installation identity.
void Aktualizaceprogr(Session& s, const CommandRegistry& commands, QWidget* mainWindow = nullptr,
                      bool automatic = true);

} // namespace app
