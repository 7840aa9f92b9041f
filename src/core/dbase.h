#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVector>

#include <optional>
#include <stdexcept>

namespace core {

// A .dbf file that cannot be read: missing, of another version, truncated or damaged. what() is
// the reason in UTF-8, naming the file.
class DbfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A dBase III table read whole into memory: the header, the field descriptors and the fixed
// records. Texts are cp852 or cp1250 as the language-driver byte says. Memo fields are never
// read (no .dbt is needed). Field names compare without regard to case.
class DbfTable {
public:
    enum class Encoding { Cp1250, Cp852 };

    struct Field {
        QString name;
        char type = 'C'; // C, N, D, L, M (and whatever else a file declares)
        int length = 0;
        int decimals = 0;
        int offset = 0; // within the record, after the deletion flag
    };

    // Reads the file; throws DbfError.
    static DbfTable read(const QString& path);
    // The same from bytes; `name` names the file in the reasons.
    static DbfTable parse(const QByteArray& bytes, const QString& name);

    const QVector<Field>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // -1 when missing
    // The index of a field the caller needs; throws DbfError naming it when it is missing.
    int requireField(const QString& name) const;
    Encoding encoding() const { return encoding_; }
    QDate lastUpdate() const { return lastUpdate_; }

    // Every record, deleted ones too; isDeleted tells them apart.
    int recordCount() const { return count_; }
    bool isDeleted(int row) const { return record(row)[0] == '*'; }

    // The field's bytes as stored, blanks included.
    QByteArrayView raw(int row, int field) const;
    // Nothing but blanks (a blank C field is empty, whatever its length).
    bool isBlank(int row, int field) const;
    // The text without trailing blanks, decoded; empty for memo fields.
    QString text(int row, int field) const;
    // A number written in the field, whether it is N or C; nothing when blank or not a number.
    std::optional<double> number(int row, int field) const;
    // A D field (yyyymmdd); invalid when blank.
    QDate date(int row, int field) const;
    // An L field: T/t/Y/y true, F/f/N/n false, nothing when unset ("?" or blank).
    std::optional<bool> logical(int row, int field) const;

private:
    const char* record(int row) const {
        return data_.constData() + headerLength_ + qsizetype(row) * recordLength_;
    }

    QByteArray data_;
    QString name_;
    QVector<Field> fields_;
    Encoding encoding_ = Encoding::Cp1250;
    QDate lastUpdate_;
    int count_ = 0;
    int headerLength_ = 0;
    int recordLength_ = 0;
};

// The file `name` in `folder`, its name compared without regard to case (a share may keep
// "JIDLO.DBF"); empty when there is none.
QString findFileNoCase(const QString& folder, const QString& name);

} // namespace core
