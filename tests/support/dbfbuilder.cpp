/*
 * Builds a dBase file in memory in three steps. field() appends descriptors, and record() encodes
 * and pads one record against the descriptors that exist at that moment. bytes() then assembles
 * the header, the descriptors, the records and the end marks, and write() puts that image on disk.
 * Every field must therefore be declared before the first record, because the header's record
 * length counts all fields, while an earlier record holds only the fields known when it was made.
 */
#include "support/dbfbuilder.h"

#include "core/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace testing_support {

namespace {
// Stores v little-endian in two bytes and drops any bits above the sixteenth, which is why bytes()
// writes the 32-bit record count as two halves at offsets 4 and 6.
void put16(QByteArray& b, int at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
}
} // namespace

DbfBuilder& DbfBuilder::field(const QString& name, char type, int length, int decimals) {
    fields.push_back({name, type, length, decimals});
    return *this;
}

DbfBuilder& DbfBuilder::record(const QStringList& values, bool deleted) {
    QByteArray r(1, deleted ? '*' : ' ');
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        QByteArray v =
            core::toCodePage(values.value(i), languageDriver == 0x64 ? "CP852" : "CP1250").left(f.length);
        // left() has already cut longer values, so pad is never negative, and an empty value
        // becomes all spaces; for example, "42" in an N field of length 6 becomes "    42".
        const QByteArray pad(f.length - v.size(), ' ');
        r += f.type == 'N' ? pad + v : v + pad;
    }
    records_.push_back(r);
    return *this;
}

QByteArray DbfBuilder::bytes() const {
    int recordLength = 1;
    for (const Field& f : fields)
        recordLength += f.length;
    // For example, three fields give 32 + 96 + 1 = 129 bytes, and the final byte is the 0x0D
    // written after the descriptors.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray b(32, '\0');
    b[0] = char(version);
    b[1] = char(124); // last update 2024-09-01
    b[2] = char(9);
    b[3] = char(1);
    const quint32 n = quint32(records_.size());
    put16(b, 4, n & 0xFFFF);
    put16(b, 6, n >> 16);
    put16(b, 8, unsigned(headerLength));
    put16(b, 10, unsigned(recordLength));
    b[29] = char(languageDriver);
    for (const Field& f : fields) {
        QByteArray d(32, '\0');
        // Names longer than ten Latin-1 bytes are cut, and the zero bytes left in the descriptor
        // end the name.
        const QByteArray name = f.name.toLatin1().left(10);
        d.replace(0, name.size(), name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        b += d;
    }
    b += char(0x0D);
    for (const QByteArray& r : records_)
        b += r;
    b += char(0x1A);
    return b;
}

void DbfBuilder::write(const QString& path) const {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace testing_support
