#pragma once

#include "core/decimal.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {

enum class FieldKind { Text, Integer, Decimal, Date, DateTime, Other };

struct Field {
    QString name;
    FieldKind kind = FieldKind::Text;
    int length = 0;     // characters for text columns
    int decimals = 0;
    bool autoIncrement = false;
    bool notNull = false;
    // The numbers a numeric column holds, as the server reported its type; any finite number
    // when it is not known.
    double minimum = -std::numeric_limits<double>::max();
    double maximum = std::numeric_limits<double>::max();
    // A decimal column of up to 18 digits and 8 places exactly, in units of its last place.
    std::optional<std::pair<long long, long long>> unitRange;

    // Whether the column takes the number (after the server's rounding to its decimals): a value
    // it does not is refused before a statement is sent. A double is a value from Qt (a grid's
    // editor), taken as the decimal it stands for.
    bool holds(double value) const;
    // The decimal `units` of `places` places, exactly.
    bool holdsUnits(long long units, int places) const;
    template <class D>
    bool holds(D value) const {
        return holdsUnits(value.units(), D::places);
    }
};

using Row = QVector<QVariant>;

// The rows of one select, fetched to the client. The cells stay as the server sent them (cp1250
// text, numbers and dates as text) in one block of memory and become values only when read:
// a large result costs its bytes, not an object per cell. Column names compare without regard
// to case.
class ResultSet {
public:
    QVector<Field> fields;

    int columnCount() const { return int(fields.size()); }
    int rowCount() const { return rows_; }
    bool isEmpty() const { return rows_ == 0; }
    int indexOf(const QString& column) const;   // -1 when missing
    QStringList columnNames() const;

    // The value of a cell by the column's kind: qlonglong, double, QDate, QDateTime, QString,
    // QByteArray; an invalid QVariant for SQL null and outside the result.
    QVariant at(int row, int column) const;
    QVariant value(int row, const QString& column) const;
    QString text(int row, const QString& column) const { return value(row, column).toString(); }
    double number(int row, const QString& column) const { return value(row, column).toDouble(); }
    long long integer(int row, const QString& column) const { return value(row, column).toLongLong(); }
    // Without a QVariant in between (filters and indexes over many rows).
    QString textAt(int row, int column) const;
    double numberAt(int row, int column) const;
    // A decimal cell exactly as the server sent it, in units of `places` (rounded as the server
    // rounds); 0 for SQL null.
    long long unitsAt(int row, int column, int places) const;
    // As core::Quantity, core::Money, ...: decimalAt<core::Quantity>(r, c).
    template <class D>
    D decimalAt(int row, int column) const {
        return D::fromUnits(unitsAt(row, column, D::places));
    }
    template <class D>
    D decimal(int row, const QString& column) const {
        return decimalAt<D>(row, requireColumn(column));
    }
    // The index of a column that must be there (db::Error otherwise).
    int requireColumn(const QString& column) const;

    // The client copy of a value the program stored.
    void set(int row, int column, const QVariant& v);
    // A row of values (results put together by the program).
    void appendRow(const Row& values);

    // These rows, in this order, sharing this result's bytes (one reading split among its users).
    ResultSet rows(const QVector<int>& which) const;

    // One row as the client library gives it: `n` cells (null pointer = SQL null) and their lengths.
    void appendRaw(const char* const* cells, const unsigned long* lengths, int n);
    // A copy of a row of another result with the same columns, as its server sent it.
    void appendRowOf(const ResultSet& other, int row);

private:
    struct Block;
    // A cell's bytes; null when the cell is SQL null.
    const char* raw(int row, int column, qsizetype& length) const;
    char* allocate(size_t bytes);

    int rows_ = 0;
    // Per row where its bytes start; per cell where it ends within its row, high bit = null.
    std::vector<const char*> rowStart_;
    std::vector<quint32> cellEnd_;
    // Blocks are only added to, so copies of a result may share them.
    std::shared_ptr<std::vector<std::unique_ptr<char[]>>> blocks_;
    size_t blockFree_ = 0;
    char* blockPos_ = nullptr;
    QHash<qint64, QVariant> changed_;   // stored or given values, by row * columns + column
};

} // namespace db
