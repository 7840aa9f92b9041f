#pragma once

#include "app/workdisplay.h"
#include "core/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace app {
class Session;
}
namespace ui {
class Prompter;
}

namespace service {

// What the maintenance shows while it works: the main window's bars and cursor in the program
// (TForm4 implements it), nothing when it runs unattended.
using MaintenanceDisplay = app::WorkDisplay;

// The data maintenance and the clean-up commands of the main window, over every canteen. Each
// command asks on the prompter, shows its work on the display, changes the data in one
// transaction under the server lock of the maintenance and tells its result. A failing statement
// rolls everything back, hides the bars, resets the cursor and is thrown on.
class DataMaintenance {
public:
    DataMaintenance(app::Session& s, ui::Prompter& p, MaintenanceDisplay& d);

    // "Údržba datových souborů": indexes, card names, movement repairs, card balances and their
    // rounding residues. Returns the lines of "kontrolastavu.txt" (none when the data is clean);
    // false in `ran` when another workstation was maintaining the data.
    QStringList udrzba(bool* ran = nullptr);
    // "Rušení prázdných skladových karet"; the number deleted, -1 when not confirmed.
    int deleteEmptyCards();
    // "Rušení nulových skladových karet k {cut-off}": cards with a balance of 0 and no movement
    // since the cut-off.
    int deleteOldZeroCards(const QDate& today = QDate::currentDate());
    // "Rušení nepoužitých položek ceníku".
    int deleteUnusedArticles();
    // "Výmaz přepoč.norem"; false when not confirmed.
    bool deleteRecalculatedNorms();

    // 1 January of the year two years before today.
    static QDate oldCardsCutoff(const QDate& today);
    // A line of "kontrolastavu.txt": card, name padded to 30, the card's balance and the other value.
    static QString reportLine(const QString& cislokarty, const QString& nazev, core::Quantity naKarte,
                              const QString& label, core::Quantity value);
    QString reportPath() const;
    // The indexes the last check created.
    const QStringList& createdIndexes() const { return createdIndexes_; }
    // Test hook: runs inside the check's transaction once the balances have been summed.
    std::function<void()> afterSums;

private:
    bool confirm(const QString& text);
    void told(const QString& text);
    int deleteCounted(const QString& statement);
    QString usedInBuffers(const QString& column, const QString& outer) const;

    app::Session& s_;
    ui::Prompter& p_;
    MaintenanceDisplay& d_;
    QStringList createdIndexes_;
};

} // namespace service
