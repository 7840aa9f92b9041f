/*
 * Loads, validates and stores the ten designation and group-number rows of one canteen in dnorm,
 * where a row's position is its poradi. check is meant to run before store, which writes all ten
 * positions in one transaction. Each position is updated if it already exists and inserted if not.
 */
#include "norms/groupsettings.h"

#include "db/connection.h"
#include "db/sqltext.h"

#include <QSet>

namespace norms {

GroupRows GroupSettings::load(db::Connection& c, const QString& oznac) {
    GroupRows rows;
    const auto rs = c.query("select * from dnorm where oznac = " + sql::q(oznac) + " order by poradi");
    // Rows beyond ten are ignored, and missing ones stay empty. Row r is the r-th by poradi, not
    // the row whose poradi is r.
    for (int r = 0; r < rs.rowCount() && r < int(rows.size()); ++r)
        rows[r] = {rs.text(r, "oznaceni"), rs.text(r, "skupina")};
    return rows;
}

bool GroupSettings::validCode(const QString& text) {
    // A blank number is allowed; it stands for a row without a group.
    if (text.trimmed().isEmpty()) return true;
    bool ok = false;
    // Surrounding spaces are ignored, so " 3 " is valid while "3a" is not.
    text.trimmed().toInt(&ok);
    return ok;
}

std::optional<QString> GroupSettings::check(const GroupRows& rows) {
    for (const auto& r : rows)
        if (!validCode(r.skupina)) return badCodeMessage;
    // The position of a designation is the group's number everywhere else: no gaps.
    bool gap = false;
    // Rows 1 and 3 filled with row 2 empty is a gap; rows 1 and 2 filled with the rest empty is
    // not.
    for (const auto& r : rows) {
        if (r.oznaceni.trimmed().isEmpty())
            gap = true;
        else if (gap)
            return gapMessage;
    }
    return std::nullopt;
}

void GroupSettings::store(db::Connection& c, const QString& oznac, const GroupRows& rows) {
    db::Transaction t(c);
    QSet<int> present;
    // The positions already stored decide, position by position, between an update and an insert.
    const auto rs = c.query("select poradi from dnorm where oznac = " + sql::q(oznac));
    for (int r = 0; r < rs.rowCount(); ++r) present.insert(rs.value(r, "poradi").toInt());
    for (int n = 1; n <= int(rows.size()); ++n) {
        const auto& row = rows[n - 1];
        // A designation of blanks is no group: stored empty.
        const QString name = sql::q(row.oznaceni.trimmed().left(nameLength));
        const QString code = sql::q(row.skupina.trimmed().left(codeLength));
        // Concatenated, not arg(): a typed "%1" must stay as typed.
        if (present.contains(n))
            c.exec("update dnorm set oznaceni = " + name + ", skupina = " + code + " where poradi = " +
                   QString::number(n) + " and oznac = " + sql::q(oznac));
        else
            c.exec("insert into dnorm set poradi = " + QString::number(n) + ", oznaceni = " + name +
                   ", skupina = " + code + ", oznac = " + sql::q(oznac));
    }
    t.commit();
}

} // namespace norms
