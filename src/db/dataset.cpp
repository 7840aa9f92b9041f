/*
 * Keeps a query's rows in memory and shows them through a cursor over a list of visible row
 * numbers, narrowed either by a key column's value or by a filter predicate. open(), refresh() and
 * the filter setters replace or rebuild that list, put the cursor on a row and call afterScroll. A
 * cached index from key text to source rows serves repeated setKeyFilter calls on the same column
 * and is dropped whenever the rows change. storeRow() writes edits back with one update per row,
 * found by the key column, and only then changes the in-memory copy.
 */
#include "db/dataset.h"

#include "core/decimal.h"
#include "core/numformat.h"
#include "db/sqltext.h"

#include <QDate>
#include <QDateTime>

namespace db {

void Dataset::open() { open(conn_->query(sql_)); }

void Dataset::openWhile(const std::function<void()>& meanwhile) { open(conn_->query(sql_, meanwhile)); }

// Each new set of rows bumps reading_ and drops the key index, which was built from the previous
// rows.
void Dataset::open(ResultSet rows) {
    data_ = std::move(rows);
    ++reading_;
    keyRowsValid_ = false;
    open_ = true;
    rebuildVisible();
    cur_ = visible_.isEmpty() ? -1 : 0;
    eof_ = visible_.isEmpty();
    if (afterScroll) afterScroll();
}

void Dataset::close() {
    data_ = {};
    ++reading_;
    keyRows_.clear();
    keyRowsValid_ = false;
    visible_.clear();
    open_ = false;
    cur_ = -1;
    eof_ = true;
}

// Remembers the current row's key and position before querying again: with the cursor on row 5 and
// only 3 rows coming back, it clamps to row 2, then moves to the old key if that row still exists.
void Dataset::refresh() {
    const int keyCol = data_.indexOf(key_);
    const QVariant key = (keyCol >= 0 && cur_ >= 0) ? valueAt(cur_, keyCol) : QVariant();
    const int pos = cur_;
    data_ = conn_->query(sql_);
    ++reading_;
    keyRowsValid_ = false;
    open_ = true;
    rebuildVisible();
    cur_ = visible_.isEmpty() ? -1 : std::clamp(pos, 0, int(visible_.size()) - 1);
    // Back on the same row; when it is gone the cursor stays on the same position.
    if (key.isValid()) locate(key_, key);
    eof_ = visible_.isEmpty();
    if (afterScroll) afterScroll();
}

// Key mode shows nothing when the key value is null or the column is missing; otherwise it takes
// that key's rows from the index and passes them through filter_ as well.
void Dataset::rebuildVisible() {
    visible_.clear();
    if (!keyColumnName_.isEmpty()) {
        // The column is looked up again: a reopened statement may list it elsewhere.
        keyColumn_ = data_.indexOf(keyColumnName_);
        if (keyValue_.isNull() || keyColumn_ < 0) return;
        if (!keyRowsValid_) {
            keyRows_.clear();
            for (int i = 0; i < data_.rowCount(); ++i) keyRows_[data_.textAt(i, keyColumn_)].push_back(i);
            keyRowsValid_ = true;
        }
        const auto it = keyRows_.constFind(keyValue_);
        if (it == keyRows_.constEnd()) return;
        for (int i : *it)
            if (!filter_ || filter_(*this, i)) visible_.push_back(i);
        return;
    }
    visible_.reserve(data_.rowCount());
    for (int i = 0; i < data_.rowCount(); ++i)
        if (!filter_ || filter_(*this, i)) visible_.push_back(i);
}

void Dataset::setKeyFilter(const QString& column, const QString& key, Filter also) {
    // Only a different column, ignoring case, drops the index; a new key value on the same column
    // reuses it.
    if (column.compare(keyColumnName_, Qt::CaseInsensitive) != 0) keyRowsValid_ = false;
    keyColumnName_ = column;
    keyValue_ = key;
    filter_ = std::move(also);
    rebuildVisible();
    cur_ = visible_.isEmpty() ? -1 : 0;
    eof_ = visible_.isEmpty();
    if (afterScroll) afterScroll();
}

// Clearing the key column makes rebuildVisible take the plain path over every row.
void Dataset::setFilter(Filter f) {
    keyColumnName_.clear();
    keyColumn_ = -1;
    filter_ = std::move(f);
    rebuildVisible();
    cur_ = visible_.isEmpty() ? -1 : 0;
    eof_ = visible_.isEmpty();
    if (afterScroll) afterScroll();
}

// Out-of-range rows are clamped: row 10 with 4 visible rows lands on row 3. An empty list calls no
// afterScroll.
void Dataset::setRecNo(int row) {
    if (visible_.isEmpty()) {
        cur_ = -1;
        eof_ = true;
        return;
    }
    cur_ = std::clamp(row, 0, int(visible_.size()) - 1);
    eof_ = false;
    if (afterScroll) afterScroll();
}

// At the last row the cursor stays put and only eof_ is set.
bool Dataset::next() {
    if (cur_ + 1 >= rowCount()) {
        eof_ = true;
        return false;
    }
    setRecNo(cur_ + 1);
    return true;
}

bool Dataset::prior() {
    if (cur_ <= 0) return false;
    setRecNo(cur_ - 1);
    return true;
}

// Rows here are visible positions; an unknown column name throws the server's unknown-column
// number (1054).
QVariant Dataset::valueAt(int row, const QString& column) const {
    const int c = data_.indexOf(column);
    if (c < 0) throw Error(1054, QString("Unknown column '%1' in dataset").arg(column), sql_);
    return valueAt(row, c);
}

// A row or column out of range gives an invalid QVariant rather than throwing.
QVariant Dataset::valueAt(int row, int column) const {
    if (row < 0 || row >= visible_.size() || column < 0 || column >= data_.columnCount()) return {};
    return data_.at(visible_[row], column);
}

// Indexes the full result and ignores every filter; an unknown column gives an invalid QVariant,
// not an error.
QVariant Dataset::sourceValue(int sourceRow, const QString& column) const {
    const int c = data_.indexOf(column);
    if (c < 0) return {};
    return data_.at(sourceRow, c);
}

QVariant Dataset::sourceValue(int sourceRow, int column) const {
    return data_.at(sourceRow, column);
}

// Text compares ignoring case, as a prefix when partial; other values match by equality or by
// their text form, so the integer 5 matches "5". The first visible hit wins.
bool Dataset::locate(const QString& column, const QVariant& v, bool partial) {
    const int c = data_.indexOf(column);
    if (c < 0) return false;
    const bool isText = v.typeId() == QMetaType::QString;
    const QString needle = v.toString();
    for (int i = 0; i < visible_.size(); ++i) {
        const QVariant x = data_.at(visible_[i], c);
        bool hit;
        if (isText) {
            const QString s = x.toString();
            hit = partial ? s.startsWith(needle, Qt::CaseInsensitive) : s.compare(needle, Qt::CaseInsensitive) == 0;
        } else {
            hit = x == v || x.toString() == needle;
        }
        if (hit) {
            setRecNo(i);
            return true;
        }
    }
    return false;
}

// A null or invalid value is written as null whatever the column's kind.
QString Dataset::literal(const Field& f, const QVariant& v) const {
    if (v.isNull() || !v.isValid()) return "null";
    switch (f.kind) {
    case FieldKind::Integer: return sql::num(v.toLongLong());
    case FieldKind::Decimal: return sql::num(v.toDouble());
    case FieldKind::Date: return sql::date(v.toDate());
    case FieldKind::DateTime:
        return v.typeId() == QMetaType::QDate ? sql::datetime(v.toDate()) : sql::datetime(v.toDateTime());
    default: return sql::q(v.toString());
    }
}

void Dataset::store(int row, const QString& column, const QVariant& v) { storeRow(row, {{column, v}}); }

// Every column is checked and converted before anything is sent, so a ConversionError leaves both
// the server and the copy untouched. A row outside the visible list is silently ignored.
void Dataset::storeRow(int row, const QVector<QPair<QString, QVariant>>& values) {
    if (row < 0 || row >= visible_.size()) return;
    if (table_.isEmpty()) throw Error(0, "The dataset has no table to store into", sql_);
    const int keyCol = data_.indexOf(key_);
    if (keyCol < 0) throw Error(1054, QString("Unknown key column '%1'").arg(key_), sql_);
    QStringList sets;
    QVector<QPair<int, QVariant>> converted;
    for (const auto& [column, v] : values) {
        const int c = data_.indexOf(column);
        if (c < 0) throw Error(1054, QString("Unknown column '%1' in dataset").arg(column), sql_);
        QVariant value = v;
        const FieldKind kind = data_.fields[c].kind;
        if ((kind == FieldKind::Decimal || kind == FieldKind::Integer) && !v.isNull()) {
            // A text goes through the same reading as a typed number; one that is no number must
            // not be stored as a silent 0.
            bool ok = false;
            QVariant n = v;
            if (v.typeId() == QMetaType::QString) {
                const auto parsed = core::parseNumber(v.toString());
                ok = parsed.has_value();
                if (ok) n = *parsed;
            } else {
                n.toDouble(&ok);
            }
            const Field& field = data_.fields[c];
            const int places = field.decimals;
            // Decimals with 1 to 8 places are handled as exact units: 1250 units at 2 places go
            // out as that decimal and are kept locally as 12.5.
            if (ok && kind == FieldKind::Decimal && places > 0 && places <= 8) {
                // The decimal the column will hold, exactly: typed text read as such, a double as
                // the decimal it stands for; the client copy is what the server stores. One the
                // column cannot hold is refused here, as one that is no number: the server would
                // turn it down with an error that ends the program.
                const auto units = v.typeId() == QMetaType::QString ? core::decimal::parse(v.toString(), places)
                                                                    : core::decimal::ofDouble(n.toDouble(), places);
                if (!units || !field.holdsUnits(*units, places)) throw ConversionError(field.name, v.toString());
                sets << field.name + " = " + core::decimal::sqlText(*units, places);
                converted.push_back({c, double(*units) / double(core::decimal::pow10(places))});
                continue;
            }
            if (!ok || !field.holds(n.toDouble())) throw ConversionError(field.name, v.toString());
            value = kind == FieldKind::Decimal ? QVariant(n.toDouble()) : QVariant(n.toLongLong());
        }
        sets << data_.fields[c].name + " = " + literal(data_.fields[c], value);
        converted.push_back({c, value});
    }
    // The key is read from the copy before it changes, so the where clause still finds the row
    // when the key column is itself being set.
    const int source = visible_[row];
    conn_->exec(QString("update %1 set %2 where %3 = %4")
                    .arg(table_, sets.join(", "), key_, literal(data_.fields[keyCol], data_.at(source, keyCol))));
    // The copy changes only after the update succeeded; a changed key column voids the index, but
    // the visible list stays as it was until the next rebuild.
    for (const auto& [c, value] : converted) {
        data_.set(source, c, value);
        if (c == keyColumn_) keyRowsValid_ = false;   // the row now belongs to another key
    }
}

} // namespace db
