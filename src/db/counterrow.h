#pragma once

#include "db/connection.h"

#include <QString>
#include <functional>

namespace db {

// A row of the counter table cisla (druh, klic, posledni): every number the program hands out
// (a document's per type and year, a card's per article, an article's per group, ident, identv)
// is taken inside the transaction that stores what carries it, and that transaction writes the
// number's row first. On one server the row lock makes a second workstation wait until the first
// commits; on a cluster, where server locks are each node's own, the second commit of the same row
// fails its certification with a deadlock (1213) and the whole transaction runs again.
class CounterRow {
public:
    // Inside an open transaction, before the numbered data is read: writes the row (made when
    // missing), which stays locked until the transaction ends. waiting(true) / waiting(false)
    // bracket a wait for another workstation. False when the row stayed locked waitSeconds long.
    static bool take(Connection& c, const QString& druh, const QString& klic, int waitSeconds,
                     const std::function<void(bool)>& waiting = {});
    // The same, waiting without telling anyone: a row locked waitSeconds long fails the statement
    // with the server's lock wait timeout (1205); the transaction stays open.
    static void hold(Connection& c, const QString& druh, const QString& klic, int waitSeconds);
    // The number just taken becomes the row's last one.
    static void record(Connection& c, const QString& druh, const QString& klic, long long number);
};

// ER_LOCK_DEADLOCK: the server (or the cluster's certification) ended the whole transaction.
constexpr unsigned kDeadlock = 1213;
// ER_LOCK_WAIT_TIMEOUT: only the statement was refused.
constexpr unsigned kLockWaitTimeout = 1205;

// Before a transaction the server ended for a conflict runs again: on a cluster node, waits until
// the node has applied what the cluster committed (the winner's rows), so that the next run reads
// them instead of failing the same way; then a short random pause, so that two workstations do
// not meet again at once. Nothing to wait for on a single server.
void afterConflict(Connection& c, int attempt);
// How many transactions this program has run again after a conflict (afterConflict), for the
// figures of a run on a cluster.
long long conflictsRunAgain();

// Runs work (a whole transaction on c) again when the server ended it as a deadlock or a cluster
// conflict; nothing of a refused run stands. Other errors, and the last conflict, go on to the caller.
template <class F>
auto retryOnConflict(Connection& c, F&& work, int attempts = 30) -> decltype(work()) {
    for (int i = 1;; ++i) {
        try {
            return work();
        } catch (const Error& e) {
            if (e.number() != kDeadlock || i >= attempts) throw;
        }
        afterConflict(c, i);
    }
}

} // namespace db
