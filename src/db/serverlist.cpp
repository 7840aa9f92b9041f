/*
 * Turns the comma-separated server setting into addresses and opens a connection on the first
 * usable one. parse records a fault for each bad entry instead of failing, so messages can name
 * every entry. open repeats tryRound, which walks the list around from a start index, skips faulty
 * entries and refuses cluster nodes not Synced. open waits and retries only while a node answered
 * unsynced and settleWaitMs has not passed.
 */
#include "db/serverlist.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

namespace db {

QList<ServerList::Address> ServerList::parse(const QString& setting, int defaultPort) {
    QList<Address> out;
    for (const QString& part : setting.split(',')) {
        Address a;
        a.text = part.trimmed();
        a.host = a.text;
        a.port = defaultPort;
        if (a.text.isEmpty()) {
            a.fault = "prázdná adresa";
            out << a;
            continue;
        }
        // host:port; a bare IPv6 address (several colons) has no port of its own.
        const int colon = int(a.text.lastIndexOf(':'));
        // Exactly one colon splits host and port: "db1:3307" gives host db1, port 3307, while
        // "fe80::1" stays a whole host with the default port.
        if (colon >= 0 && a.text.count(':') == 1) {
            bool ok = false;
            const int port = a.text.mid(colon + 1).toInt(&ok);
            a.host = a.text.left(colon).trimmed();
            if (!ok || port < 1 || port > 65535) a.fault = "chybný port";
            else a.port = port;
            // Checked after the port, so ":3306" reports the empty address rather than the port.
            if (a.host.isEmpty()) a.fault = "prázdná adresa";
        }
        out << a;
    }
    return out;
}

ServerList::ServerList(const ConnectionParams& params) : params_(params) {
    // A local socket names one server, whatever the address says.
    addresses_ = params.socket.isEmpty() ? parse(params.host, params.port)
                                         : QList<Address>{Address{params.socket, params.host, params.port, {}}};
}

QString ServerList::nodeState(Connection& c) {
    const auto rs = c.query("show status like 'wsrep_local_state_comment'");
    if (rs.isEmpty()) return {};
    // A server built with cluster support but running alone answers as a node that is not one.
    const auto on = c.query("show variables like 'wsrep_on'");
    // A missing wsrep_on row still leaves the node state as read.
    if (!on.isEmpty() && on.textAt(0, 1).compare("ON", Qt::CaseInsensitive) != 0) return {};
    return rs.textAt(0, 1);
}

void ServerList::open(Connection& c, int from) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        Round round;
        if (tryRound(c, from, round)) return;
        // Nodes in a view change come back within seconds; nobody answering does not.
        if (round.answeredUnsynced && waited.elapsed() < settleWaitMs) {
            QThread::msleep(300);
            continue;
        }
        // A single faulty address has no error of its own, so it gets the listed form too.
        if (addresses_.size() > 1 || !addresses_[0].fault.isEmpty())
            throw Error(2003, "K žádnému serveru se nelze připojit:\n" + round.tried.join('\n'), "connect");
        // One server: its own error as it is.
        if (round.failure) throw *round.failure;
        // Only a single address that answered unsynced past the wait reaches here, with its
        // unsynced message.
        throw Error(2003, round.tried.value(0), "connect");
    }
}

bool ServerList::tryRound(Connection& c, int from, Round& round) {
    const int n = int(addresses_.size());
    for (int k = 0; k < n; ++k) {
        // Wraps any start, including current_ + 1 past the end: n = 3, from = 4 gives 1, 2, 0.
        const int i = ((from + k) % n + n) % n;
        const Address& a = addresses_[i];
        if (!a.fault.isEmpty()) {
            round.tried << (a.text.isEmpty() ? a.fault : a.text + " – " + a.fault);
            continue;
        }
        ConnectionParams p = params_;
        p.host = a.host;
        p.port = a.port;
        try {
            c.open(p);
            const QString state = nodeState(c);
            // An empty state is a server outside a cluster, taken as it is.
            if (!state.isEmpty() && state != "Synced") {
                c.close();
                round.answeredUnsynced = true;
                round.tried << a.text + " – uzel clusteru není synchronizován (" + state + ")";
                continue;
            }
            current_ = i;
            return true;
        } catch (const Error& e) {
            c.close();
            // Only the latest error is kept; open rethrows it as it is only when the list has one
            // address.
            round.failure = e;
            round.tried << a.text + " – " + e.text();
        }
    }
    return false;
}

QString ServerList::current() const {
    return current_ >= 0 && current_ < addresses_.size() ? addresses_[current_].text : QString();
}

} // namespace db
