#include "db/claim.h"

#include "db/counterrow.h"
#include "db/sqltext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <csignal>

namespace db {

namespace {
QString randomToken() {
    QString t;
    auto* g = QRandomGenerator::system();
    for (int i = 0; i < 4; ++i) t += QString::number(g->generate(), 16).rightJustified(8, '0');
    return t;
}
// The server the program works on: the port tells apart nodes that share a host.
const char* const kNode = "concat(@@hostname, ':', @@port)";

// This computer, and the process numbering within it: containers of one machine share its
// machine id but each counts its processes apart.
QString computerKey() {
    static const QString key = QString::fromLatin1(QSysInfo::machineUniqueId()) + '/' +
                               QFileInfo("/proc/self/ns/pid").symLinkTarget().section('/', -1);
    return key;
}

// A claim written by a process of this computer that no longer runs.
bool holderGone(const QString& proces) {
    const QString prefix = computerKey() + '#';
    if (computerKey().startsWith('/') || !proces.startsWith(prefix)) return false;
    bool ok = false;
    const qint64 pid = proces.mid(prefix.size()).toLongLong(&ok);
    if (!ok || pid <= 0) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}
} // namespace

QString Claim::processKey(qint64 pid) { return computerKey() + '#' + QString::number(pid); }

Claim::Claim(Connection& c, const QString& name) : c_(c), name_(name), token_(randomToken()) {}

Claim::~Claim() {
    if (held_) release();
}

bool Claim::take() {
    held_ = retryOnConflict(c_, [&] {
        Transaction t(c_);
        const auto rs = c_.query("select token, proces, obnoveno < utc_timestamp() - interval " + sql::num(staleSeconds) +
                                 " second as stara from zamky where nazev = " + sql::q(name_) + " for update");
        const QString proces = sql::q(processKey(QCoreApplication::applicationPid()));
        if (rs.isEmpty())
            c_.exec("insert into zamky (nazev, token, uzel, proces, obnoveno) values (" + sql::q(name_) + ", " +
                    sql::q(token_) + ", " + kNode + ", " + proces + ", utc_timestamp(6))");
        else if (rs.text(0, "token") == token_ || rs.integer(0, "stara") == 1 || holderGone(rs.text(0, "proces")))
            c_.exec("update zamky set token = " + sql::q(token_) + ", uzel = " + kNode + ", proces = " + proces +
                    ", obnoveno = utc_timestamp(6) where nazev = " + sql::q(name_));
        else
            return false;
        // Two servers of a cluster writing the row at once: one of the commits fails (1213) and
        // its run finds the other's claim.
        t.commit();
        return true;
    });
    return held_;
}

bool Claim::takeWaiting(int seconds) {
    QElapsedTimer waited;
    waited.start();
    while (!take()) {
        if (waited.elapsed() >= seconds * 1000LL) return false;
        QThread::msleep(100);
    }
    return true;
}

bool Claim::refresh() {
    c_.exec("update zamky set obnoveno = utc_timestamp(6), uzel = " + QString(kNode) + " where nazev = " + sql::q(name_) +
            " and token = " + sql::q(token_));
    // A row refreshed within the same instant reports no change: the token decides.
    held_ = c_.affectedRows() == 1 ||
            !c_.query("select 1 from zamky where nazev = " + sql::q(name_) + " and token = " + sql::q(token_)).isEmpty();
    return held_;
}

void Claim::release() {
    held_ = false;
    if (!c_.isOpen()) return;
    try {
        c_.exec("delete from zamky where nazev = " + sql::q(name_) + " and token = " + sql::q(token_));
    } catch (const Error&) {
        // Out of reach: the row goes stale and is taken over.
    }
}

} // namespace db
