#pragma once

#include "db/connection.h"

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// The servers a workstation may work on: "[LogOn] IP" as a list separated by commas, each
// address with an optional ":port" (else Sqlport). On a cluster every node holds the whole
// database; the program works on the first one that answers and is synced, and when that one
// is lost it goes on with the next.
class ServerList {
public:
    struct Address {
        QString text;      // as written, for the messages
        QString host;
        int port = 0;
        QString fault;     // why the address cannot be used at all (empty, bad port)
    };

    // The list of the setting; one address when it holds no comma.
    static QList<Address> parse(const QString& setting, int defaultPort);

    explicit ServerList(const ConnectionParams& params);
    const QList<Address>& addresses() const { return addresses_; }
    // More than one address: worth a word in the status line when the server changes.
    bool several() const { return addresses_.size() > 1; }

    // Opens c on the first usable address from `from` on (around the list): it answers within
    // the connection timeout and, on a cluster, its node is synced (a donor or a node cut off
    // from the others is never written to). Throws db::Error naming every address tried and why
    // it was not used. When nodes answer but none is synced (a node joining or leaving makes the
    // others wait for a new majority for a moment), the round is tried again until settleWaitMs.
    void open(Connection& c, int from = 0);
    // After a lost connection: the next address after the one in use, the one in use last.
    void openNext(Connection& c) { open(c, current_ + 1); }
    // The address in use, as written ("10.0.0.2:3307").
    QString current() const;

    // A cluster node's state, or empty for a server that is no cluster node (taken as it is).
    static QString nodeState(Connection& c);

    // How long to wait for a synced node when the nodes that answer are all in a view change.
    int settleWaitMs = 15000;

private:
    // One round over the list from `from`: why each address was not used.
    struct Round {
        QStringList tried;
        bool answeredUnsynced = false;
        std::optional<Error> failure;  // the last address's own error, if it had one
    };
    bool tryRound(Connection& c, int from, Round& round);

    ConnectionParams params_;
    QList<Address> addresses_;
    int current_ = -1;
};

} // namespace db
