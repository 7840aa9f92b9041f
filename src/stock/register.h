#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace app {
class CommandRegistry;
class Session;
} // namespace app

namespace stock {

// "Pjemzbo1" (Příjem zboží), "Vdejzbo1" (Výdej zboží) and "Adres1" (Adresář) of the main menu.
void registerCommands(app::CommandRegistry& r);

// The main menu's "Rušení nulových skl.karet  starších dvou let", which the receipt's card-count
// warning offers to run.
inline const char* kOldEmptyCardsCleanup = "Ruennulovchsklkaretstarchdvoulet1";

// The receipt as the main menu opens it: dated today, shown modally. The main window has
// recreated the workstation buffer before. Its commands run what the receipt offers.
void openReceipt(app::Session& s, QWidget* parent, const QDate& date = QDate::currentDate(),
                 const app::CommandRegistry* commands = nullptr);
// The issue as the main menu opens it (the buffer recreated before).
void openIssue(app::Session& s, QWidget* parent);
// An issue generated from norms: the buffer recreated and filled from prac_n, the window given
// the batch key and its description, shown modally.
void openGeneratedIssue(app::Session& s, QWidget* parent, int identv, const QString& popis);
// The address book for keeping the list: no take-over.
void openAddressBook(app::Session& s, QWidget* parent);

} // namespace stock
