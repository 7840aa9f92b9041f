#pragma once

#include <QDate>
#include <functional>

namespace app {
class CommandRegistry;
}

namespace reports {

// The commands of "Tisky" and "Alergeny"; `today` gives the day the reports print as "Ze dne:".
void registerCommands(app::CommandRegistry& r, std::function<QDate()> today = &QDate::currentDate);

} // namespace reports
