#include "service/register.h"

#include "app/commands.h"
#include "app/session.h"
#include "service/mainwindowdisplay.h"
#include "service/maintenance.h"
#include "service/service.h"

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
    r.add("Vmazpeponorem1", maintenanceCommand([](DataMaintenance& m) { m.deleteRecalculatedNorms(); }));
}

} // namespace service
