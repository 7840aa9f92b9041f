#include "db/connection.h"

#include "core/cp1250.h"
#include "db/rowstream.h"

#include <QDate>
#include <QDateTime>
#include <errmsg.h>
#include <mysql.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <poll.h>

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

// The numbers a column of the type holds. Decimal columns report their length as precision,
// a point when they have decimals and a sign unless unsigned.
void setRange(const MYSQL_FIELD& f, Field& out) {
    const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
    auto integer = [&](double signedMax) {
        out.minimum = isUnsigned ? 0 : -signedMax - 1;
        out.maximum = isUnsigned ? signedMax * 2 + 1 : signedMax;
    };
    switch (f.type) {
    case MYSQL_TYPE_TINY: integer(127); break;
    case MYSQL_TYPE_SHORT: integer(32767); break;
    case MYSQL_TYPE_INT24: integer(8388607); break;
    case MYSQL_TYPE_LONG: integer(2147483647); break;
    // Past 2^53 a double does not tell the last units; the bound errs on the safe side.
    case MYSQL_TYPE_LONGLONG: integer(9223372036854775807.0 - 1024); break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
        const int decimals = int(f.decimals);
        const int precision = int(f.length) - (decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
        if (precision <= 0 || precision > 65 || decimals < 0 || decimals > 38) break;
        out.maximum = std::pow(10.0, precision - decimals) - std::pow(10.0, -decimals);
        out.minimum = isUnsigned ? 0 : -out.maximum;
        if (precision <= 18 && decimals <= 8) {
            const long long most = core::decimal::pow10(precision) - 1;
            out.unitRange = std::pair(isUnsigned ? 0 : -most, most);
        }
        break;
    }
    case MYSQL_TYPE_FLOAT:
        out.maximum = std::numeric_limits<float>::max();
        out.minimum = isUnsigned ? 0 : -out.maximum;
        break;
    default: break;
    }
}

} // namespace

Tls tlsSetting(const QString& value) {
    const QString v = value.trimmed().toLower();
    if (v.isEmpty() || v == "ne" || v == "no" || v == "n") return Tls::Preferred;
    if (v == "overit" || v == QStringLiteral("ověřit")) return Tls::Verified;
    return Tls::Required;
}

Connection::Connection() = default;

Connection::~Connection() { close(); }

const char* Connection::sessionSqlMode() {
    return "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";
}

bool Connection::isConnectionLost(unsigned errorNumber) {
    // CR_SERVER_GONE_ERROR, CR_SERVER_LOST, CR_CONNECTION_ERROR, CR_CONN_HOST_ERROR,
    // ER_CONNECTION_KILLED, "Not connected", CR_SSL_CONNECTION_ERROR (an encrypted session that
    // timed out or broke), and ER_UNKNOWN_COM_ERROR, which a cluster node answers to every statement
    // while it is cut off from the others or not yet joined: as good as lost, the next statement
    // goes to a node that is synced.
    return errorNumber == 2006 || errorNumber == 2013 || errorNumber == 2002 || errorNumber == 2003 ||
           errorNumber == 1927 || errorNumber == 2055 || errorNumber == 2026 || errorNumber == kNodeNotReady;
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
    setSecurityOptions(h);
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
        QString text = core::fromCp1250(mysql_error(h));
        mysql_close(h);
        if (no == CR_PLUGIN_NOT_ALLOWED) text = kClearTextRefused;
        else if (no == CR_SSL_CONNECTION_ERROR)
            text = (params_.tls == Tls::Verified && !text.contains("does not support") ? kCertificateRefused
                                                                                       : kTlsNotOffered) +
                   "\n" + text;
        throw Error(no, text, "connect");
    }
    try {
        checkEncryption(h);
    } catch (...) {
        mysql_close(h);
        throw;
    }
    handle_ = h;
    nonblocking_ = false;
    // Before any text goes to the server: the escaping of quoted texts relies on this mode, whatever
    // the server's global one is.
    exec(QString("set session sql_mode = '%1'").arg(sessionSqlMode()));
    session_ = identify();
}

