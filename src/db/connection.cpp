#include "db/connection.h"

#include "core/cp1250.h"

#include <QDate>
#include <QDateTime>
#include <mysql.h>

#include <algorithm>

namespace db {

namespace {

FieldKind kindOf(const MYSQL_FIELD& f) {
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR: return FieldKind::Integer;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: return FieldKind::Decimal;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return FieldKind::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return FieldKind::DateTime;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return f.charsetnr == 63 ? FieldKind::Other : FieldKind::Text;
    default: return FieldKind::Other;
    }
}

} // namespace

Connection::Connection() = default;

Connection::~Connection() { close(); }

const char* Connection::sessionSqlMode() {
    return "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";
}

bool Connection::isConnectionLost(unsigned errorNumber) {
    // CR_SERVER_GONE_ERROR, CR_SERVER_LOST, CR_CONNECTION_ERROR, CR_CONN_HOST_ERROR,
    // ER_CONNECTION_KILLED, and "Not connected".
    return errorNumber == 2006 || errorNumber == 2013 || errorNumber == 2002 || errorNumber == 2003 ||
           errorNumber == 1927 || errorNumber == 2055;
}

void Connection::open(const ConnectionParams& params) {
    close();
    params_ = params;
    lost_ = false;
    connectHandle();
}

void Connection::connectHandle() {
    MYSQL* h = mysql_init(nullptr);
    if (!h) throw Error(2008, "MySQL client ran out of memory");
    const unsigned timeout = unsigned(params_.connectTimeout);
    const unsigned readTimeout = unsigned(std::max(1, params_.readTimeout));
    const unsigned writeTimeout = unsigned(std::max(1, params_.writeTimeout));
    mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_options(h, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    if (params_.compress) mysql_options(h, MYSQL_OPT_COMPRESS, nullptr);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "cp1250");
    const ConnectionParams& params = params_;
    const QByteArray host = params.host.toUtf8(), user = core::toCp1250(params.user),
                     pass = core::toCp1250(params.password), dbname = core::toCp1250(params.database),
                     sock = params.socket.toUtf8();
    trace_.record(QString("connect %1@%2:%3/%4")
                      .arg(params.user, params.socket.isEmpty() ? params.host : params.socket,
                           QString::number(params.port), params.database));
    if (!mysql_real_connect(h, params.socket.isEmpty() ? host.constData() : nullptr, user.constData(), pass.constData(),
                            dbname.isEmpty() ? nullptr : dbname.constData(), unsigned(params.port),
                            params.socket.isEmpty() ? nullptr : sock.constData(), 0)) {
        const unsigned no = mysql_errno(h);
        const QString text = core::fromCp1250(mysql_error(h));
        mysql_close(h);
        throw Error(no, text, "connect");
    }
    handle_ = h;
    // Before any text goes to the server: the escaping of quoted texts relies on this mode, whatever
    // the server's global one is.
    exec(QString("set session sql_mode = '%1'").arg(sessionSqlMode()));
}

void Connection::close() {
    lost_ = false;
    if (handle_) {
        mysql_close(handle_);
        handle_ = nullptr;
    }
}

void Connection::reconnectIfLost(const QString& statement) {
    if (handle_ || !lost_) return;
    const QString lostServer = params_.host + ':' + QString::number(params_.port);
    try {
        if (reopen) reopen();
        else connectHandle();
    } catch (const Error& e) {
        // Still lost: the next statement tries again.
        lost_ = true;
        throw Error(e.number(), e.text(), statement);
    }
    lost_ = false;
    // A session id means nothing on another server of a list.
    if (lostServer != params_.host + ':' + QString::number(params_.port)) lostThreadId_ = 0;
    if (lostThreadId_ != 0) {
        // The old session may still hold locks and an open transaction (a network that died,
        // not a server that dropped it): end it before anything is taken again.
        const unsigned long old = lostThreadId_;
        lostThreadId_ = 0;
        const QByteArray kill = "kill connection " + QByteArray::number(qulonglong(old));
        trace_.record(QString::fromLatin1(kill));
        mysql_real_query(handle_, kill.constData(), static_cast<unsigned long>(kill.size()));
    }
    if (onReconnect) onReconnect();
}

