#pragma once

#include "db/error.h"
#include "db/resultset.h"
#include "db/statementtrace.h"

#include <QString>
#include <functional>
#include <memory>

struct st_mysql;

namespace db {

struct ConnectionParams {
    QString host;
    int port = 3306;
    QString user;
    QString password;
    QString database;
    QString socket;           // a local socket, when set it is used instead of host and port
    int connectTimeout = 10;  // seconds; a server that does not answer must not hang the start
    // Seconds a statement may wait for the server's answer (and for sending) before it fails: a
    // dead network becomes an error the user is told about, not a frozen window.
    int readTimeout = 60;
    int writeTimeout = 60;
    // The compressed client protocol: fewer bytes on a slow line, more processor time on both
    // ends (on a fast network it only costs).
    bool compress = true;
};

// One connection to a MariaDB/MySQL server. It speaks cp1250 to the server and UTF-8 QString to
// the program, records every statement in its trace and throws db::Error for every failure.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open(const ConnectionParams& params);
    void close();
    // The sql_mode every session runs under: strict, and without the modes (NO_BACKSLASH_ESCAPES,
    // ANSI_QUOTES) under which the program's quoted texts would not be safe.
    static const char* sessionSqlMode();
    bool isOpen() const { return handle_ != nullptr; }
    const ConnectionParams& params() const { return params_; }

    // Runs a statement; any result it returns is read and dropped.
    void exec(const QString& statement);
    // Runs a select (or show) and fetches all its rows.
    ResultSet query(const QString& statement);
    // Runs a test statement and answers whether the server accepted it (the upgrade checks).
    bool succeeds(const QString& statement);

    unsigned long long affectedRows() const { return affected_; }
    unsigned long long lastInsertId();
    unsigned long threadId() const;

    void begin() { exec("start transaction"); }
    void commit() { exec("commit"); }
    void rollback();

    StatementTrace& trace() { return trace_; }

    // A connection the server dropped (killed, restarted, network gone) fails its statement; the
    // next statement opens it again with the same settings and then runs this, so that what the
    // owner keeps per session (names, locks) is taken again. Failed statements are never repeated.
    std::function<void()> onReconnect;
    // Opens the connection again after it was lost (through open()); unset: the same server with
    // the same settings. A list of servers sets it to go on with the next one.
    std::function<void()> reopen;
    // Lost connection errors (2006, 2013) and the like.
    static bool isConnectionLost(unsigned errorNumber);

private:
    void connectHandle();
    void reconnectIfLost(const QString& statement);
    [[noreturn]] void fail(const QString& statement);
    [[noreturn]] void fail(const QString& statement, unsigned errorNumber, const QString& text);
    void run(const QString& statement, bool stores = false);
    void drainResults(const QString& statement);

    st_mysql* handle_ = nullptr;
    bool lost_ = false;       // opened once, then dropped by the server or the network
    unsigned long lostThreadId_ = 0; // the server's id of the dropped session
    ConnectionParams params_;
    StatementTrace trace_;
    unsigned long long affected_ = 0;
};

// Rolls back unless commit() was called, so that a throwing save leaves nothing half written.
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) { c_.begin(); }
    ~Transaction() {
        if (!done_) c_.rollback();
    }
    void commit() {
        c_.commit();
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

} // namespace db
