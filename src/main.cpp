#include "app/commandline.h"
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

#include <cstdio>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // Before any application object: --help and a wrong command line need no display.
    const app::CommandLine line = app::CommandLine::parse(args);
    std::fputs(line.out.toUtf8().constData(), stdout);
    std::fputs(line.err.toUtf8().constData(), stderr);
    if (line.exitStatus) return *line.exitStatus;
    // A backup or a data check from a timer: no window, no display, no single-instance check.
    if (line.unattended()) return service::runUnattended(argc, argv, line);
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
