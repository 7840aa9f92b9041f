/*
 * Reads dBase III tables into memory and gives typed access to their fields. parse checks the
 * version and the header, then walks the 32-byte field descriptors up to the 0x0D terminator,
 * giving each field its offset in the record. It keeps the bytes only after checking that all
 * declared records fit. The accessors slice a record by row and field offset and turn its bytes
 * into text, a number, a date or a logical value. Every failure is thrown as a DbfError with a
 * Czech reason that names the file.
 */
#include "core/dbase.h"

#include "core/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>

namespace core {

namespace {

constexpr int kHeader = 32; // the fixed header, then 32 bytes per field
constexpr char kFieldsEnd = 0x0D;

unsigned byteAt(const QByteArray& b, qsizetype i) {
    return static_cast<unsigned char>(b[i]);
}
// Little-endian: the bytes 0x34 0x12 give 0x1234.
unsigned le16(const QByteArray& b, qsizetype i) {
    return byteAt(b, i) | byteAt(b, i + 1) << 8;
}
quint32 le32(const QByteArray& b, qsizetype i) {
    return quint32(le16(b, i)) | quint32(le16(b, i + 2)) << 16;
}

bool blankByte(char c) {
    return c == ' ' || c == '\0';
}

// Strips spaces and NUL bytes from both ends.
QByteArrayView trimmed(QByteArrayView v) {
    qsizetype from = 0, to = v.size();
    while (from < to && blankByte(v[from]))
        ++from;
    while (to > from && blankByte(v[to - 1]))
        --to;
    return v.sliced(from, to - from);
}

DbfError fail(const QString& name, const QString& what) {
    return DbfError((name + ": " + what).toStdString());
}

} // namespace

DbfTable DbfTable::read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbfError(QString("soubor %1 nelze otevřít").arg(QDir::toNativeSeparators(path)).toStdString());
    return parse(f.readAll(), QFileInfo(path).fileName());
}

DbfTable DbfTable::parse(const QByteArray& bytes, const QString& name) {
    DbfTable t;
    t.name_ = name;
    // These build the errors that the checks below throw.
    const auto truncated = [&] { return fail(name, "soubor je zkrácený"); };
    const auto damaged = [&] { return fail(name, "poškozená hlavička souboru"); };
    if (bytes.isEmpty()) throw truncated();
    const unsigned version = byteAt(bytes, 0);
    // dBase III, without and with memo fields; later versions lay their headers out differently.
    if (version != 0x03 && version != 0x83)
        throw fail(name, QString("nepodporovaná verze souboru dBase (0x%1)").arg(version, 2, 16, QChar('0')));
    if (bytes.size() < kHeader) throw truncated();

    // The year byte is added to 1900; an impossible month or day gives an invalid QDate rather
    // than an error.
    t.lastUpdate_ = QDate(1900 + int(byteAt(bytes, 1)), int(byteAt(bytes, 2)), int(byteAt(bytes, 3)));
    // The record count is at bytes 4 to 7, the header length at 8 and 9, and the record length at
    // 10 and 11.
    const quint32 count = le32(bytes, 4);
    t.headerLength_ = int(le16(bytes, 8));
    t.recordLength_ = int(le16(bytes, 10));
    // 0x64 is cp852, 0xC8 cp1250; a file that names no driver (0) or another one is read in the
    // code page the rest of the program speaks.
    t.encoding_ = byteAt(bytes, 29) == 0x64 ? Encoding::Cp852 : Encoding::Cp1250;
    if (t.headerLength_ > bytes.size()) throw truncated();
    // The header must hold the 32 fixed bytes plus at least the terminator.
    if (t.headerLength_ < kHeader + 1) throw damaged();

    qsizetype pos = kHeader;
    // Offsets start at 1 because every record begins with its one-byte deletion flag.
    int offset = 1;
    while (pos < t.headerLength_ && bytes[pos] != kFieldsEnd) {
        // Each descriptor must lie wholly inside the header.
        if (pos + kHeader > t.headerLength_) throw damaged();
        Field f;
        // The name takes up to 11 bytes and ends at the first NUL; the type is byte 11,
        // upper-cased, the length byte 16 and the decimals byte 17.
        const QByteArray rawName = bytes.mid(pos, 11);
        const qsizetype nul = rawName.indexOf('\0');
        f.name = QString::fromLatin1(nul < 0 ? rawName : rawName.left(nul)).trimmed();
        f.type = char(QChar::toUpper(char32_t(byteAt(bytes, pos + 11))));
        f.length = int(byteAt(bytes, pos + 16));
        f.decimals = int(byteAt(bytes, pos + 17));
        f.offset = offset;
        if (f.name.isEmpty() || f.length == 0) throw damaged();
        offset += f.length;
        t.fields_.push_back(f);
        pos += kHeader;
    }
    // Rejects a header that ends without the terminator, declares no field, or has records shorter
    // than the fields' lengths together.
    if (pos >= t.headerLength_ || t.fields_.isEmpty() || t.recordLength_ < offset) throw damaged();

    // Computed in 64 bits so the product cannot overflow; for example, a header of 97 bytes and 10
    // records of 50 bytes need 597 bytes. The header stays in data_, because record() counts past
    // it.
    if (qint64(t.headerLength_) + qint64(count) * t.recordLength_ > bytes.size()) throw truncated();
    t.count_ = int(count);
    t.data_ = bytes;
    return t;
}

