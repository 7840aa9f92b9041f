/*
 * Holds a select's rows as the server's raw text and converts a cell to a typed value only when it
 * is read. Each row's cells lie back to back in memory that allocate hands out from a growing list
 * of blocks; rowStart_ points at a row's first byte and cellEnd_ holds each cell's end offset
 * within its row. Values the program sets are kept apart in changed_, keyed by row times field
 * count plus column, and every reader checks them first. rows() shares the blocks with its source,
 * so a subset costs only offsets.
 */
#include "db/resultset.h"

#include <cmath>

#include "core/cp1250.h"
#include "db/error.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cstring>

namespace db {

namespace {

// The top bit of a cell's end offset marks a null while the offset keeps its place, so the next
// cell still finds its start; a row's text must stay below 2^31 bytes.
constexpr quint32 kNull = 0x80000000u;
// Blocks grow from small to large: a result of a few rows (a cursor move's cards) takes a few
// pages, a large one few allocations.
constexpr size_t kFirstBlock = size_t(1) << 13;
// Block sizes double with each block made, from 8 KiB up to this 1 MiB cap, reached after seven
// doublings.
constexpr size_t kLargestBlock = size_t(1) << 20;

// Any character other than a digit gives -1, which callers treat as a malformed value.
int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "yyyy-MM-dd": an invalid date (the server's zero date) stays a null date.
QDate dateOf(const char* p, qsizetype n) {
    if (n < 10 || p[4] != '-' || p[7] != '-') return {};
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y < 0 || m < 0 || d < 0) return {};
    return QDate(y, m, d);
}

QVariant dateTimeOf(const char* p, qsizetype n) {
    // A document's lines share one date: building a local date-time costs a time-zone look-up,
    // so the last one is reused.
    static thread_local QByteArray lastRaw;
    static thread_local QVariant lastValue;
    const QByteArrayView raw(p, n);
    // The cache is per thread; a repeated text returns the earlier value without parsing.
    if (raw == QByteArrayView(lastRaw)) return lastValue;
    QDateTime dt;
    const QDate d = dateOf(p, n);
    // Accepts "yyyy-MM-dd hh:mm:ss", ignoring anything after the seconds, or a bare ten-character
    // date taken as midnight; any other shape gives a null.
    if (d.isValid() && n >= 19 && p[10] == ' ' && p[13] == ':' && p[16] == ':') {
        const int h = digits(p + 11, 2), mi = digits(p + 14, 2), s = digits(p + 17, 2);
        const QTime t(h, mi, s);
        if (t.isValid()) dt = QDateTime(d, t);
    } else if (d.isValid() && n == 10) {
        dt = QDateTime(d, QTime(0, 0));
    }
    lastRaw = raw.toByteArray();
    lastValue = dt.isValid() ? QVariant(dt) : QVariant(QMetaType(QMetaType::QDateTime));
    return lastValue;
}

} // namespace

bool Field::holds(double value) const {
    if (!std::isfinite(value)) return false;
    if (unitRange) {
        const auto units = core::decimal::ofDouble(value, decimals);
        return units && holdsUnits(*units, decimals);
    }
    if (kind == FieldKind::Integer) return std::round(value) >= minimum && std::round(value) <= maximum;
    if (kind == FieldKind::Decimal && decimals > 0 && decimals <= 30) {
        // Compared in units of the last place, as the server rounds and stores it.
        const double scale = std::pow(10.0, decimals);
        // Example with 2 places and maximum 999.99: 999.994 gives 99999.4, rounded to 99999, and
        // fits; 999.996 rounds to 100000 and is refused.
        const double units = std::round(value * scale);
        return std::isfinite(units) && units >= std::round(minimum * scale) && units <= std::round(maximum * scale);
    }
    return value >= minimum && value <= maximum;
}

bool Field::holdsUnits(long long units, int places) const {
    if (!unitRange) return holds(double(units) / double(core::decimal::pow10(places)));
    if (places > decimals) {
        // Rounded to the column's places as the server stores it.
        units = core::decimal::round(units, places, decimals) / core::decimal::pow10(places - decimals);
    } else {
        // Fewer places are scaled up: 1234 at 2 places in a 3-place column becomes 12340; a
        // product past long long refuses the value.
        const long long f = core::decimal::pow10(decimals - places);
        if (__builtin_mul_overflow(units, f, &units)) return false;
    }
    return units >= unitRange->first && units <= unitRange->second;
}

int ResultSet::indexOf(const QString& column) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList ResultSet::columnNames() const {
    QStringList out;
    for (const auto& f : fields) out << f.name;
    return out;
}

// Example: cells "12", null, "abc" store ends 2, 2 with kNull, and 5, so the third cell starts at
// 2 once the flag is masked and is 3 bytes long. No bounds are checked here.
const char* ResultSet::raw(int row, int column, qsizetype& length) const {
    const size_t cell = size_t(row) * size_t(fields.size()) + size_t(column);
    const quint32 end = cellEnd_[cell];
    if (end & kNull) {
        length = 0;
        return nullptr;
    }
    const quint32 start = column == 0 ? 0 : (cellEnd_[cell - 1] & ~kNull);
    length = qsizetype(end - start);
    return rowStart_[size_t(row)] + start;
}

QVariant ResultSet::at(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= fields.size()) return {};
    // A value the program set wins over the server text.
    if (!changed_.isEmpty()) {
        const auto it = changed_.constFind(qint64(row) * fields.size() + column);
        if (it != changed_.constEnd()) return *it;
    }
    qsizetype n = 0;
    const char* p = raw(row, column, n);
    if (!p) return {};
    switch (fields[column].kind) {
    case FieldKind::Integer: {
        long long v = 0;
        // from_chars leaves v at 0 when the text does not start with a number.
        std::from_chars(p, p + n, v);
        return QVariant(v);
    }
    case FieldKind::Decimal: {
        double v = 0;
        std::from_chars(p, p + n, v);
        return QVariant(v);
    }
    case FieldKind::Date: {
        const QDate d = dateOf(p, n);
        return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
    }
    case FieldKind::DateTime: return dateTimeOf(p, n);
    case FieldKind::Text: return QVariant(core::fromCp1250(p, n));
    case FieldKind::Other: return QVariant(QByteArray(p, n));
    }
    return {};
}

