/*
 * Tests core::IniFile against files in a fresh temporary folder, either writing raw bytes first or
 * letting IniFile write and then reading back through a new IniFile or as plain text. The tests
 * cover case-insensitive sections and keys, defaults for missing entries, and blank and quote
 * stripping on read. They also pin the exact layout save() produces: sections in first-seen order,
 * "key=value" lines, LF line ends and a blank line after each section. Other cases cover line
 * breaks folded into spaces, string lists kept in their own section, True/False booleans, and
 * cp1250 or UTF-8 input.
 */
#include "core/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own QTemporaryDir, removed with the fixture, so file names never clash
// between tests.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The default name differs in case from the "talirka.ini" some tests write; on a
    // case-sensitive file system these are two files, so those tests pass the lowercase name
    // explicitly.
    QString path(const QString& name = "talirka.INI") const { return dir.filePath(name); }
    // Writes the bytes verbatim, with no encoding or line-end conversion, so a test controls
    // CR/LF, a byte order mark and cp1250 bytes exactly. An ASSERT here only returns from this
    // helper, not from the test.
    void writeBytes(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Decodes as UTF-8, the encoding save() is expected to write (see the "Polévka" list test). A
    // file that cannot be opened gives an empty string, which never equals an expected non-empty
    // text.
    QString fileText(const QString& name = "talirka.INI") const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(IniFileTest, SectionsAndKeysIgnoreCase) {
    // Sections and keys are written in upper and lower case with CRLF line ends, and the blank
    // line between sections must be ignored.
    writeBytes("talirka.ini", "[LOGON]\r\nip=10.0.0.5\r\nUSER=kuchar\r\n\r\n[omezeni]\r\nJEN_JIDELNICEK=A\r\n");
    const core::IniFile ini(path("talirka.ini"));
    EXPECT_TRUE(ini.sectionExists("LogOn"));
    EXPECT_TRUE(ini.valueExists("logon", "Ip"));
    EXPECT_EQ(ini.readString("LogOn", "IP"), "10.0.0.5");
    EXPECT_EQ(ini.readString("logon", "User"), "kuchar");
    EXPECT_EQ(ini.readString("Omezeni", "Jen_jidelnicek", "N"), "A");
    // A key absent from an existing section gives the caller's default.
    EXPECT_EQ(ini.readString("Omezeni", "Jen_normy", "N"), "N");
    EXPECT_FALSE(ini.sectionExists("Jidelny"));
}

TEST_F(IniFileTest, WritingAKeyInOtherCaseReplacesIt) {
    core::IniFile ini(path());
    ini.writeString("Jidelny", "Aktivni_jidelna", "0");
    // The second write, in other case, replaces the value. The saved file keeps the section and
    // key spelling of the first write and only the last value.
    ini.writeString("JIDELNY", "AKTIVNI_JIDELNA", "1");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(fileText(), "[Jidelny]\nAktivni_jidelna=1\n\n");
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyWithDefaults) {
    // A missing file is read as empty without failing, so every read gives its default.
    const core::IniFile ini(path("neni.ini"));
    EXPECT_FALSE(ini.sectionExists("LogOn"));
    EXPECT_EQ(ini.readString("LogOn", "User", "root"), "root");
    EXPECT_EQ(ini.readInteger("LogOn", "Sqlport", 3306), 3306);
    EXPECT_TRUE(ini.readBool("LogOn", "FTPpassive", true));
    // save() does not create missing folders; it reports false instead.
    core::IniFile nowhere(dir.filePath("chybi/slozka/x.INI"));
    nowhere.writeString("A", "b", "c");
    EXPECT_FALSE(nowhere.save());
}

TEST_F(IniFileTest, ValuesLoseSurroundingBlanksAndQuotesLikeWindowsReadsThem) {
    // Blanks around '=' and at line end are dropped, and a matching pair of double or single
    // quotes around the whole value is removed. Blanks inside the quotes stay.
    writeBytes("talirka.ini", "[LogOn]\nIP = 10.0.0.5  \nUser=\"kuchar\"\nPassword=' tajne '\nDatabase=\"talirka\nSqlport= 3307\n"
                              "Prazdne=\n");
    const core::IniFile ini(path("talirka.ini"));
    EXPECT_EQ(ini.readString("LogOn", "IP"), "10.0.0.5");
    EXPECT_EQ(ini.readString("LogOn", "User"), "kuchar");
    EXPECT_EQ(ini.readString("LogOn", "Password"), " tajne ");
    EXPECT_EQ(ini.readString("LogOn", "Database"), "\"talirka");   // an unpaired quote stays
    EXPECT_EQ(ini.readInteger("LogOn", "Sqlport", 3306), 3307);
    EXPECT_TRUE(ini.valueExists("LogOn", "Prazdne"));
    // A key with nothing after '=' exists and reads as an empty string, not as the default.
    EXPECT_EQ(ini.readString("LogOn", "Prazdne", "x"), "");         // present but empty: empty
}

TEST_F(IniFileTest, EveryWrittenValueReadsBackTheSame) {
    // Each value hits a read-side rule: leading or trailing blanks, quotes, '=', a leading ';' or
    // '[', a lone quote, a trailing backslash. Writing must store each so that reading gives it
    // back unchanged.
    const QStringList values = {"", " odsazeno", "na konci ", "\"v uvozovkách\"", "'apostrofy'", "a = b",
                                "Školní jídelna č. 2", "; není komentář", "[není sekce]", "\"", "C:\\zaloha\\"};
    core::IniFile ini(path());
    for (int i = 0; i < values.size(); ++i) ini.writeString("TForm5", QString("k%1").arg(i), values[i]);
    ASSERT_TRUE(ini.save());
    // A new IniFile reads only what save() put on disk.
    const core::IniFile again(path());
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].toStdString());
        EXPECT_EQ(again.readString("TForm5", QString("k%1").arg(i), "default"), values[i]);
    }
}

