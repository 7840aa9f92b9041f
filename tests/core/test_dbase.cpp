/*
 * Tests for the dBase table reader. A DbfBuilder assembles a file in memory, and DbfTable::parse
 * or DbfTable::read loads it. The tests check the typed accessors, the code page chosen from the
 * header, and the messages raised as core::DbfError. The parameterized suites run one
 * language-driver byte or one kind of damage per case, and each case is named by its name field.
 * Most tests share the five-field layout from pupils(), and the byte offsets in the refusal cases
 * depend on that layout.
 */
#include "core/dbase.h"
#include "support/dbfbuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using core::DbfTable;
using testing_support::DbfBuilder;

namespace {

// Gives one field of each type N, C, D and L. The refusal cases assume this exact layout: a
// 32-byte header, then five 32-byte descriptors, then records 31 bytes long (30 bytes of fields
// plus the deletion flag).
DbfBuilder pupils() {
    DbfBuilder b;
    b.field("ID", 'N', 6)
        .field("Jmeno", 'C', 12)
        .field("SKUPINA", 'C', 3)
        .field("NAROZEN", 'D', 8)
        .field("PLATI", 'L', 1);
    return b;
}

// Reduces a parse to one string so a case can state its expected outcome as a value. It returns
// the DbfError message, or the word "read" when parsing succeeds. Exceptions of any other type
// still escape and fail the test.
QString readError(const QByteArray& bytes) {
    try {
        DbfTable::parse(bytes, "zaci.dbf");
    } catch (const core::DbfError& e) {
        return QString::fromUtf8(e.what());
    }
    return "read";
}

struct EncodingCase {
    const char* name;
    unsigned char version;
    unsigned char driver;
    QByteArray stored; // the name's bytes in the file
    DbfTable::Encoding encoding;
};
// Lets gtest show a failing case by its name rather than as a dump of its bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class DbfEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(DbfEncoding, TextsAreReadInTheCodePageOfTheLanguageDriver) {
    DbfBuilder b = pupils();
    b.version = GetParam().version;
    b.languageDriver = GetParam().driver;
    // The builder writes a five-byte placeholder for the name, which is then swapped for raw
    // bytes. The name therefore reaches the file in exactly the case's code page, without the
    // builder encoding it.
    b.record({"17", "XXXXX", "3"});
    QByteArray bytes = b.bytes();
    // Each stored value is five bytes, the same as the placeholder, so the field offsets and
    // record length are unchanged.
    bytes.replace("XXXXX", GetParam().stored);
    const DbfTable t = DbfTable::parse(bytes, "zaci.dbf");
    EXPECT_EQ(t.encoding(), GetParam().encoding);
    ASSERT_EQ(t.recordCount(), 1);
    // The decoded name is the same in every case. The field is looked up in lower case although it
    // was declared "Jmeno".
    EXPECT_EQ(t.text(0, t.fieldIndex("jmeno")), QString::fromUtf8("Čížek"));
}

