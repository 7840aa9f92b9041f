#pragma once

#include "stock/stockfixture.h"

#include <QMap>

// Accumulations and recalculations as the accumulation window leaves them, for the norms tests.
namespace norms_test {

inline const QDate kDay(2024, 3, 6);

// One row of prackalv: the quantity to issue and the groups' shares (group → percent).
struct AccumulationRow {
    QString jkpov, text;
    double ucelkem = 0;
    QMap<int, double> shares;
    QDate datum = kDay;
};

inline void addAccumulation(testing_support::TestDatabase& db, int identv, const QList<AccumulationRow>& rows,
                            const QString& popis = "Guláš(30/1), ", const QString& oznac = "A") {
    for (const auto& r : rows) {
        QStringList cols{"jkpov",  "datum",   "text", "mj",    "mnozstvi",
                         "identv", "ucelkem", "sc",   "popis", "oznac"};
        QStringList vals{sql::q(r.jkpov),     sql::datetime(r.datum), sql::q(r.text),      "\"kg\"",
                         sql::num(r.ucelkem), sql::num(identv),       sql::num(r.ucelkem), "0",
                         sql::q(popis),       sql::q(oznac)};
        for (auto it = r.shares.begin(); it != r.shares.end(); ++it) {
            cols << "s" + QString::number(it.key());
            vals << sql::num(it.value());
        }
        db.exec("insert into prackalv (" + cols.join(", ") + ") values (" + vals.join(", ") + ")");
    }
}

// One recalculation in prackal: its lines (article, total), a day, portions and a group.
inline void addRecalculation(testing_support::TestDatabase& db, int ident, const QString& popis, int pocet,
                             int skupina, const QList<std::pair<QString, double>>& lines,
                             const QDate& datum = kDay, const QString& oznac = "A") {
    for (const auto& [jkpov, celkem] : lines)
        db.exec("insert into prackal (jkpov, typjid, datum, text, popis, mnozstvi, mj, celkem, pocet, "
                "skupina, ident, "
                "oznac) values (" +
                sql::q(jkpov) + ", \"Oběd\", " + sql::datetime(datum) + ", \"zboží\", " + sql::q(popis) +
                ", " + sql::num(celkem / pocet) + ", \"kg\", " + sql::num(celkem) + ", " + sql::num(pocet) +
                ", " + sql::num(skupina) + ", " + sql::num(ident) + ", " + sql::q(oznac) + ")");
}

// The canteen's groups: "Třída 1", "Třída 2", "Třída 3".
inline void addGroups(testing_support::TestDatabase& db) {
    db.exec("update dnorm set oznaceni = \"\", skupina = 0");
    for (int g = 1; g <= 3; ++g)
        db.exec("update dnorm set oznaceni = \"Třída " + QString::number(g) + "\", skupina = " +
                QString::number(10 + g) + " where oznac = \"A\" and poradi = " + QString::number(g));
}

} // namespace norms_test
