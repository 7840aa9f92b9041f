#pragma once

namespace app {
class CommandRegistry;
}

namespace service {

// "Záloha dat", the data maintenance and the clean-up commands, the update check.
void registerCommands(app::CommandRegistry& r);

} // namespace service
