#pragma once

#include <QDate>
#include <QString>

namespace core {
struct Environment;
}

namespace app {
class CommandRegistry;
class Session;
} // namespace app

// Where the meal counts of the norms come from: the meal-ordering program's database or its dBase
// files (MealOrders reads them). The start-up asks for it through the command kMealCountSource,
// since the main window's folder sits below the norms.
namespace norms {

// The school year of a date as the meal-ordering program names its data folders: "20142015"
// for October 2014 and for March 2015 (a year starts in September).
QString schoolYear(const QDate& date);

// The meal-ordering program's dBase folder for the date's school year:
// {program folder}/../obedar/data{school year}.
QString mealOrdersFolder(const core::Environment& env, const QDate& date);

// The meal-ordering database named in ident: the active canteen's row, else the first row.
// An empty (or null) name means there is none.
struct MealDatabase {
    QString name, user, password;
};
MealDatabase mealDatabase(app::Session& s);

// Where the meal counts come from: "sql" when ident names a database, else "dbf" when the
// dBase folder of today's school year holds jidlo.dbf, else empty.
QString mealCountSource(app::Session& s, const QDate& today);

// The command kMealCountSource: sets the session's zdrojPoctu from mealCountSource for today.
void registerMealCountSource(app::CommandRegistry& r);

} // namespace norms
