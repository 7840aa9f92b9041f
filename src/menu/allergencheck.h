#pragma once

#include "menu/weekmenu.h"

#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace menu {

// Whether the menu tells the allergens of what the kitchen was issued: per day with issue lines,
// the allergen string of the issued articles against the allergens of the day's printed meals.
class AllergenCheck {
public:
    struct Day {
        QDate date;
        QList<int> missing;   // issued, not in the menu
        QList<int> extra;     // in the menu, not issued
    };

    explicit AllergenCheck(app::Session& s) : s_(s) {}

    // The days that differ; days without issue lines are not judged.
    QList<Day> differences(const WeekMenu& m, const QList<QDate>& days);
    static QString message(const QList<Day>& days);
    // Asks "Kontrola alergenů" when a day differs; false when the user goes back.
    bool confirm(const WeekMenu& m, const QList<QDate>& days);

private:
    app::Session& s_;
};

} // namespace menu
