#pragma once

#include <QDate>

class QWidget;

namespace app {
class CommandRegistry;
class Session;
} // namespace app

namespace stock {

// "Pjemzbo1" (Příjem zboží) and "Adres1" (Adresář) of the main menu.
void registerCommands(app::CommandRegistry& r);

// The main menu's "Rušení nulových skl.karet  starších dvou let", which the receipt's card-count
// warning offers to run.
inline const char* kOldEmptyCardsCleanup = "Ruennulovchsklkaretstarchdvoulet1";

// The receipt as the main menu opens it: dated today, shown modally. The main window has
// recreated the workstation buffer before. Its commands run what the receipt offers.
void openReceipt(app::Session& s, QWidget* parent, const QDate& date = QDate::currentDate(),
                 const app::CommandRegistry* commands = nullptr);
// The address book for keeping the list: no take-over.
void openAddressBook(app::Session& s, QWidget* parent);

} // namespace stock
