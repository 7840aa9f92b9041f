#pragma once

#include "db/error.h"
#include "db/resultset.h"

#include <QString>
#include <deque>
#include <optional>

struct st_mysql_res;

namespace db {

class Connection;

// The rows of one select as the server sends them (mysql_use_result), read only as far as the
// reader asks: the first rows are in use while the rest still arrives, and the rows the reader is
// done with are let go. While it is open its connection runs nothing else: a statement sent
// meanwhile first reads the rest into memory. Left unread, the statement is cancelled on the server.
class RowStream {
public:
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    const QVector<Field>& fields() const { return fields_; }
    int indexOf(const QString& column) const;   // -1 when missing
    // Whether the result has row `row` (counted from 0), reading up to it. A read that fails throws
    // db::Error, and so does every later question past the rows read.
    bool has(int row);
    // A cell of a row read and still kept (see ResultSet::at); an invalid QVariant otherwise.
    QVariant at(int row, int column) const;
    // A decimal cell of a kept row exactly (see ResultSet::unitsAt); 0 otherwise.
    long long unitsAt(int row, int column, int places) const;
    // A kept row into a result of the same columns.
    void copyRow(int row, ResultSet& out) const;
    // The reader needs no row before `row` any more.
    void dropBefore(int row);
    // Let go unread, the statement is cancelled on the server (a report of a million lines); a
    // short list is better read to its end than cancelled from a second session.
    void setCancelUnread(bool on) { cancelUnread_ = on; }
    // The result has ended: every row is read.
    bool atEnd() const { return !res_ && !error_; }
    int rowsRead() const { return read_; }

private:
    friend class Connection;
    RowStream(Connection& c, st_mysql_res* res, QString statement);
    bool readOne();   // false at the end
    void readRest();  // the connection is wanted for another statement
    void cancel();    // ends the statement unread (the reader let it go)

    Connection* c_;
    st_mysql_res* res_;
    QString statement_;
    QVector<Field> fields_;
    std::deque<ResultSet> chunks_;   // rows first_ ... read_ - 1, kChunkRows a chunk
    int first_ = 0;
    int read_ = 0;
    std::optional<Error> error_;
    bool cancelUnread_ = true;
};

} // namespace db