// Covers two drivers and a zero driver byte that falls back to Cp1250. Version 0x83, which marks a
// memo table, must still decode by its driver.
INSTANTIATE_TEST_SUITE_P(Drivers, DbfEncoding,
                         ::testing::Values(EncodingCase{"cp852", 0x03, 0x64,
                                                        "\xac\xa1\xa7"
                                                        "ek",
                                                        DbfTable::Encoding::Cp852},
                                           EncodingCase{"cp1250", 0x03, 0xC8,
                                                        "\xc8\xed\x9e"
                                                        "ek",
                                                        DbfTable::Encoding::Cp1250},
                                           EncodingCase{"noDriverIsCp1250", 0x03, 0x00,
                                                        "\xc8\xed\x9e"
                                                        "ek",
                                                        DbfTable::Encoding::Cp1250},
                                           EncodingCase{"withMemoVersion", 0x83, 0x64,
                                                        "\xac\xa1\xa7"
                                                        "ek",
                                                        DbfTable::Encoding::Cp852}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dbf, FieldsAreReadByTheirTypeAndNamesWithoutRegardToCase) {
    DbfBuilder b = pupils();
    b.record({"17", "Adam", " 3", "20080215", "T"});
    // The second argument marks this record deleted. The padded "  18" and the "?" logical value
    // test trimming and an unknown logical value.
    b.record({"  18", "", "abc", "", "?"}, true);
    b.record({"-2.5", "Eva Nová", "", "20071130", "n"});
    const DbfTable t = DbfTable::parse(b.bytes(), "zaci.dbf");
    ASSERT_EQ(t.recordCount(), 3);
    const int id = t.fieldIndex("id"), jmeno = t.fieldIndex("JMENO"), skupina = t.fieldIndex("Skupina"),
              narozen = t.fieldIndex("narozen"), plati = t.fieldIndex("plati");
    ASSERT_EQ(QVector<int>({id, jmeno, skupina, narozen, plati}), QVector<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(t.fieldIndex("trida"), -1);

    EXPECT_FALSE(t.isDeleted(0));
    EXPECT_TRUE(t.isDeleted(1));
    // number() trims padding, so "  18" reads as 18, and it accepts a sign and a fraction.
    EXPECT_EQ(t.number(0, id), 17.0);
    EXPECT_EQ(t.number(1, id), 18.0);
    EXPECT_EQ(t.number(2, id), -2.5);
    // A number in a C field compares as a number; a blank one or a word is none.
    EXPECT_EQ(t.number(0, skupina), 3.0);
    EXPECT_EQ(t.number(1, skupina), std::nullopt);
    EXPECT_EQ(t.number(2, skupina), std::nullopt);
    // isBlank is true only for the empty value. number() also gives nullopt for "abc", which is
    // not blank.
    EXPECT_TRUE(t.isBlank(2, skupina));
    EXPECT_FALSE(t.isBlank(0, skupina));
    EXPECT_EQ(t.text(0, jmeno), "Adam");
    EXPECT_EQ(t.text(1, jmeno), "");
    EXPECT_EQ(t.text(2, jmeno), QString::fromUtf8("Eva Nová"));
    EXPECT_EQ(t.date(0, narozen), QDate(2008, 2, 15));
    // An empty D field gives an invalid QDate instead of throwing.
    EXPECT_FALSE(t.date(1, narozen).isValid());
    EXPECT_EQ(t.logical(0, plati), true);
    // "?" is neither true nor false, so it gives nullopt; the lower-case "n" on the next line
    // still reads as false.
    EXPECT_EQ(t.logical(1, plati), std::nullopt);
    EXPECT_EQ(t.logical(2, plati), false);
    // This test never sets the header's update date, so the expected value is the one the builder
    // writes.
    EXPECT_EQ(t.lastUpdate(), QDate(2024, 9, 1));
}

// Version 0x83 with no memo file beside the table. The memo field's block number "        12" is
// not followed: the field reads as empty and non-numeric. The field after it is still read at its
// proper offset.
TEST(Dbf, MemoFieldsAreSkippedWithoutTheirFile) {
    DbfBuilder b;
    b.version = 0x83;
    b.field("ID", 'N', 4).field("POZNAMKA", 'M', 10).field("SKUPINA", 'N', 2);
    b.record({"5", "        12", "7"});
    const DbfTable t = DbfTable::parse(b.bytes(), "zaci.dbf");
    EXPECT_EQ(t.text(0, 1), "");
    EXPECT_EQ(t.number(0, 1), std::nullopt);
    EXPECT_EQ(t.number(0, 2), 7.0);
}

struct RefusalCase {
    const char* name;
    std::function<void(QByteArray&)> damage;
    QString reason;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class DbfRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each case first checks that the undamaged file parses, so a failure can only come from the
// damage.
TEST_P(DbfRefusal, SaysWhyTheFileCannotBeRead) {
    DbfBuilder b = pupils();
    b.record({"1", "Adam", "3"}).record({"2", "Bára", "3"});
    QByteArray bytes = b.bytes();
    ASSERT_EQ(readError(bytes), "read");
    GetParam().damage(bytes);
    EXPECT_EQ(readError(bytes), GetParam().reason);
}

const QString kTruncated = QString::fromUtf8("zaci.dbf: soubor je zkrácený");
const QString kDamaged = QString::fromUtf8("zaci.dbf: poškozená hlavička souboru");

// Byte 0 is the version. Byte 4 is the low byte of the record count, raised from 2 to 3. Byte 10
// is the low byte of the record length, set below the 31 bytes the fields need. 32 + 5*32 is the
// terminator after the five descriptors. Truncating to 20 bytes stops inside the header, and
// truncating to 80 stops inside the descriptors.
INSTANTIATE_TEST_SUITE_P(
    Files, DbfRefusal,
    ::testing::Values(
        RefusalCase{"foxBaseVersion", [](QByteArray& b) { b[0] = char(0x30); },
                    QString::fromUtf8("zaci.dbf: nepodporovaná verze souboru dBase (0x30)")},
        RefusalCase{"dBase4Version", [](QByteArray& b) { b[0] = char(0x04); },
                    QString::fromUtf8("zaci.dbf: nepodporovaná verze souboru dBase (0x04)")},
        RefusalCase{"empty", [](QByteArray& b) { b.clear(); }, kTruncated},
        RefusalCase{"cutInTheHeader", [](QByteArray& b) { b.truncate(20); }, kTruncated},
        RefusalCase{"cutInTheFields", [](QByteArray& b) { b.truncate(80); }, kTruncated},
        RefusalCase{"cutInTheLastRecord", [](QByteArray& b) { b.chop(6); }, kTruncated},
        RefusalCase{"moreRecordsThanTheFileHolds", [](QByteArray& b) { b[4] = char(3); }, kTruncated},
        RefusalCase{"noEndOfFields", [](QByteArray& b) { b[32 + 5 * 32] = 'X'; }, kDamaged},
        RefusalCase{"recordShorterThanItsFields", [](QByteArray& b) { b[10] = char(20); }, kDamaged}),
    [](const auto& info) { return std::string(info.param.name); });

// read() names a missing file by its full path. requireField errors carry only the file name, as
// parse() errors do.
TEST(Dbf, AMissingFileAndAMissingFieldAreNamed) {
    QTemporaryDir dir;
    try {
        DbfTable::read(dir.filePath("zaci.dbf"));
        FAIL() << "read a missing file";
    } catch (const core::DbfError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("soubor %1 nelze otevřít").arg(dir.filePath("zaci.dbf")));
    }
    DbfBuilder b = pupils();
    b.write(dir.filePath("zaci.dbf"));
    const DbfTable t = DbfTable::read(dir.filePath("zaci.dbf"));
    EXPECT_EQ(t.requireField("skupina"), 2);
    try {
        t.requireField("den7");
        FAIL() << "found a missing field";
    } catch (const core::DbfError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("zaci.dbf: chybí pole den7"));
    }
}

// findFileNoCase matches names without regard to case and returns the spelling stored on disk. A
// directory with a matching name, and a folder that does not exist, both give an empty string.
TEST(Dbf, FileNamesAreFoundWithoutRegardToCase) {
    QTemporaryDir dir;
    for (const char* name : {"JIDLO.DBF", "Zaci.dbf"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("dni.dbf"); // a folder is not the file
    EXPECT_EQ(core::findFileNoCase(dir.path(), "jidlo.dbf"), dir.filePath("JIDLO.DBF"));
    EXPECT_EQ(core::findFileNoCase(dir.path(), "ZACI.DBF"), dir.filePath("Zaci.dbf"));
    EXPECT_EQ(core::findFileNoCase(dir.path(), "dni.dbf"), "");
    EXPECT_EQ(core::findFileNoCase(dir.filePath("nic"), "jidlo.dbf"), "");
}

} // namespace
