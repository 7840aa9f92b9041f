/*
 * Opens the stock windows modally, each as a stack object, and binds three of them to main-menu
 * command names. The receipt's document gets a callback through which it can run the
 * old-empty-cards cleanup command from the same registry.
 */
#include "stock/register.h"

#include "app/commands.h"
#include "stock/adresar.h"
#include "stock/prijemka.h"
#include "stock/vydejka.h"


namespace stock {

void openReceipt(app::Session& s, QWidget* parent, const QDate& date, const app::CommandRegistry* commands) {
    TForm1 f(s, parent);
    if (commands)
        f.document().cleanupOldEmptyCards = [commands, parent](app::Session& session) {
            return commands->run(kOldEmptyCardsCleanup, session, parent);
        };
    f.setDate(date);
    f.exec();
}

void openIssue(app::Session& s, QWidget* parent) {
    Tfvydejka f(s, parent);
    f.exec();
}

void openGeneratedIssue(app::Session& s, QWidget* parent, int identv, const QString& popis) {
    // takeGeneratedLines runs before the window is constructed, so the window is built over the
    // lines it has already put in place.
    takeGeneratedLines(s);
    Tfvydejka f(s, parent);
    f.setGenerated(identv, popis);
    f.exec();
}

void openAddressBook(app::Session& s, QWidget* parent) {
    TForm2 f(s, parent);
    f.setTakeOver(false);
    f.exec();
}

void registerCommands(app::CommandRegistry& r) {
    // The registry is captured by reference, so it must outlive every command it holds. Through it
    // the receipt reaches the cleanup command.
    r.add("Pjemzbo1", [&r](app::Session& s, QWidget* mainWindow) {
        openReceipt(s, mainWindow, QDate::currentDate(), &r);
    });
    r.add("Vdejzbo1", [](app::Session& s, QWidget* mainWindow) { openIssue(s, mainWindow); });
    r.add("Adres1", [](app::Session& s, QWidget* mainWindow) { openAddressBook(s, mainWindow); });
}

} // namespace stock
