#pragma once

namespace app {
class CommandRegistry;
}

namespace norms {

// "Nastavennormy1" (Servis → Nastavení skupin) of the main menu.
void registerCommands(app::CommandRegistry& r);

} // namespace norms
