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
    bool hasRow(int row) const override { return rows_->has(row); }
    void keepFrom(int row) const override { rows_->dropBefore(row); }

private:
    std::shared_ptr<db::RowStream> rows_;
};

// The visible rows of a dataset in their order (a grid's rows as the user sees them).
class DatasetSource : public DataSource {
public:
    explicit DatasetSource(const db::Dataset& ds) : ds_(ds) {}
    int rowCount() const override { return ds_.rowCount(); }
    int columnIndex(const QString& column) const override { return ds_.fieldIndex(column); }
    QVariant value(int row, int column) const override { return ds_.valueAt(row, column); }

private:
    const db::Dataset& ds_;
};

} // namespace reporting
