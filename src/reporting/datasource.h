#pragma once

#include "db/dataset.h"
#include "db/resultset.h"

#include <QVariant>
#include <memory>

namespace reporting {

// The rows a report runs over. Columns are looked up once by name, then read by index.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnIndex(const QString& column) const = 0;   // -1 when missing
    virtual QVariant value(int row, int column) const = 0;
    // A decimal column exactly, in units of `places` (the reports' sums); by default the decimal
    // the value's double stands for.
    virtual long long unitsAt(int row, int column, int places) const {
        return core::decimal::ofDouble(value(row, column).toDouble(), places).value_or(0);
    }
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

} // namespace reporting
