// The main window's service commands: service::DataMaintenance on its app::WorkDisplay,
// service::UpdateCheck behind "Talírka - kontrola nové verze".
#pragma once

#include <QChar>

class QWidget;

namespace app {
class CommandRegistry;
}

namespace service {

// "Záloha dat", the data maintenance and the clean-up commands, the update check.
void registerCommands(app::CommandRegistry& r);

class UpdateCheck;
struct FtpSettings;
// Runs the update check on a worker thread while the working window, with its button "přerušit",
// keeps the main window responsive; returns the check's result.
QChar checkInBackground(UpdateCheck& check, const FtpSettings& ftp, QWidget* parent);

} // namespace service
