#include "app/commands.h"
#include "app/program.h"
#include "cards/register.h"
#include "cards/skltisk.h"
#include "menu/register.h"
#include "norms/register.h"
#include "reports/register.h"
#include "stock/register.h"

int main(int argc, char** argv) {
    app::CommandRegistry commands;
    // Each subsystem registers the windows its menu commands open.
    cards::registerCommands(commands);
    stock::registerCommands(commands);
    norms::registerCommands(commands);
    reports::registerCommands(commands);
    menu::registerCommands(commands);
    cards::installCardPrints();
    return app::runProgram(argc, argv, commands);
}
