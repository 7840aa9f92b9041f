#include "norms/register.h"

#include "app/commands.h"
#include "norms/nastavnorm.h"

namespace norms {

void registerCommands(app::CommandRegistry& r) {
    r.add("Nastavennormy1", [](app::Session& s, QWidget* mainWindow) {
        Tfnastavnorm f(s, mainWindow);
        f.exec();
    });
}

} // namespace norms
