#pragma once

#include <QDate>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace app {
class Session;
}

namespace norms {

// Reading the meal-ordering program's data failed (files missing or unreadable, database not
// reachable, wrong password). what() is the reason in UTF-8, shown after
// "Nelze načíst objednávky jídel: ".
class MealOrdersError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The meals of the day offered at opening.
struct MealList {
    QStringList meals;
    int selected = -1; // index into meals, -1 for none
};

// What the calculation window reads from the meal-ordering program, whichever way it keeps its
// data ("dbf" files or an "sql" database).
class MealOrders {
public:
    virtual ~MealOrders() = default;
    // The meal list at opening: from the files, "oběd" alone, or the three meals when the date's
    // month has orders of a second meal (the first entry chosen); from the database, the named
    // meals of its latest school year (none chosen). Throws MealOrdersError.
    virtual MealList meals(const QDate& date) = 0;
    // The valid orders of meal k (1-based position in the meal list, 0 = none chosen) on the
    // date by diners of the pupil group. Throws MealOrdersError.
    virtual int countPortions(const QDate& date, int meal, int pupilGroup) = 0;
};

// The reader for the session's zdrojPoctu; nullptr when it is empty (no meal-ordering data).
std::unique_ptr<MealOrders> openMealOrders(app::Session& s);

} // namespace norms
