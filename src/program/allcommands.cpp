#include "program/allcommands.h"

#include "cards/register.h"
#include "menu/register.h"
#include "norms/register.h"
#include "reports/register.h"
#include "service/register.h"
#include "stock/register.h"

namespace program {

void registerCommands(app::CommandRegistry& r) {
    // Each subsystem registers the windows its menu commands open.
    cards::registerCommands(r);
    stock::registerCommands(r);
    norms::registerCommands(r);
    reports::registerCommands(r);
    menu::registerCommands(r);
    service::registerCommands(r);
}

} // namespace program