QString ResultSet::textAt(int row, int column) const {
    // The raw bytes are read directly only while nothing was set, since no override can apply
    // then.
    if (fields.value(column).kind == FieldKind::Text && changed_.isEmpty() && row >= 0 && row < rows_) {
        qsizetype n = 0;
        const char* p = raw(row, column, n);
        return p ? core::fromCp1250(p, n) : QString();
    }
    return at(row, column).toString();
}

double ResultSet::numberAt(int row, int column) const {
    const FieldKind k = fields.value(column).kind;
    if ((k == FieldKind::Decimal || k == FieldKind::Integer) && changed_.isEmpty() && row >= 0 && row < rows_) {
        qsizetype n = 0;
        const char* p = raw(row, column, n);
        double v = 0;
        // A null number reads as 0 here, while at() gives a null QVariant.
        if (p) std::from_chars(p, p + n, v);
        return v;
    }
    return at(row, column).toDouble();
}

// Out-of-range, null and unparsable cells all give 0 units.
long long ResultSet::unitsAt(int row, int column, int places) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= fields.size()) return 0;
    if (!changed_.isEmpty()) {
        // A value the program stored came as a double: the decimal it stands for.
        const auto it = changed_.constFind(qint64(row) * fields.size() + column);
        if (it != changed_.constEnd()) return core::decimal::ofDouble(it->toDouble(), places).value_or(0);
    }
    qsizetype n = 0;
    const char* p = raw(row, column, n);
    if (!p) return 0;
    return core::decimal::parse(p, n, places).value_or(0);
}

int ResultSet::requireColumn(const QString& column) const {
    const int c = indexOf(column);
    if (c < 0) throw Error(1054, QString("Unknown column '%1' in result").arg(column));
    return c;
}

QVariant ResultSet::value(int row, const QString& column) const { return at(row, requireColumn(column)); }

void ResultSet::set(int row, int column, const QVariant& v) {
    if (row < 0 || row >= rows_ || column < 0 || column >= fields.size()) return;
    // The raw text stays as read; only the overlay changes.
    changed_.insert(qint64(row) * fields.size() + column, v);
}

