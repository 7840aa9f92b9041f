#include "app/commands.h"
#include "app/program.h"
#include "cards/register.h"
#include "cards/skltisk.h"
#include "menu/register.h"
#include "norms/register.h"
#include "reports/register.h"
#include "service/register.h"
#include "service/unattended.h"
#include "stock/register.h"

int main(int argc, char** argv) {
    // A backup or a data check from a timer: no window, no display, no single-instance check.
    if (const auto status = service::runUnattended(argc, argv)) return *status;
    app::CommandRegistry commands;
    // Each subsystem registers the windows its menu commands open.
    cards::registerCommands(commands);
    stock::registerCommands(commands);
    norms::registerCommands(commands);
    reports::registerCommands(commands);
    menu::registerCommands(commands);
    service::registerCommands(commands);
    cards::installCardPrints();
    return app::runProgram(argc, argv, commands);
}
