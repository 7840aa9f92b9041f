#pragma once

#include "db/dataset.h"
#include "db/resultset.h"
#include "db/rowstream.h"

#include <QVariant>
#include <memory>

namespace reporting {

// The rows a report runs over. Columns are looked up once by name, then read by index.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;   // of a stream: the rows read so far
    virtual int columnIndex(const QString& column) const = 0;   // -1 when missing
    virtual QVariant value(int row, int column) const = 0;
    // A decimal column exactly, in units of `places` (the reports' sums); by default the decimal
    // the value's double stands for.
    virtual long long unitsAt(int row, int column, int places) const {
        return core::decimal::ofDouble(value(row, column).toDouble(), places).value_or(0);
    }
    // Whether the row exists; a stream reads up to it. The layout asks this, never rowCount().
    virtual bool hasRow(int row) const { return row >= 0 && row < rowCount(); }
    // The layout needs no row before `row` any more: a stream lets them go.
    virtual void keepFrom(int /*row*/) const {}
};

// Rows of a select, kept by the source (move the result in) or shared with the caller.
class ResultSetSource : public DataSource {
public:
    explicit ResultSetSource(db::ResultSet rs) : rs_(std::make_shared<const db::ResultSet>(std::move(rs))) {}
    explicit ResultSetSource(std::shared_ptr<const db::ResultSet> rs) : rs_(std::move(rs)) {}
    int rowCount() const override { return rs_->rowCount(); }
    int columnIndex(const QString& column) const override { return rs_->indexOf(column); }
    QVariant value(int row, int column) const override { return rs_->at(row, column); }
    long long unitsAt(int row, int column, int places) const override { return rs_->unitsAt(row, column, places); }
    const db::ResultSet& result() const { return *rs_; }

private:
    std::shared_ptr<const db::ResultSet> rs_;
};

// Rows of a select as the server sends them: the layout reads only as far as it lays out and lets
// go of the rows behind it, so that page 1 shows while the rest arrives and a report of a million
// lines never holds them all.
class StreamSource : public DataSource {
public:
    explicit StreamSource(std::shared_ptr<db::RowStream> rows) : rows_(std::move(rows)) {}
    int rowCount() const override { return rows_->rowsRead(); }
    int columnIndex(const QString& column) const override { return rows_->indexOf(column); }
    QVariant value(int row, int column) const override { return rows_->at(row, column); }
    long long unitsAt(int row, int column, int places) const override { return rows_->unitsAt(row, column, places); }
    bool hasRow(int row) const override { return rows_->has(row); }
    void keepFrom(int row) const override { rows_->dropBefore(row); }

private:
    std::shared_ptr<db::RowStream> rows_;
};

} // namespace reporting