char* ResultSet::allocate(size_t bytes) {
    // The rest of the current block is left unused when the request does not fit.
    if (bytes > blockFree_) {
        if (!blocks_) blocks_ = std::make_shared<std::vector<std::unique_ptr<char[]>>>();
        const size_t grown = std::min(kFirstBlock << std::min<size_t>(blocks_->size(), 7), kLargestBlock);
        // A row larger than the grown size gets a block of exactly its size. Example: with two
        // blocks made, the third is 8192 << 2 = 32768 bytes.
        const size_t size = std::max(bytes, grown);
        // Not cleared: every byte is written before it is read.
        blocks_->push_back(std::make_unique_for_overwrite<char[]>(size));
        blockPos_ = blocks_->back().get();
        blockFree_ = size;
    }
    char* p = blockPos_;
    blockPos_ += bytes;
    blockFree_ -= bytes;
    return p;
}

ResultSet ResultSet::rows(const QVector<int>& which) const {
    ResultSet out;
    out.fields = fields;
    // The shared block list keeps the bytes alive while either result lives; only row pointers and
    // cell ends are copied.
    out.blocks_ = blocks_;
    const size_t n = size_t(fields.size());
    out.rowStart_.reserve(size_t(which.size()));
    out.cellEnd_.reserve(size_t(which.size()) * n);
    for (int r : which) {
        if (r < 0 || r >= rows_) continue;
        out.rowStart_.push_back(rowStart_[size_t(r)]);
        out.cellEnd_.insert(out.cellEnd_.end(), cellEnd_.begin() + qsizetype(size_t(r) * n),
                            cellEnd_.begin() + qsizetype(size_t(r) * n + n));
        for (size_t c = 0; c < n; ++c) {
            const auto it = changed_.constFind(qint64(r) * qint64(n) + qint64(c));
            // Overrides move to the row's new index, out.rows_ counting the rows copied so far.
            if (it != changed_.constEnd()) out.changed_.insert(qint64(out.rows_) * qint64(n) + qint64(c), *it);
        }
        ++out.rows_;
    }
    return out;
}

void ResultSet::appendRaw(const char* const* cells, const unsigned long* lengths, int n) {
    size_t total = 0;
    for (int i = 0; i < n; ++i)
        if (cells[i]) total += lengths[i];
    char* p = allocate(total);
    rowStart_.push_back(p);
    quint32 end = 0;
    for (int i = 0; i < n; ++i) {
        if (!cells[i]) {
            cellEnd_.push_back(end | kNull);
            continue;
        }
        std::memcpy(p + end, cells[i], lengths[i]);
        end += quint32(lengths[i]);
        cellEnd_.push_back(end);
    }
    ++rows_;
}

void ResultSet::appendRowOf(const ResultSet& other, int row) {
    const int n = int(fields.size());
    // other's row is read with this set's field count, so both must share the column layout.
    std::vector<const char*> cells(size_t(n), nullptr);
    std::vector<unsigned long> lengths(size_t(n), 0);
    for (int c = 0; c < n; ++c) {
        qsizetype len = 0;
        cells[size_t(c)] = other.raw(row, c, len);
        lengths[size_t(c)] = (unsigned long)len;
    }
    appendRaw(cells.data(), lengths.data(), n);
    for (int c = 0; c < n && !other.changed_.isEmpty(); ++c) {
        const auto it = other.changed_.constFind(qint64(row) * n + c);
        if (it != other.changed_.constEnd()) changed_.insert(qint64(rows_ - 1) * n + c, *it);
    }
}

void ResultSet::appendRow(const Row& values) {
    const int n = int(fields.size());
    std::vector<const char*> nulls(size_t(n), nullptr);
    std::vector<unsigned long> lengths(size_t(n), 0);
    // The raw row is all nulls and the values live only in changed_; extra values are dropped and
    // missing ones stay null.
    appendRaw(nulls.data(), lengths.data(), n);
    for (int c = 0; c < n && c < values.size(); ++c) changed_.insert(qint64(rows_ - 1) * n + c, values[c]);
}

} // namespace db
