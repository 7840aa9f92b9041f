#pragma once

#include "db/connection.h"

#include <QString>

namespace db {

// A work table lives on its connection only (a temporary table): dropping it costs the server no
// synchronised write of its DDL log, and it goes as soon as its rows are read. These drop one that
// may not be there.
inline QString dropWorkTableStatement(const QString& table) { return "drop temporary table if exists " + table; }
inline void dropWorkTable(Connection& c, const QString& table) { c.exec(dropWorkTableStatement(table)); }

} // namespace db
