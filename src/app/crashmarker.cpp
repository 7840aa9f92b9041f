#include "app/crashmarker.h"

#include "app/commands.h"
#include "app/mealsource.h"
#include "app/session.h"

#include <QDate>
#include <QFile>

namespace app {

QString crashMarkerPath(const Session& s) { return s.env.path(core::FileKind::Diagnostics, "screen/chyba.txt"); }

bool checkCrashMarker(Session& s, const CommandRegistry& commands, QWidget* mainWindow) {
    const QString marker = crashMarkerPath(s);
    if (!QFile::exists(marker)) return false;
    // Without a data check in the program the marker waits for a program that has one: the user
    // is not promised a check that would not run.
    if (!commands.has(kDataMaintenance)) return false;
    QFile::remove(marker);
    s.prompter().tell("Talírka SQL", "Program skončilou chybou, bude provedena kontrola dat!", ui::Icon::Warning);
    commands.run(kDataMaintenance, s, mainWindow);
    return true;
}

void readIdent(Session& s) {
    const auto rs = s.conn().query("select * from ident");
    s.icoOrg = rs.isEmpty() ? QString() : rs.text(0, "ico");
    s.zdrojPoctu = mealCountSource(s, QDate::currentDate());
}

void Aktualizaceprogr(Session& s, const CommandRegistry& commands, QWidget* mainWindow, bool automatic) {
    checkCrashMarker(s, commands, mainWindow);

    // The check for a newer version of the program (working window, transfer, installer).
    commands.run(automatic ? kUpdateCheckAutomatic : kUpdateCheckManual, s, mainWindow);

    readIdent(s);
}

} // namespace app
