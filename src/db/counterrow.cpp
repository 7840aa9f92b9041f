#include "db/counterrow.h"

#include "db/sqltext.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <atomic>

namespace db {

namespace {
QString rowStatement(const QString& druh, const QString& klic) {
    // zmen changes with every taking: a row written with its own values would not reach the
    // cluster's certification.
    return "insert into cisla (druh, klic, posledni, zmen) values (" + sql::q(druh) + ", " + sql::q(klic) +
           ", 0, 1) on duplicate key update zmen = zmen + 1";
}
QString waiting(int seconds) {
    return QString("set statement innodb_lock_wait_timeout = %1 for ").arg(seconds);
}
std::atomic<long long> runAgain{0};
} // namespace

void CounterRow::hold(Connection& c, const QString& druh, const QString& klic, int waitSeconds) {
    c.exec(waiting(std::max(1, waitSeconds)) + rowStatement(druh, klic));
}

bool CounterRow::take(Connection& c, const QString& druh, const QString& klic, int waitSeconds,
                      const std::function<void(bool)>& waitingFor) {
    const QString row = rowStatement(druh, klic);
    try {
        c.exec(waiting(0) + row);
        return true;
    } catch (const Error& e) {
        if (e.number() != kLockWaitTimeout) throw;
    }
    // Another workstation holds it: wait for it, and let the user see why.
    if (waitingFor) waitingFor(true);
    try {
        c.exec(waiting(std::max(1, waitSeconds)) + row);
    } catch (const Error& e) {
        if (waitingFor) waitingFor(false);
        if (e.number() == kLockWaitTimeout) return false;
        throw;
    }
    if (waitingFor) waitingFor(false);
    return true;
}

long long conflictsRunAgain() { return runAgain; }

void afterConflict(Connection& c, int attempt) {
    ++runAgain;
    try {
        c.query("set statement wsrep_sync_wait = 1 for select 1");
    } catch (const Error& e) {
        // A server without cluster support knows no such variable.
        if (e.number() != 1193 && e.number() != 1231) throw;
    }
    QThread::msleep(QRandomGenerator::global()->bounded(5 + 20 * std::min(attempt, 10)));
}

void CounterRow::record(Connection& c, const QString& druh, const QString& klic, long long number) {
    c.exec("update cisla set posledni = " + sql::num(number) + " where druh = " + sql::q(druh) +
           " and klic = " + sql::q(klic));
}

} // namespace db
