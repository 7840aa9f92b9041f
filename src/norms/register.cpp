#include "norms/register.h"

#include "app/commands.h"
#include "norms/kaln.h"
#include "norms/mealsource.h"
#include "norms/nastavnorm.h"
#include "norms/norma.h"
#include "norms/vyhled.h"
#include "norms/vyberdledata.h"
#include "norms/zalozeni.h"

namespace norms {

namespace {

// A window of its own opened modally by a menu command and freed when it closes.
template <class Window> void addWindow(app::CommandRegistry& r, const char* command) {
    r.add(command, [](app::Session& s, QWidget* mainWindow) {
        Window f(s, mainWindow);
        f.exec();
    });
}

} // namespace

void registerCommands(app::CommandRegistry& r) {
    addWindow<TForm7>(r, "Zaloit1");
    addWindow<TForm14>(r, "Kalkulacenormy1");
    addWindow<Tform20>(r, "isksurovinznorem1");
    addWindow<Tfvyhled>(r, "Vyhlednedostatkusurovin1");
    addWindow<Tfnastavnorm>(r, "Nastavennormy1");
    r.add("iskpodledata1", [](app::Session& s, QWidget* mainWindow) { kumuldonorem(s, mainWindow); });
    registerMealCountSource(r);
}

} // namespace norms
