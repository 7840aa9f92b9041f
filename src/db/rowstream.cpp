#include "db/rowstream.h"

#include "db/connection.h"

#include <mysql.h>

namespace db {

namespace {
// Rows are let go a chunk at a time.
constexpr int kChunkRows = 2048;
} // namespace

RowStream::RowStream(Connection& c, MYSQL_RES* res, QString statement)
    : c_(&c), res_(res), statement_(std::move(statement)) {
    if (res_) fields_ = Connection::fieldsOf(res_);
}

RowStream::~RowStream() {
    if (!res_) return;
    if (!cancelUnread_) {
        try {
            readRest();
            return;
        } catch (const Error&) {
            // The connection tells it at its next statement.
            return;
        }
    }
    cancel();
}

int RowStream::indexOf(const QString& column) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool RowStream::readOne() {
    if (!res_) {
        if (error_) throw *error_;
        return false;
    }
    if (MYSQL_ROW row = mysql_fetch_row(res_)) {
        if (chunks_.empty() || chunks_.back().rowCount() == kChunkRows) {
            chunks_.emplace_back();
            chunks_.back().fields = fields_;
        }
        chunks_.back().appendRaw(row, mysql_fetch_lengths(res_), int(fields_.size()));
        ++read_;
        return true;
    }
    // The end, or a failure (a lost connection, a cancelled statement): the result goes first, then
    // the connection tells the error the way it tells any other.
    const unsigned no = c_->handle_ ? mysql_errno(c_->handle_) : 2013;
    const QString text = c_->handle_ ? core::fromCp1250(mysql_error(c_->handle_)) : QString("Lost connection");
    mysql_free_result(res_);
    res_ = nullptr;
    c_->stream_ = nullptr;
    if (!no) {
        c_->affected_ = (unsigned long long)read_;
        c_->drainResults(statement_);
        return false;
    }
    error_ = Error(no, text, statement_);
    c_->fail(statement_, no, text);
}

bool RowStream::has(int row) {
    if (row < 0) return false;
    while (row >= read_)
        if (!readOne()) return false;
    return true;
}

QVariant RowStream::at(int row, int column) const {
    if (row < first_ || row >= read_) return {};
    const int offset = row - first_;
    return chunks_[size_t(offset / kChunkRows)].at(offset % kChunkRows, column);
}

long long RowStream::unitsAt(int row, int column, int places) const {
    if (row < first_ || row >= read_) return 0;
    const int offset = row - first_;
    return chunks_[size_t(offset / kChunkRows)].unitsAt(offset % kChunkRows, column, places);
}

void RowStream::copyRow(int row, ResultSet& out) const {
    if (row < first_ || row >= read_) return;
    const int offset = row - first_;
    out.appendRowOf(chunks_[size_t(offset / kChunkRows)], offset % kChunkRows);
}

void RowStream::dropBefore(int row) {
    // The chunk being filled stays.
    while (chunks_.size() > 1 && first_ + kChunkRows <= row) {
        chunks_.pop_front();
        first_ += kChunkRows;
    }
}

void RowStream::readRest() {
    while (readOne()) {
    }
}

void RowStream::cancel() {
    // Reading a million rows to drop them would keep the window waiting: the server stops sending
    // instead, and the client library reads only what was already under way.
    c_->cancelStatement();
    mysql_free_result(res_);
    res_ = nullptr;
    c_->stream_ = nullptr;
}

} // namespace db
