/*
 * Reads a canteen's diner groups from dnorm into fixed arrays indexed by position 1–10, and checks
 * typed group numbers against the loaded count.
 */
#include "app/dinergroups.h"

#include "db/connection.h"
#include "db/sqltext.h"

namespace app {

DinerGroups DinerGroups::load(db::Connection& c, const QString& oznac) {
    DinerGroups g;
    const auto rs = c.query("select * from dnorm where oznac = " + sql::q(oznac) + " order by poradi");
    for (int r = 0; r < rs.rowCount() && r < maxGroups; ++r) {
        const QString name = rs.text(r, "oznaceni");
        if (name.trimmed().isEmpty()) continue;
        // Positions follow row order, blank rows included: named, blank, named gives count 3 with
        // position 2 unnamed and code 0.
        const int position = r + 1;
        g.names_[position] = name;
        g.codes_[position] = rs.text(r, "skupina").trimmed().toInt();
        g.count_ = position;
    }
    return g;
}

std::optional<int> DinerGroups::parse(const QString& text) const {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || !valid(n)) return std::nullopt;
    return n;
}

} // namespace app
