#pragma once

namespace app {
class CommandRegistry;
}

namespace norms {

// "Zaloit1" (Normy → Definice norem jídel), "Nastavennormy1" (Servis → Nastavení skupin), …, and
// app::kMealCountSource, which the start-up runs for zdrojPoctu.
void registerCommands(app::CommandRegistry& r);

} // namespace norms