Connection::SessionIdentity Connection::identify() {
    // A server that does not tell (MySQL keeps the status elsewhere) leaves the session unknown:
    // it is then never ended by us.
    ResultSet rs;
    try {
        rs = query("select p.id, unix_timestamp() - s.variable_value, p.user, p.host "
                   "from information_schema.processlist p, information_schema.global_status s "
                   "where p.id = connection_id() and s.variable_name = 'UPTIME'");
    } catch (const Error& e) {
        if (isConnectionLost(e.number())) throw;
        return {};
    }
    if (rs.isEmpty()) return {};
    return {rs.textAt(0, 0), rs.textAt(0, 1), rs.textAt(0, 2), rs.textAt(0, 3)};
}

// A session we gave up may still hold its locks and an open transaction (a network that died,
// not a server that dropped it). It is ended only when the server is the same run and the id
// still belongs to our account from our address: after a restart the id may be another
// workstation's. Anything less certain is left to the server's own timeout.
void Connection::endIfStillOurs(const SessionIdentity& old) {
    if (!old.known()) return;
    const SessionIdentity& now = session_;
    // Two readings of one start differ by the second that may pass between now and uptime.
    if (!now.known() || std::abs(now.serverStart.toLongLong() - old.serverStart.toLongLong()) > 2) return;
    const ResultSet rs = query("select user, host from information_schema.processlist where id = " + old.id);
    if (rs.isEmpty() || rs.textAt(0, 0) != old.user || rs.textAt(0, 1) != old.host) return;
    exec("kill connection " + old.id);
}

// Everything that keeps the password and the data from the network's eyes, in one place.
void Connection::setSecurityOptions(MYSQL* h) const {
    // Only the methods that never send the password itself: a server (or someone in its place)
    // that asks for mysql_clear_password or the PAM dialog is refused before anything is sent.
    // caching_sha2_password and sha256_password hand the password to a key the server gives, so
    // they are allowed only where the server's certificate is checked.
    const char* allowed = params_.tls == Tls::Verified
                              ? "mysql_native_password,client_ed25519,caching_sha2_password,sha256_password"
                              : "mysql_native_password,client_ed25519";
    mysql_optionsv(h, MARIADB_OPT_RESTRICTED_AUTH, allowed);
    // A local socket never leaves the computer.
    if (!params_.socket.isEmpty()) return;
    // Encrypted whenever the server offers it; what a setting requires is checked once connected.
    const my_bool on = 1;
    mysql_optionsv(h, MYSQL_OPT_SSL_ENFORCE, &on);
    if (params_.tls == Tls::Verified) {
        mysql_optionsv(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!params_.tlsCa.isEmpty()) {
            const QByteArray ca = params_.tlsCa.toLocal8Bit();
            mysql_optionsv(h, MYSQL_OPT_SSL_CA, ca.constData());
        } else {
            // The system's store of authorities.
            mysql_optionsv(h, MYSQL_OPT_SSL_CAPATH, "/etc/ssl/certs");
        }
    }
}

void Connection::checkEncryption(MYSQL* h) const {
    if (params_.tls == Tls::Preferred || !params_.socket.isEmpty()) return;
    if (!mysql_get_ssl_cipher(h)) throw Error(CR_SSL_CONNECTION_ERROR, kTlsNotOffered, "connect");
}

bool Connection::encrypted() const { return handle_ && (!params_.socket.isEmpty() || mysql_get_ssl_cipher(handle_)); }

void Connection::settleStream() {
    if (stream_) stream_->readRest();
}

void Connection::close() {
    if (stream_) {
        try {
            settleStream();
        } catch (const Error&) {
            // The stream keeps the error for its reader.
        }
    }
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
    SessionIdentity old = lostSession_;
    lostSession_ = {};
    // A session id means nothing on another server of a list.
    if (lostServer != params_.host + ':' + QString::number(params_.port)) old = {};
    try {
        endIfStillOurs(old);
    } catch (const Error&) {
        // The old session ended meanwhile, or the server would not tell: its timeout ends it.
    }
    if (onReconnect) onReconnect();
}