void Connection::fail(const QString& statement) {
    if (!handle_) throw Error(2006, "Not connected to the database server", statement);
    fail(statement, mysql_errno(handle_), core::fromCp1250(mysql_error(handle_)));
}

void Connection::fail(const QString& statement, unsigned no, const QString& text) {
    if (isConnectionLost(no)) {
        // The server rolls back and releases what this session held once it notices; after a
        // timeout on our side it may not have noticed yet, so the next connection ends it.
        lostThreadId_ = mysql_thread_id(handle_);
        mysql_close(handle_);
        handle_ = nullptr;
        lost_ = true;
    }
    throw Error(no, text, statement);
}

void Connection::run(const QString& statement, bool stores) {
    trace_.record(statement);
    // Characters cp1250 has an equal of become it; one it cannot hold would be stored as "?",
    // so a statement that writes them is refused before it is sent. A read only finds nothing.
    const QString text = core::storableCp1250(statement);
    if (stores)
        if (const QStringList bad = core::unstorableCp1250(text); !bad.isEmpty()) throw UnstorableText(bad, statement);
    reconnectIfLost(statement);
    if (!handle_) fail(statement);
    const QByteArray bytes = core::toCp1250(text);
    if (mysql_real_query(handle_, bytes.constData(), static_cast<unsigned long>(bytes.size())) != 0) fail(statement);
}

// A CALL answers with several results (those of its selects and a status); the connection takes
// the next statement only once all of them are read.
void Connection::drainResults(const QString& statement) {
    while (mysql_more_results(handle_)) {
        const int r = mysql_next_result(handle_);
        if (r > 0) fail(statement);
        if (r < 0) break;
        if (MYSQL_RES* res = mysql_store_result(handle_)) mysql_free_result(res);
    }
}

void Connection::exec(const QString& statement) {
    run(statement, true);
    if (MYSQL_RES* res = mysql_store_result(handle_)) {
        mysql_free_result(res);
        affected_ = 0;
    } else {
        if (mysql_field_count(handle_) != 0) fail(statement);
        affected_ = mysql_affected_rows(handle_);
    }
    drainResults(statement);
}

ResultSet Connection::query(const QString& statement) {
    run(statement);
    ResultSet rs;
    // Rows come straight from the network into the result's own memory, without a second copy
    // held by the client library.
    MYSQL_RES* res = mysql_use_result(handle_);
    if (!res) {
        if (mysql_field_count(handle_) != 0) fail(statement);
        affected_ = mysql_affected_rows(handle_);
        drainResults(statement);
        return rs;
    }
    const unsigned n = mysql_num_fields(res);
    MYSQL_FIELD* fs = mysql_fetch_fields(res);
    rs.fields.reserve(int(n));
    for (unsigned i = 0; i < n; ++i) {
        Field f;
        f.name = core::fromCp1250(QByteArray(fs[i].name, fs[i].name_length));
        f.kind = kindOf(fs[i]);
        f.decimals = int(fs[i].decimals);
        // Lengths are in bytes of the connection's single-byte charset: characters.
        f.length = int(fs[i].length);
        f.autoIncrement = (fs[i].flags & AUTO_INCREMENT_FLAG) != 0;
        f.notNull = (fs[i].flags & NOT_NULL_FLAG) != 0;
        rs.fields.push_back(f);
    }
    while (MYSQL_ROW row = mysql_fetch_row(res)) rs.appendRaw(row, mysql_fetch_lengths(res), int(n));
    if (const unsigned no = mysql_errno(handle_)) {
        const QString text = core::fromCp1250(mysql_error(handle_));
        mysql_free_result(res);
        fail(statement, no, text);
    }
    mysql_free_result(res);
    affected_ = rs.rowCount();
    drainResults(statement);
    return rs;
}

bool Connection::succeeds(const QString& statement) {
    try {
        query(statement);
        return true;
    } catch (const Error&) {
        return false;
    }
}

unsigned long long Connection::lastInsertId() { return handle_ ? mysql_insert_id(handle_) : 0; }

unsigned long Connection::threadId() const { return handle_ ? mysql_thread_id(handle_) : 0; }

void Connection::rollback() {
    // A dropped connection was rolled back by the server; reconnecting here would only hide it.
    if (!handle_) return;
    try {
        exec("rollback");
    } catch (const Error&) {
        // The connection may be gone; the server rolls back itself then.
    }
}

} // namespace db