// A pasted line break must not smuggle a key or a section into the file.
TEST_F(IniFileTest, ALineBreakInAValueStaysInsideItsValue) {
    {
        // The block ends this object after save(), so the check below sees only the file.
        core::IniFile ini(path());
        ini.writeString("Jidelny", "Aktivni_jidelna", "2");
        // LF, CRLF and CR each become one space, as the expectations below show ("a\r\nb\rc" reads
        // "a b c"), so no embedded line becomes a key or section.
        ini.writeString("TForm3", "Edit6_Text", "1\n[Jidelny]\nAktivni_jidelna=1");
        ini.writeString("TForm3", "Edit7_Text", "a\r\nb\rc");
        ASSERT_TRUE(ini.save());
    }
    const core::IniFile again(path());
    EXPECT_EQ(again.readString("TForm3", "Edit6_Text"), "1 [Jidelny] Aktivni_jidelna=1");
    EXPECT_EQ(again.readString("TForm3", "Edit7_Text"), "a b c");
    // The real key keeps its value; the pasted "Aktivni_jidelna=1" created no entry.
    EXPECT_EQ(again.readString("Jidelny", "Aktivni_jidelna"), "2");
}

TEST_F(IniFileTest, StoredPropertiesUseComponentUnderscoreProperty) {
    core::IniFile ini(path());
    // writeProperty builds the key as component, '_' and property.
    ini.writeProperty("TForm5", "DirectoryEdit2", "Text", "/srv/zaloha");
    ini.writeProperty("TForm1", "vpc", "Checked", "True");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(fileText(), "[TForm5]\nDirectoryEdit2_Text=/srv/zaloha\n\n[TForm1]\nvpc_Checked=True\n\n");
    const core::IniFile again(path());
    // All three parts of a property are matched regardless of case.
    EXPECT_EQ(again.readProperty("tform5", "directoryedit2", "TEXT"), "/srv/zaloha");
    EXPECT_EQ(again.readProperty("TForm5", "Edit9", "Text", "Vyberte cil"), "Vyberte cil");
}

TEST_F(IniFileTest, StringListsHaveASectionWithCountAndItems) {
    core::IniFile ini(path());
    // Written first, so its section precedes the list's own section in the file.
    ini.writeString("Tjidelnicek", "suiEdit1_Text", "x");
    // The list goes to section "<section>.<name>" with Count and Item0, Item1 and so on. An empty
    // item is kept as "Item1=".
    ini.writeStringList("Tjidelnicek", "suiMemo1_Lines", {"Polévka", "", "Oběd 1"});
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(fileText(), "[Tjidelnicek]\nsuiEdit1_Text=x\n\n"
                          "[Tjidelnicek.suiMemo1_Lines]\nCount=3\nItem0=Polévka\nItem1=\nItem2=Oběd 1\n\n");

    // A shorter list leaves no stale lines behind.
    core::IniFile again(path());
    EXPECT_EQ(again.readStringList("Tjidelnicek", "suiMemo1_Lines"), QStringList({"Polévka", "", "Oběd 1"}));
    // Rewriting with one item must remove the old Item1 and Item2, as the last check confirms.
    again.writeStringList("Tjidelnicek", "suiMemo1_Lines", {"jen jeden"});
    ASSERT_TRUE(again.save());
    EXPECT_EQ(core::IniFile(path()).readStringList("TJIDELNICEK", "SUIMEMO1_LINES"), QStringList({"jen jeden"}));
    EXPECT_FALSE(core::IniFile(path()).valueExists("Tjidelnicek.suiMemo1_Lines", "Item1"));
}

