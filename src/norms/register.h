#pragma once

namespace app {
class CommandRegistry;
}

namespace norms {

// "Zaloit1" (Normy → Definice norem jídel) and "Nastavennormy1" (Servis → Nastavení skupin).
void registerCommands(app::CommandRegistry& r);

} // namespace norms
