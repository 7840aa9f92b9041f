/*
 * Works out the allergen string for a set of articles. documentAllergens builds the temporary
 * table _alerg with one zeroed row per jkpov of the given table. spojalergeny then copies the
 * eight allergen columns from cenik into it and joins their numbers with those of an existing
 * string.
 */
#include "cards/allergens.h"

#include "db/connection.h"
#include "db/worktable.h"

namespace cards {

namespace {
// Column 1 has no suffix, so k = 1 gives "alergen" and k = 3 gives "alergen3".
QString allergenColumn(int k) {
    return k == 1 ? QString("alergen") : QString("alergen%1").arg(k);
}
} // namespace

QString spojalergeny(db::Connection& c, const QString& existing) {
    for (int k = 1; k <= 8; ++k) {
        const QString col = allergenColumn(k);
        c.exec("update _alerg, cenik set _alerg." + col + " = cenik." + col + " where _alerg.jkpov = cenik.jkpov");
    }
    // The existing string's numbers come first. Group by removes repeats only within one column,
    // so a number found in two columns is added twice before allergenString.
    QList<int> numbers = allergenNumbers(existing);
    for (int k = 1; k <= 8; ++k) {
        const QString col = allergenColumn(k);
        const auto rs = c.query("select " + col + " from _alerg where " + col + " <> 0 group by " + col +
                                " order by " + col);
        for (int r = 0; r < rs.rowCount(); ++r) numbers << rs.value(r, col).toInt();
    }
    return allergenString(numbers);
}

QString documentAllergens(db::Connection& c, const QString& table) {
    db::dropWorkTable(c, "_alerg");
    c.exec("create temporary table _alerg select jkpov, 00 as alergen, 00 as alergen2, 00 as alergen3,\n"
           "00 as alergen4, 00 as alergen5, 00 as alergen6,\n"
           "00 as alergen7, 00 as alergen8\n"
           "from " +
           table + " group by jkpov");
    return spojalergeny(c, QString());
}

} // namespace cards
