#pragma once

#include "db/connection.h"

#include <QString>

namespace db {

// A claim by name in the table zamky (nazev, token, uzel, proces, obnoveno): the row says which
// running program holds something for a long time (a workstation's buffer table, the data
// maintenance), with a random token of that program, the server it works on, the process (this
// computer and its process id) and the moment it last said it is alive. A row is shared by every
// server of a cluster, where server locks are each node's own. A holder refreshes it every
// heartbeatSeconds; a claim not refreshed for staleSeconds (a program killed together with its
// computer) is taken over, and so at once is one whose process on this very computer is gone (a
// program that crashed and is started again).
class Claim {
public:
    static constexpr int heartbeatSeconds = 60;
    static constexpr int staleSeconds = 300;

    Claim(Connection& c, const QString& name);
    ~Claim();
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

    // True when the claim is this program's now: it was free, stale, or already ours (again after
    // a reconnect). False when another living program holds it; nothing has been changed then.
    bool take();
    // The same, asking again for up to `seconds` while another program holds it.
    bool takeWaiting(int seconds);
    // The heartbeat. False when the claim is no longer ours (taken over as stale meanwhile).
    bool refresh();
    // Gives it back (a lost connection leaves the row to go stale).
    void release();
    bool held() const { return held_; }
    const QString& name() const { return name_; }
    const QString& token() const { return token_; }
    // What the column proces holds for a process of this computer.
    static QString processKey(qint64 pid);

private:
    Connection& c_;
    QString name_;
    QString token_;
    bool held_ = false;
};

} // namespace db
