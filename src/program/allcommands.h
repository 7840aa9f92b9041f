#pragma once

namespace app {
class CommandRegistry;
}

namespace program {

// Every subsystem's menu commands into the main window's registry, as the program starts with
// them; the monkey and the manual's check fill theirs the same way.
void registerCommands(app::CommandRegistry& r);

} // namespace program
