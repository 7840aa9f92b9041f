/*
 * Decides where the norms' meal counts come from. schoolYear turns a date into the folder suffix,
 * and mealOrdersFolder builds the meal-ordering program's dBase folder from it. mealDatabase reads
 * the database name from ident. mealCountSource prefers that database to the folder's jidlo.dbf,
 * and the registered command stores the answer in the session's zdrojPoctu.
 */
#include "norms/mealsource.h"

#include "app/commands.h"
#include "app/session.h"
#include "core/dbase.h"
#include "db/sqltext.h"

#include <QDir>

namespace norms {

QString schoolYear(const QDate& date) {
    const int first = date.month() >= 9 ? date.year() : date.year() - 1;
    return QString::number(first) + QString::number(first + 1);
}

QString mealOrdersFolder(const core::Environment& env, const QDate& date) {
    return QDir::cleanPath(env.path(core::FileKind::Configuration, "../obedar/data" + schoolYear(date)));
}

MealDatabase mealDatabase(app::Session& s) {
    auto rs = s.conn().query("select * from ident where oznac = " + sql::q(s.aktOznac));
    // When the active canteen has no row, any row of ident serves, and only row 0 of either result
    // is read.
    if (rs.isEmpty()) rs = s.conn().query("select * from ident");
    if (rs.isEmpty()) return {};
    MealDatabase m;
    m.name = rs.text(0, "obedar_databaze").trimmed();
    m.user = rs.text(0, "obedar_user");
    m.password = rs.text(0, "obedar_pass");
    return m;
}

QString mealCountSource(app::Session& s, const QDate& today) {
    if (!mealDatabase(s).name.isEmpty()) return QStringLiteral("sql");
    if (!core::findFileNoCase(mealOrdersFolder(s.env, today), "jidlo.dbf").isEmpty())
        return QStringLiteral("dbf");
    return {};
}

void registerMealCountSource(app::CommandRegistry& r) {
    r.add(app::kMealCountSource, [](app::Session& s, QWidget*) { s.zdrojPoctu = mealCountSource(s, QDate::currentDate()); });
}

} // namespace norms
