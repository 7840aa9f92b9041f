#include "db/namedlock.h"

#include "db/sqltext.h"

namespace db {

QString NamedLock::serverName(const QString& name) {
    return "concat('talirka.', md5(concat(database(), '.', " + sql::q(name) + ")))";
}

bool NamedLock::acquire(Connection& c, const QString& name, int timeoutSeconds) {
    const auto rs = c.query(QString("select get_lock(%1, %2) as zamek").arg(serverName(name)).arg(timeoutSeconds));
    return !rs.isEmpty() && rs.integer(0, "zamek") == 1;
}

void NamedLock::release(Connection& c, const QString& name) {
    // A dropped connection has released it on the server already.
    if (!c.isOpen()) return;
    try {
        c.exec("do release_lock(" + serverName(name) + ")");
    } catch (const Error&) {
        // A lost connection has released it on the server.
    }
}

NamedLock::NamedLock(Connection& c, const QString& name, int timeoutSeconds) : c_(c), name_(name) {
    acquired_ = acquire(c_, name_, timeoutSeconds);
}

NamedLock::~NamedLock() {
    if (acquired_) release(c_, name_);
}

} // namespace db
