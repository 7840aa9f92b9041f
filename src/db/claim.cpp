#include "db/claim.h"

#include "db/counterrow.h"
#include "db/sqltext.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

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
} // namespace

Claim::Claim(Connection& c, const QString& name) : c_(c), name_(name), token_(randomToken()) {}

Claim::~Claim() {
    if (held_) release();
}

bool Claim::take() {
    held_ = retryOnConflict(c_, [&] {
        Transaction t(c_);
        const auto rs = c_.query("select token, obnoveno < utc_timestamp() - interval " + sql::num(staleSeconds) +
                                 " second as stara from zamky where nazev = " + sql::q(name_) + " for update");
        if (rs.isEmpty())
            c_.exec("insert into zamky (nazev, token, uzel, obnoveno) values (" + sql::q(name_) + ", " + sql::q(token_) +
                    ", " + kNode + ", utc_timestamp(6))");
        else if (rs.text(0, "token") == token_ || rs.integer(0, "stara") == 1)
            c_.exec("update zamky set token = " + sql::q(token_) + ", uzel = " + kNode +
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
