#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace testing_support {

// A dBase III file written byte by byte, as the meal-ordering program leaves them: the header,
// the field descriptors, fixed records ("*" for a deleted one) and the end mark.
struct DbfBuilder {
    struct Field {
        QString name;
        char type = 'C';
        int length = 1;
        int decimals = 0;
    };
    unsigned char version = 0x03;
    unsigned char languageDriver = 0xC8; // 0x64 cp852, 0xC8 cp1250
    QVector<Field> fields;

    DbfBuilder& field(const QString& name, char type, int length, int decimals = 0);
    // One record; values in the order of the fields (missing ones blank): texts padded to the
    // right, N fields to the left, in the code page of the language driver.
    DbfBuilder& record(const QStringList& values, bool deleted = false);
    int recordCount() const { return int(records_.size()); }

    QByteArray bytes() const;
    void write(const QString& path) const;

private:
    QVector<QByteArray> records_;
};

} // namespace testing_support
