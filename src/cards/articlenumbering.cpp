/*
 * Gives out article numbers of the form group plus three digits. NOVECISLO holds the group's
 * counter row and reads the group's existing numbers. next then picks the highest plus one, or the
 * first gap once 999 is used. NOVECISLO records the result on the counter row.
 */
#include "cards/articlenumbering.h"

#include "db/connection.h"
#include "db/counterrow.h"
#include "db/sqltext.h"

#include <QSet>

namespace cards {

QString ArticleNumbering::exhaustedMessage(const QString& group) {
    return "Ve skupině " + group + " jsou obsazena všechna čísla zboží (" + group + "001 až " + group +
           "999).\nNové zboží nelze založit, zvolte jiný druh.";
}

QString ArticleNumbering::normalizedGroup(const QString& typed) {
    const QString t = typed.trimmed();
    // rightJustified pads but does not cut, so "5" gives "005" while "1234" stays as it is.
    return t.isEmpty() ? QString("000") : t.rightJustified(3, '0');
}

QString ArticleNumbering::next(const QString& group, const QStringList& existing) {
    if (existing.isEmpty()) return group + "001";
    QString highest;
    for (const QString& j : existing)
        if (j > highest) highest = j;
    bool ok = false;
    const long long n = highest.toLongLong(&ok) + 1;
    // For group "005" with highest "005042": n = 5043, d = 5043 - 5000 = 43, so the result is
    // "005043". With highest "005999", d = 1000, which falls through to the gap search.
    const long long d = n - group.toLongLong() * 1000;
    if (ok && d >= 1 && d <= maxArticles) return QString("000000%1").arg(n).right(6);
    // The highest number already ends in 999: the first gap of the group.
    const QSet<QString> taken(existing.begin(), existing.end());
    for (int k = 1; k <= maxArticles; ++k) {
        const QString candidate = group + QString("%1").arg(k, 3, 10, QChar('0'));
        if (!taken.contains(candidate)) return candidate;
    }
    throw NumberingExhausted(exhaustedMessage(group));
}

QString ArticleNumbering::NOVECISLO(db::Connection& c, const QString& group) {
    // Holding the counter row first makes other workstations wait here, so the read and the record
    // below see no concurrent insert into the group.
    db::CounterRow::hold(c, counterDruh, group, waitSeconds);
    const auto rs = c.query("select jkpov from cenik where substring(jkpov from 1 for 3) = " + sql::q(group));
    QStringList existing;
    existing.reserve(rs.rowCount());
    for (int i = 0; i < rs.rowCount(); ++i) existing << rs.textAt(i, 0);
    const QString number = next(group, existing);
    db::CounterRow::record(c, counterDruh, group, number.toLongLong());
    return number;
}

} // namespace cards