int DbfTable::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int DbfTable::requireField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw fail(name_, "chybí pole " + name);
    return i;
}

// The view points into data_, so it is valid only while the table exists.
QByteArrayView DbfTable::raw(int row, int field) const {
    const Field& f = fields_[field];
    return QByteArrayView(record(row) + f.offset, f.length);
}

bool DbfTable::isBlank(int row, int field) const {
    for (char c : raw(row, field))
        if (!blankByte(c)) return false;
    return true;
}

QString DbfTable::text(int row, int field) const {
    if (fields_[field].type == 'M') return {};
    QByteArrayView v = raw(row, field);
    // Only trailing blanks go; leading spaces stay part of the text.
    while (!v.isEmpty() && blankByte(v.back()))
        v.chop(1);
    return encoding_ == Encoding::Cp852 ? fromCp852(v.data(), v.size()) : fromCp1250(v.data(), v.size());
}

std::optional<double> DbfTable::number(int row, int field) const {
    if (fields_[field].type == 'M') return std::nullopt;
    QByteArrayView v = trimmed(raw(row, field));
    // A leading "+" is dropped before parsing. The whole trimmed text must then parse, so "12,5"
    // or "12abc" give nothing.
    if (!v.isEmpty() && v.front() == '+') v = v.sliced(1);
    if (v.isEmpty()) return std::nullopt;
    double d = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return d;
}

QDate DbfTable::date(int row, int field) const {
    const QByteArrayView v = trimmed(raw(row, field));
    // Only eight-character values are parsed; eight digits that form no real date give an invalid
    // QDate.
    if (v.size() != 8) return {};
    return QDate::fromString(QString::fromLatin1(v), "yyyyMMdd");
}

std::optional<bool> DbfTable::logical(int row, int field) const {
    const QByteArrayView v = trimmed(raw(row, field));
    // Anything other than one of the listed letters, "?" included, gives nothing.
    if (v.size() != 1) return std::nullopt;
    if (QByteArrayView("TtYy").contains(v[0])) return true;
    if (QByteArrayView("FfNn").contains(v[0])) return false;
    return std::nullopt;
}

QString findFileNoCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    // The exact name is tried first. Otherwise the first file, hidden ones included, whose name
    // matches without regard to case is taken; directories never match.
    if (dir.exists(name) && QFileInfo(dir.filePath(name)).isFile()) return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

} // namespace core
