#include "service/register.h"

#include "app/commands.h"
#include "app/session.h"
#include "service/mainwindowdisplay.h"
#include "service/maintenance.h"
#include "service/service.h"
#include "service/updatecheck.h"
#include "ui/pracuji.h"

#include <QCoreApplication>

#include <functional>

namespace service {

namespace {

// A maintenance command on the main window's bars and dialog.
app::CommandRegistry::Command maintenanceCommand(std::function<void(DataMaintenance&)> run) {
    return [run = std::move(run)](app::Session& s, QWidget* mainWindow) {
        MainWindowDisplay display(mainWindow);
        MainDialogPrompter prompter(mainWindow, s.prompter());
        DataMaintenance m(s, prompter, display);
        run(m);
    };
}

// The service's part of "Kontrola nové verze" and of the start-up check: the working window while
// the server is asked, then the outcome (the automatic check says nothing when nothing is new).
void updateCheck(app::Session& s, QWidget* mainWindow, bool automatic) {
    UpdateCheck check(s.env.folder(core::FileKind::Data), QCoreApplication::applicationFilePath());
    const QChar result = checkInBackground(check, FtpSettings::read(s.settings), mainWindow);
    MainDialogPrompter prompter(mainWindow, s.prompter());
    if (result == 'A')
        prompter.tell("Talírka", UpdateCheck::downloadedText(check.installerPath()), ui::Icon::Information);
    else if (!automatic)
        prompter.tell("Talírka", UpdateCheck::kNothingNewer, ui::Icon::Information);
}

} // namespace

void registerCommands(app::CommandRegistry& r) {
    r.add("Datovzdroj1", [](app::Session& s, QWidget* mainWindow) {
        TForm5 f(s, mainWindow);
        f.exec();
    });
    r.add(app::kDataMaintenance, maintenanceCommand([](DataMaintenance& m) { m.udrzba(); }));
    r.add("Ruenprzdnchpoloekcenku1", maintenanceCommand([](DataMaintenance& m) { m.deleteEmptyCards(); }));
    r.add("Ruennulovchsklkaretstarchdvoulet1", maintenanceCommand([](DataMaintenance& m) { m.deleteOldZeroCards(); }));
    r.add("Ruennepouitchpoloekcenku1", maintenanceCommand([](DataMaintenance& m) { m.deleteUnusedArticles(); }));
    r.add(app::kUpdateCheckAutomatic, [](app::Session& s, QWidget* w) { updateCheck(s, w, true); });
    r.add(app::kUpdateCheckManual, [](app::Session& s, QWidget* w) { updateCheck(s, w, false); });
    r.add("Vmazpeponorem1", maintenanceCommand([](DataMaintenance& m) { m.deleteRecalculatedNorms(); }));
}

} // namespace service
