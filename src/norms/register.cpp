#include "norms/register.h"

#include "app/commands.h"
#include "norms/kaln.h"
#include "norms/nastavnorm.h"
#include "norms/norma.h"
#include "norms/vyhled.h"
#include "norms/vyberdledata.h"
#include "norms/zalozeni.h"

namespace norms {

void registerCommands(app::CommandRegistry& r) {
    r.add("Zaloit1", [](app::Session& s, QWidget* mainWindow) {
        TForm7 f(s, mainWindow);
        f.exec();
    });
    r.add("Kalkulacenormy1", [](app::Session& s, QWidget* mainWindow) {
        TForm14 f(s, mainWindow);
        f.exec();
    });
    r.add("isksurovinznorem1", [](app::Session& s, QWidget* mainWindow) {
        Tform20 f(s, mainWindow);
        f.exec();
    });
    r.add("Vyhlednedostatkusurovin1", [](app::Session& s, QWidget* mainWindow) {
        Tfvyhled f(s, mainWindow);
        f.exec();
    });
    r.add("Nastavennormy1", [](app::Session& s, QWidget* mainWindow) {
        Tfnastavnorm f(s, mainWindow);
        f.exec();
    });
    r.add("iskpodledata1", [](app::Session& s, QWidget* mainWindow) { kumuldonorem(s, mainWindow); });
}

} // namespace norms