void Connection::fail(const QString& statement) {
    if (!handle_) throw Error(2006, "Not connected to the database server", statement);
    fail(statement, mysql_errno(handle_), core::fromCp1250(mysql_error(handle_)));
}

void Connection::fail(const QString& statement, unsigned no, const QString& text) {
    // A cluster node that lost the majority while replicating a commit: the commit may stand on
    // the others or not, and every later statement on this node would get 1047. Taken as the
    // node being gone, so a save asks the next node what stands.
    if (no == kCommitFailed && text.contains("Primary Component")) no = kNodeNotReady;
    if (isConnectionLost(no)) {
        // The server rolls back and releases what this session held once it notices; after a
        // timeout on our side it may not have noticed yet, so the next connection ends it.
        lostSession_ = session_;
        mysql_close(handle_);
        handle_ = nullptr;
        lost_ = true;
    }
    throw Error(no, text, statement);
}

QByteArray Connection::prepare(const QString& statement, bool stores) {
    // A second statement now would take the answer of the one still under way.
    if (answering_) throw Error(CR_COMMANDS_OUT_OF_SYNC, "Commands out of sync; you can't run this command now", statement);
    settleStream();
    trace_.record(statement);
    // Characters cp1250 has an equal of become it; one it cannot hold would be stored as "?",
    // so a statement that writes them is refused before it is sent. A read only finds nothing.
    const QString text = core::storableCp1250(statement);
    if (stores)
        if (const QStringList bad = core::unstorableCp1250(text); !bad.isEmpty()) throw UnstorableText(bad, statement);
    reconnectIfLost(statement);
    if (!handle_) fail(statement);
    return core::toCp1250(text);
}

void Connection::run(const QString& statement, bool stores) {
    const QByteArray bytes = prepare(statement, stores);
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
    finishExec(statement);
}

void Connection::exec(const QString& statement, const LongWait& wait) {
    runLong(statement, wait, true);
    finishExec(statement);
}

void Connection::finishExec(const QString& statement) {
    if (MYSQL_RES* res = mysql_store_result(handle_)) {
        mysql_free_result(res);
        affected_ = 0;
    } else {
        if (mysql_field_count(handle_) != 0) fail(statement);
        affected_ = mysql_affected_rows(handle_);
    }
    drainResults(statement);
}

void Connection::runLong(const QString& statement, const LongWait& wait, bool stores) {
    const QByteArray bytes = prepare(statement, stores);
    if (!nonblocking_) {
        // The client library's own waits stop at the read timeout; the non-blocking calls leave
        // the waiting to us.
        if (mysql_options(handle_, MYSQL_OPT_NONBLOCK, nullptr) != 0) fail(statement, 2008, "MySQL client ran out of memory");
        nonblocking_ = true;
    }
    QElapsedTimer clock;
    clock.start();
    bool cancelled = false;
    int err = 0;
    int status = mysql_real_query_start(&err, handle_, bytes.constData(), static_cast<unsigned long>(bytes.size()));
    while (status) status = mysql_real_query_cont(&err, handle_, await(status, wait, clock, cancelled));
    if (err) fail(statement);
}

int Connection::await(int status, const LongWait& wait, const QElapsedTimer& clock, bool& cancelled) {
    for (;;) {
        pollfd p{int(mysql_get_socket(handle_)), 0, 0};
        if (status & MYSQL_WAIT_READ) p.events |= POLLIN;
        if (status & MYSQL_WAIT_WRITE) p.events |= POLLOUT;
        if (status & MYSQL_WAIT_EXCEPT) p.events |= POLLPRI;
        const int n = ::poll(&p, 1, 100);
        if (n > 0) {
            int ready = 0;
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) ready |= MYSQL_WAIT_READ;
            if (p.revents & POLLOUT) ready |= MYSQL_WAIT_WRITE;
            if (p.revents & POLLPRI) ready |= MYSQL_WAIT_EXCEPT;
            return ready;
        }
        if (n < 0 && errno != EINTR) return MYSQL_WAIT_TIMEOUT;
        if (clock.elapsed() > qint64(wait.seconds) * 1000) return MYSQL_WAIT_TIMEOUT;
        if (!cancelled && wait.waiting && !wait.waiting()) {
            cancelled = true;
            cancelStatement();
        }
    }
}