TEST_F(IniFileTest, StringListWrittenByAnotherProgramInOtherCase) {
    writeBytes("x.INI", "[TJIDELNICEK2.SUIMEMO1_LINES]\ncount=2\nitem0=první\nITEM1=druhý\n");
    EXPECT_EQ(core::IniFile(path("x.INI")).readStringList("Tjidelnicek2", "suiMemo1_Lines"),
              QStringList({"první", "druhý"}));
    // The section name is matched whole: "Tjidelnicek" does not pick up "TJIDELNICEK2".
    EXPECT_TRUE(core::IniFile(path("x.INI")).readStringList("Tjidelnicek", "suiMemo1_Lines").isEmpty());
}

TEST_F(IniFileTest, BooleansAreTrueAndFalse) {
    core::IniFile ini(path());
    ini.writeBool("TForm14", "suiCheckBox1_Checked", true);
    ini.writeBool("TForm14", "suiCheckBox2_Checked", false);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(fileText(), "[TForm14]\nsuiCheckBox1_Checked=True\nsuiCheckBox2_Checked=False\n\n");

    struct Case {
        const char* text;
        bool def;
        bool expected;
    };
    // Reading is case-insensitive for True/False, and "1" and "-1" read true while "0" reads
    // false. Unrecognised text like "ano" gives the default either way, and an empty value with
    // default true reads true.
    const Case cases[] = {{"True", false, true}, {"true", false, true},  {"FALSE", true, false},
                          {"1", false, true},    {"0", true, false},     {"-1", false, true},
                          {"ano", true, true},   {"ano", false, false},  {"", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Built without a path; loadFromText parses the text directly, with no file involved.
        core::IniFile v;
        v.loadFromText(QString("[S]\nk=%1\n").arg(c.text));
        EXPECT_EQ(v.readBool("S", "k", c.def), c.expected);
    }
}

TEST_F(IniFileTest, LegacyCp1250FileIsReadRight) {
    // "Děti 7-10 let" and "Strávníci" in cp1250, Windows line ends.
    writeBytes("dnorm.ini", "[Tfnastavnorm]\r\nsuiEdit1_Text=D\xecti 7-10 let\r\nsuiEdit2_Text=Str\xe1vn\xed" "ci\r\n");
    const core::IniFile ini(path("dnorm.ini"));
    EXPECT_EQ(ini.readString("Tfnastavnorm", "suiEdit1_Text"), "Děti 7-10 let");
    EXPECT_EQ(ini.readString("TFNASTAVNORM", "SUIEDIT2_TEXT"), "Strávníci");
}

TEST_F(IniFileTest, Utf8FileWithByteOrderMarkAndComments) {
    // The byte order mark must not become part of the first section name. The ';' line is a
    // comment, and the line without '=' yields no key, so keys() lists one.
    writeBytes("x.ini", "\xef\xbb\xbf[Tfnastavnorm]\n; poznámka\nsuiEdit1_Text=Děti\nbez rovnítka\n");
    const core::IniFile ini(path("x.ini"));
    EXPECT_EQ(ini.readString("Tfnastavnorm", "suiEdit1_Text"), "Děti");
    EXPECT_EQ(ini.keys("Tfnastavnorm"), QStringList({"suiEdit1_Text"}));
}

TEST_F(IniFileTest, SavingKeepsOtherSectionsAndTheirOrder) {
    writeBytes("talirka.INI", "[Omezeni]\nJen_jidelnicek=A\n[LogOn]\nFTP=ftp.example.cz\n");
    core::IniFile ini(path());
    // A new section is appended after all existing ones.
    ini.writeInteger("Jidelny", "Aktivni_jidelna", 1);
    // The lowercase name finds "[Omezeni]"; the new key follows its existing keys and the section
    // keeps its original spelling.
    ini.writeString("omezeni", "Jen_normy", "N");
    ASSERT_TRUE(ini.save());
    // The whole file is rewritten in the blank-line layout, with the original sections in their
    // original order.
    EXPECT_EQ(fileText(), "[Omezeni]\nJen_jidelnicek=A\nJen_normy=N\n\n[LogOn]\nFTP=ftp.example.cz\n\n"
                          "[Jidelny]\nAktivni_jidelna=1\n\n");
}

} // namespace
