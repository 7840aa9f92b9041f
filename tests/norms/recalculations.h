/*
 * Seeds prackal with stored recalculations for the norms tests. addRecalc turns each RecalcLine
 * into one row that shares the call's ident, day, description, portion count, group and canteen
 * mark, with the meal type "Polévka", mnozstvi 0.1 and indexskup 0 fixed.
 */
#pragma once

#include "support/testdatabase.h"

#include "db/sqltext.h"

#include <QDate>

namespace testing_support {

struct RecalcLine {
    QString jkpov, text;
    // Stored as given and not derived from pocet, so a test can pick any total.
    double celkem;
};

// One recalculation as the calculation stores it in prackal (0.1 kg a portion, meal type "Polévka").
inline void addRecalc(TestDatabase& db, int ident, const QDate& day, const QString& popis, int pocet, int skupina,
                      const QList<RecalcLine>& lines, const QString& oznac = "A") {
    QStringList values;
    for (const RecalcLine& l : lines)
        values << "(" + sql::q(l.jkpov) + ", \"Polévka\", " + sql::datetime(day) + ", " + sql::q(l.text) + ", " +
                      sql::q(popis) + ", 0.1, \"kg\", " + sql::num(l.celkem) + ", " + sql::num(pocet) + ", " +
                      sql::num(skupina) + ", 0, " + sql::num(ident) + ", " + sql::q(oznac) + ")";
    db.exec("insert into prackal (JKPOV, TYPJID, DATUM, TEXT, POPIS, MNOZSTVI, MJ, CELKEM, POCET, skupina, indexskup, "
            "ident, oznac) values " + values.join(','));
}

} // namespace testing_support