void Connection::cancelStatement() {
    // From a second session: this one is busy with the statement.
    try {
        Connection side;
        side.open(params_);
        side.exec("kill query " + QString::number(threadId()));
    } catch (const Error&) {
        // The statement then runs to its end (or its timeout).
    }
}

ResultSet Connection::query(const QString& statement) {
    run(statement);
    return readResult(statement, nullptr);
}

ResultSet Connection::query(const QString& statement, const LongWait& wait) {
    runLong(statement, wait, false);
    return readResult(statement, &wait);
}

ResultSet Connection::query(const QString& statement, const std::function<void()>& meanwhile) {
    if (!meanwhile) return query(statement);
    const QByteArray bytes = prepare(statement, false);
    if (mysql_send_query(handle_, bytes.constData(), static_cast<unsigned long>(bytes.size())) != 0) fail(statement);
    std::exception_ptr failed;
    answering_ = true;
    try {
        meanwhile();
    } catch (...) {
        failed = std::current_exception();
    }
    answering_ = false;
    const bool answered = mysql_read_query_result(handle_) == 0;
    if (failed) {
        // The answer is read all the same, so that the connection can take the next statement.
        if (answered) {
            if (MYSQL_RES* res = mysql_use_result(handle_)) mysql_free_result(res);
        }
        std::rethrow_exception(failed);
    }
    if (!answered) fail(statement);
    return readResult(statement, nullptr);
}

QVector<Field> Connection::fieldsOf(MYSQL_RES* res) {
    QVector<Field> out;
    const unsigned n = mysql_num_fields(res);
    MYSQL_FIELD* fs = mysql_fetch_fields(res);
    out.reserve(int(n));
    for (unsigned i = 0; i < n; ++i) {
        Field f;
        f.name = core::fromCp1250(QByteArray(fs[i].name, fs[i].name_length));
        f.kind = kindOf(fs[i]);
        f.decimals = int(fs[i].decimals);
        // Lengths are in bytes of the connection's single-byte charset: characters.
        f.length = int(fs[i].length);
        f.autoIncrement = (fs[i].flags & AUTO_INCREMENT_FLAG) != 0;
        f.notNull = (fs[i].flags & NOT_NULL_FLAG) != 0;
        setRange(fs[i], f);
        out.push_back(f);
    }
    return out;
}

std::shared_ptr<RowStream> Connection::stream(const QString& statement) {
    run(statement);
    MYSQL_RES* res = mysql_use_result(handle_);
    if (!res) {
        if (mysql_field_count(handle_) != 0) fail(statement);
        // Not a select: a stream without rows.
        affected_ = mysql_affected_rows(handle_);
        drainResults(statement);
    }
    std::shared_ptr<RowStream> s(new RowStream(*this, res, statement));
    if (res) stream_ = s.get();
    return s;
}

ResultSet Connection::readResult(const QString& statement, const LongWait* wait) {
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
    rs.fields = fieldsOf(res);
    if (wait) {
        // A sorting statement sends its first row only when it has sorted them all.
        bool cancelled = false;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            MYSQL_ROW row = nullptr;
            int status = mysql_fetch_row_start(&row, res);
            while (status) status = mysql_fetch_row_cont(&row, res, await(status, *wait, clock, cancelled));
            if (!row) break;
            rs.appendRaw(row, mysql_fetch_lengths(res), int(n));
        }
    } else {
        while (MYSQL_ROW row = mysql_fetch_row(res)) rs.appendRaw(row, mysql_fetch_lengths(res), int(n));
    }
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
