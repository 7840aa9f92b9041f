#pragma once

#include "db/error.h"
#include "db/resultset.h"
#include "db/statementtrace.h"

#include <QString>
#include <functional>
#include <memory>

struct st_mysql;
struct st_mysql_res;
class QElapsedTimer;

namespace db {

class RowStream;

// How a connection over the network is protected ([LogOn] / [Internet] SSL=).
enum class Tls {
    Preferred, // "ne": encrypted whenever the server offers it, plain otherwise
    Required,  // "ano": no connection without encryption
    Verified,  // "overit": encrypted, and the server's certificate checked against SSLCA or the system's store
};
// The SSL= value: "ne" (or empty), "ano", "overit"; anything else is taken as "ano", since a
// mistyped setting must not quietly lower the protection.
Tls tlsSetting(const QString& value);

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
    Tls tls = Tls::Preferred;
    QString tlsCa;            // SSLCA=: the authority's certificate file for Tls::Verified; empty: the system's store
};

// How a statement that may run longer than the read timeout is waited for (a report over the whole
// history): up to `seconds`, calling `waiting` about ten times a second; `waiting` answering false
// cancels the statement on the server, which then fails with "Query execution was interrupted".
struct LongWait {
    int seconds = 3600;
    std::function<bool()> waiting;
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
    // The same for a statement that may take longer than the read timeout.
    void exec(const QString& statement, const LongWait& wait);
    ResultSet query(const QString& statement, const LongWait& wait);
    // Sends the statement and runs `meanwhile` (work that needs no statement, such as painting what
    // already changed) while the server answers; then reads the answer. Until then the connection
    // refuses every other statement.
    ResultSet query(const QString& statement, const std::function<void()>& meanwhile);
    // Runs a select and gives its rows as they arrive (a report's first page while the server still
    // sends the rest). Until the stream has ended the connection runs nothing else: the next
    // statement first reads the rest of it into memory.
    std::shared_ptr<RowStream> stream(const QString& statement);
    // The server's error of a statement cancelled by LongWait::waiting.
    static constexpr unsigned kInterrupted = 1317;
    // The server's error of a statement naming a column the table lacks.
    static constexpr unsigned kUnknownColumn = 1054;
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
    // What a cluster node that is not part of the cluster's primary component answers.
    static constexpr unsigned kNodeNotReady = 1047;
    static constexpr unsigned kCommitFailed = 1180;  // ER_ERROR_DURING_COMMIT

    // What the user is told when the sign-in was refused for the connection's safety.
    static inline const QString kClearTextRefused =
        QStringLiteral("Server požaduje přihlášení nešifrovaným heslem; Talírka jej odmítá.");
    static inline const QString kTlsNotOffered =
        QStringLiteral("Server nenabízí šifrované spojení, které nastavení SSL vyžaduje; Talírka se bez něj nepřihlásí.");
    static inline const QString kCertificateRefused =
        QStringLiteral("Certifikát serveru se nepodařilo ověřit (SSL=overit); Talírka se k serveru nepřihlásí.");
    // Whether the session runs encrypted (a local socket never leaves the computer).
    bool encrypted() const;

private:
    friend class RowStream;
    static QVector<Field> fieldsOf(st_mysql_res* res);
    // An open stream reads its rest, so that the connection can take another statement.
    void settleStream();
    void connectHandle();
    void setSecurityOptions(st_mysql* h) const;
    void checkEncryption(st_mysql* h) const;
    void reconnectIfLost(const QString& statement);
    [[noreturn]] void fail(const QString& statement);
    [[noreturn]] void fail(const QString& statement, unsigned errorNumber, const QString& text);
    // Traces the statement, refuses text the database cannot hold, reconnects when the last
    // statement met a dropped connection, and gives the bytes to send.
    QByteArray prepare(const QString& statement, bool stores);
    void run(const QString& statement, bool stores = false);
    void runLong(const QString& statement, const LongWait& wait, bool stores);
    // Waits for the socket as a suspended non-blocking call asks; returns what became ready.
    int await(int status, const LongWait& wait, const QElapsedTimer& clock, bool& cancelled);
    void cancelStatement();
    void finishExec(const QString& statement);
    ResultSet readResult(const QString& statement, const LongWait* wait);
    void drainResults(const QString& statement);

    st_mysql* handle_ = nullptr;
    bool nonblocking_ = false; // the handle can run the client library's non-blocking calls
    bool lost_ = false;       // opened once, then dropped by the server or the network
    bool answering_ = false;  // a statement is sent and its answer not yet read
    // What tells our session from any other on the server: its id, the server's start, and the
    // account and client address the server shows for it.
    struct SessionIdentity {
        QString id, serverStart, user, host;
        bool known() const { return !id.isEmpty(); }
        bool operator==(const SessionIdentity&) const = default;
    };
    SessionIdentity identify();
    void endIfStillOurs(const SessionIdentity& old);
    SessionIdentity session_;
    SessionIdentity lostSession_; // the dropped session, to be ended when it is certainly ours
    ConnectionParams params_;
    StatementTrace trace_;
    unsigned long long affected_ = 0;
    RowStream* stream_ = nullptr;   // the stream still reading from this connection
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
