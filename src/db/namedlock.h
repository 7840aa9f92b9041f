#pragma once

#include "db/connection.h"

#include <QString>

namespace db {

// A server lock by name (get_lock), shared by every workstation of the database. It belongs to the
// session, not to a transaction: a lost connection releases it on the server by itself. The name
// is qualified by the database, since one server may hold several installations.
class NamedLock {
public:
    // Waits up to timeoutSeconds (0: only tries) for the lock.
    NamedLock(Connection& c, const QString& name, int timeoutSeconds);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    bool acquired() const { return acquired_; }

    static bool acquire(Connection& c, const QString& name, int timeoutSeconds);
    static void release(Connection& c, const QString& name);
    // The server's name of the lock: within the server's 64 characters however long the names are.
    static QString serverName(const QString& name);

private:
    Connection& c_;
    QString name_;
    bool acquired_ = false;
};

} // namespace db
