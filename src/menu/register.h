#pragma once

namespace app {
class CommandRegistry;
}

namespace menu {

// The menu editors under the main window's "Vytvoření jídelního lístku".
void registerCommands(app::CommandRegistry& r);

} // namespace menu
