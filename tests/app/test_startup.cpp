/*
 * Tests the start-up sequence that a StartedSession runs against a fresh TestDatabase: connecting
 * in cp1250 with compression, upgrading older schemas by adding missing columns, tables and
 * indexes, recreating the per-workstation working table from vse, creating jidelny and dnorm and
 * filling their default groups, warning when the same account is connected elsewhere, and opening
 * the shared datasets. Helpers flatten dnorm rows and the session's canteen fields into strings,
 * so expectations compare as plain lists. Sessions built with a false third argument are not
 * started yet: the test writes its files first and then starts them itself.
 */
#include "support/testdatabase.h"

#include "app/datamodul.h"
#include "core/cp1250.h"
#include "db/sqltext.h"
#include "schema/schema.h"

#include <QFile>

using namespace testing_support;

namespace {

// Takes the first value of the query's result as an integer.
int count(TestDatabase& db, const QString& sql) { return db.scalar(sql).toInt(); }

bool tableExists(TestDatabase& db, const QString& table) {
    // True only when exactly one table of that name exists in the current database.
    return count(db, "select count(*) from information_schema.tables where table_schema = database() and "
                     "table_name = '" + table + "'") == 1;
}

// The rows of dnorm as "poradi|oznaceni|skupina|oznac", null shown as "-".
QStringList dnorm(TestDatabase& db) {
    // ifnull shows null as "-", so a null column and an empty string stay distinguishable;
    // ordering by id gives the order of insertion.
    const auto rs = db.admin().query("select concat(poradi, '|', ifnull(oznaceni, '-'), '|', ifnull(skupina, '-'), "
                                     "'|', oznac) from dnorm order by id");
    QStringList out;
    for (int i = 0; i < rs.rowCount(); ++i) out << rs.at(i, 0).toString();
    return out;
}

// Seven groups as dnorm.ini holds them when it is missing, then three empty ones.
QStringList defaultGroups(const QString& marker, bool ten) {
    QStringList out;
    // Groups 1 to 7 have an empty name and group 0, e.g. n = 3 with marker A gives "3||0|A".
    for (int n = 1; n <= 7; ++n) out << QString("%1||0|%2").arg(n).arg(marker);
    if (ten)
        for (int n = 8; n <= 10; ++n) out << QString("%1|-|-|%2").arg(n).arg(marker);
    return out;
}

// The canteen fields of a session: "nazevA/oznacA | nazevB/oznacB | aktIndex aktNazev/aktOznac".
QString canteenState(const app::Session& s) {
    // The multi-argument arg takes only strings, so aktIndex is turned into text first; the seven
    // values fill %1 to %7 in one pass.
    return QString("%1/%2 | %3/%4 | %5 %6/%7")
        .arg(s.nazevA, s.oznacA, s.nazevB, s.oznacB, QString::number(s.aktIndex), s.aktNazev, s.aktOznac);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT in a void helper only returns from the helper; the calling test then goes
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QString kWarning = QString::fromUtf8("POZOR - souběžná práce na více PC!");

TEST(Startup, ComputerNameGivesWorkstationTables) {
    TestDatabase db;
    StartedSession st(db, "PC ŠKOLA-1");
    // Spaces are dropped, diacritics stripped and the hyphen becomes an underscore: "PC ŠKOLA-1"
    // gives PCSKOLA_1.
    EXPECT_EQ(st.s().dm.pracTabulka, "prac_PCSKOLA_1");
    EXPECT_EQ(st.s().dm.vzorTabulka, "vzor_prac_PCSKOLA_1");
    EXPECT_EQ(count(db, "select count(*) from information_schema.tables where table_schema = database() and "
                        "table_name = 'prac_PCSKOLA_1'"),
              1);
    // The working table has exactly vse's column definitions.
    EXPECT_EQ(db.columnDefinitions("prac_PCSKOLA_1"), db.columnDefinitions("vse"));
    EXPECT_EQ(st.s().dm.table3.statement(), "select * from prac_PCSKOLA_1 order by id");
}

TEST(Startup, EveryComputerNameGivesATableNameTheServerTakes) {
    TestDatabase db;
    // Every character of cp1250 and a few beyond it, inside a name as a computer could report it.
    QString chars = QString::fromUtf8("日ñ😀");
    // Each byte from 0x20 to 0xFF decoded as cp1250 adds one character to the three already taken
    // from outside cp1250.
    for (int b = 0x20; b < 0x100; ++b) chars += core::fromCp1250(QByteArray(1, char(b)));
    QStringList tried;
    for (int i = 0; i < chars.size(); ++i) {
        // A high surrogate is taken with its low half so the emoji is tried as one character, and
        // the index skips past the low half.
        QString c = chars.mid(i, chars[i].isHighSurrogate() ? 2 : 1);
        if (c.size() == 2) ++i;
        const QString table = "prac_" + core::cleanComputerName("PC" + c + "1");
        // Characters that clean up to the same name are tried once.
        if (tried.contains(table)) continue;
        tried << table;
        SCOPED_TRACE(QString("%1 -> %2").arg(c, table).toStdString());
        // Creating and dropping the table proves the server accepts the cleaned name as an
        // identifier.
        EXPECT_NO_THROW({
            db.exec("create table " + table + " like vse");
            db.exec("drop table " + table);
        });
    }
    // More than 60 distinct names must result, so the cleaning cannot collapse most characters
    // into one name.
    EXPECT_GT(tried.size(), 60);
}

TEST(Startup, ConnectsWithTheSettingsOfTalirkaIni) {
    TestDatabase db;
    const auto server = serverParams();
    StartedSession st(db, "TESTPC", false);
    // The logon section points at this test's database, so the open connection below can only have
    // come from this file.
    writeFile(st.s().env.configPath(), QString("[logon]\nip = %1\nSQLPORT=%2\nuser=%3\npassword=%4\ndatabase=%5\n")
                                           .arg(server.host)
                                           .arg(server.port)
                                           .arg(server.user, server.password, db.name())
                                           .toUtf8());
    // The start is run directly rather than through StartedSession::start.
    app::DataModuleStartup(st.s()).run();
    ASSERT_TRUE(st.s().conn().isOpen());
    EXPECT_EQ(st.s().conn().params().database, db.name());
    EXPECT_EQ(st.s().conn().query("select database() as d").text(0, "d"), db.name());
    EXPECT_TRUE(tableExists(db, "prac_TESTPC"));
}

TEST(Startup, ConnectionSpeaksCp1250Compressed) {
    TestDatabase db;
    StartedSession st(db);
    // The session's character set variables show that set names cp1250 reached the server.
    const auto rs = st.s().conn().query("select @@character_set_client as c, @@character_set_results as r");
    EXPECT_EQ(rs.text(0, "c"), "cp1250");
    EXPECT_EQ(rs.text(0, "r"), "cp1250");
    EXPECT_EQ(st.s().conn().query("show session status like 'Compression'").text(0, "Value"), "ON");
}

// An installation from before the canteens and the newer columns: every column the start adds
// is missing.
TEST(Startup, OldDatabaseGetsEveryMissingColumnAndASecondStartChangesNothing) {
    // An untouched second database gives the reference definitions.
    TestDatabase fresh;
    TestDatabase db;
    // Drops every column the start is expected to add back, across all the tables it extends.
    db.script("alter table normvyd drop s6, drop s7, drop s8, drop s9, drop s10, drop oznac;"
              "alter table prackalv drop s6, drop s7, drop s8, drop s9, drop s10, drop oznac;"
              "alter table cenik drop KOS_SKUP2, drop KOS_KOEF2, drop KOS_SKUP3, drop KOS_KOEF3, drop KOS_SKUP4, "
              "drop KOS_KOEF4, drop nazev_cz;"
              "alter table prackal drop oznac; alter table vse drop oznac; alter table prac drop oznac;"
              "alter table pracn drop oznac; alter table ident drop oznac; alter table jidelnicek drop oznac");
    // Makes sure the drop took effect, so the equality after the start shows the upgrade's work.
    ASSERT_NE(db.columnDefinitions("normvyd"), fresh.columnDefinitions("normvyd"));
    StartedSession first(db);
    for (const QString& t : schema::baseTables()) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(db.columnDefinitions(t), fresh.columnDefinitions(t));
    }
    // The working table is made after the upgrades, so it has the marker too.
    EXPECT_EQ(db.columnDefinitions("prac_TESTPC"), fresh.columnDefinitions("vse"));

    // Full create statements also catch index and table option changes that column lists would
    // miss.
    auto createStatements = [&] {
        QStringList out;
        for (const QString& t : schema::baseTables() + QStringList{"jidelny", "dnorm"})
            out << db.admin().query("show create table " + t).at(0, 1).toString();
        return out;
    };
    const QStringList before = createStatements();
    const QString groups = dnorm(db).join('\n');
    // The first session is released before the second starts; both use TESTPC, and a live first
    // session would still hold the working table.
    first.session.reset(); // the program ends before it starts again
    StartedSession second(db);
    // A second start on an upgraded database changes neither any table's definition nor the
    // groups.
    EXPECT_EQ(createStatements(), before);
    EXPECT_EQ(dnorm(db).join('\n'), groups);
}

TEST(Startup, PriceListWithoutBasketColumnsKeepsItsArticles) {
    TestDatabase db;
    db.exec("alter table cenik drop KOS_SKUP2, drop KOS_KOEF2, drop KOS_SKUP3, drop KOS_KOEF3, drop KOS_SKUP4, "
            "drop KOS_KOEF4");
    db.exec("insert into cenik (jkpov, nazev, mj, kos_skup, kos_koef, alergen) values ('101001', 'Mouka hladká', "
            "'kg', 3, 1.5, 1)");
    StartedSession st(db);
    // The existing article keeps its values while the added basket columns take their defaults, 0
    // and 0.000.
    EXPECT_EQ(db.scalar("select concat_ws('|', jkpov, nazev, kos_skup, kos_koef, alergen, KOS_SKUP2, KOS_KOEF2, "
                        "KOS_SKUP3, KOS_KOEF3, KOS_SKUP4, KOS_KOEF4) from cenik"),
              "101001|Mouka hladká|3|1.500|1|0|0.000|0|0.000|0|0.000");
}

TEST(Startup, NoCanteensLeavesNoActiveCanteenAndTenEmptyMarkerGroups) {
    TestDatabase db;
    StartedSession st(db);
    EXPECT_TRUE(tableExists(db, "jidelny"));
    // Empty names and markers with aktIndex -1 mean no active canteen.
    EXPECT_EQ(canteenState(st.s()), "/ | / | -1 /");
    // Without canteens the empty marker gets all ten groups.
    EXPECT_EQ(dnorm(db), defaultGroups("", true));
}

TEST(Startup, TablesTheProgramCreatesHaveTheirDefinitions) {
    TestDatabase db;
    StartedSession st(db);
    // Each definition reads as name, type, nullable, default and extra.
    EXPECT_EQ(db.columnDefinitions("jidelny"),
              QStringList({"id int(6) NO - auto_increment", "nazev varchar(50) YES NULL", "oznac char(1) NO ''"}));
    EXPECT_EQ(db.columnDefinitions("dnorm"),
              QStringList({"id int(6) NO - auto_increment", "poradi int(1) YES NULL", "oznaceni varchar(100) YES NULL",
                           "skupina varchar(2) YES NULL", "oznac char(1) NO ''"}));
    for (const char* t : {"jidelny", "dnorm"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(db.scalar(QString("select concat(engine, ' ', table_collation) from information_schema.tables "
                                    "where table_schema = database() and table_name = '%1'")
                                .arg(t)),
                  "InnoDB utf8mb3_unicode_ci");
    }
}

TEST(Startup, TwoCanteensAndNoGroupsGiveSevenGroupsPerMarker) {
    TestDatabase db;
    db.addCanteen("Školní jídelna", "A");
    db.addCanteen("Výdejna Sever", "B");
    db.addCanteen("Třetí se nepoužívá", "C");
    StartedSession st(db);
    // Only the first two rows count.
    EXPECT_EQ(canteenState(st.s()), "Školní jídelna/A | Výdejna Sever/B | 0 Školní jídelna/A");
    // With two canteens each marker gets only groups 1 to 7; groups 8 to 10 appear only with one
    // canteen or none.
    EXPECT_EQ(dnorm(db), defaultGroups("A", false) + defaultGroups("B", false));
}

TEST(Startup, OneCanteenIsBothFirstAndSecondAndGetsTenGroupsOnce) {
    TestDatabase db;
    db.addCanteen("Jídelna U Lípy", "L");
    StartedSession st(db);
    // The single canteen fills both the first and the second slot.
    EXPECT_EQ(canteenState(st.s()), "Jídelna U Lípy/L | Jídelna U Lípy/L | 0 Jídelna U Lípy/L");
    // Groups 1 to 10 of the one canteen, none twice.
    EXPECT_EQ(dnorm(db), defaultGroups("L", true));
}

TEST(Startup, ActiveCanteenFromTheWorkstationSettings) {
    TestDatabase db;
    db.addCanteen("Školní jídelna", "A");
    db.addCanteen("Výdejna Sever", "B");
    const struct {
        const char* settings;   // text of the per-workstation file, null: no file
        int aktIndex;
        const char* aktOznac;
    } cases[] = {
        {nullptr, 0, "A"},
        {"[Jidelny]\nAktivni_jidelna=0\n", 0, "A"},
        {"[Jidelny]\nAktivni_jidelna=1\n", 1, "B"},
        {"[JIDELNY]\naktivni_JIDELNA = 1\n", 1, "B"},
        {"[Jidelny]\nAktivni_jidelna=2\n", 2, "B"},     // any value but 0, kept as read
        {"[Jidelny]\nAktivni_jidelna=-1\n", -1, "B"},
        {"[Jidelny]\nAktivni_jidelna=druha\n", 0, "A"},
        {"[Omezeni]\nAktivni_jidelna=1\n", 0, "A"},
    };
    // Every case starts a new unstarted session on the same database, so only the settings file
    // differs between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no file");
        StartedSession st(db, "TESTPC", false);
        if (c.settings) writeFile(st.s().env.settingsPath, c.settings);
        // The file is written after the session was made, so the settings are loaded again before
        // the start reads them.
        st.s().settings.load();
        st.start(db);
        EXPECT_EQ(st.s().aktIndex, c.aktIndex);
        EXPECT_EQ(st.s().aktOznac, c.aktOznac);
        // Index 0 selects A; any other parsed integer, even 2 or -1, selects B while aktIndex
        // keeps the raw value; text that is not a number, or the key in another section, falls
        // back to 0.
        EXPECT_EQ(st.s().aktNazev, QString(c.aktOznac) == "A" ? "Školní jídelna" : "Výdejna Sever");
    }
}

TEST(Startup, GroupNamesAndCodesComeFromDnormIni) {
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"cp1250", "[Tfnastavnorm]\r\nsuiEdit1_Text=D\xecti 3-6 let\r\nEdit1_Text=11\r\nsuiEdit2_Text=\xc8" "esk\xe1 "
                   "\"st\xf8" "edn\xed\" \\ 7-10\r\nEdit2_Text=12\r\nSUIEDIT7_TEXT=Zam\xecstnanci\r\nedit7_text=20\r\n"},
        {"utf-8", "[TFNASTAVNORM]\nsuiEdit1_Text=Děti 3-6 let\nEdit1_Text=11\nsuiEdit2_Text=Česká \"střední\" \\ 7-10\n"
                  "Edit2_Text=12\nsuiEdit7_Text=Zaměstnanci\nEdit7_Text=20\n"},
    };
    // A cp1250 file with CRLF endings and a UTF-8 one, with section and key names in mixed case,
    // must give the same groups.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        StartedSession st(db, "TESTPC", false);
        writeFile(st.s().env.inProgramDir("dnorm.ini"), c.file);
        st.start(db);
        // Edit N gives group N's skupina and suiEdit N its oznaceni; groups absent from the file
        // get an empty name and 0, quotes and the backslash are kept as text, and 8 to 10 stay
        // null.
        EXPECT_EQ(dnorm(db), QStringList({"1|Děti 3-6 let|11|", "2|Česká \"střední\" \\ 7-10|12|", "3||0|",
                                          "4||0|", "5||0|", "6||0|", "7|Zaměstnanci|20|", "8|-|-|", "9|-|-|",
                                          "10|-|-|"}));
    }
}

TEST(Startup, OverlongGroupValuesAreCutToTheirColumns) {
    TestDatabase db;
    StartedSession st(db, "TESTPC", false);
    writeFile(st.s().env.inProgramDir("dnorm.ini"),
              "[Tfnastavnorm]\nsuiEdit1_Text=" + QByteArray(120, 'x') + "\nEdit1_Text=123\n");
    st.start(db);
    // Values are cut to the column widths: varchar(100) keeps 100 of the 120 characters, and
    // varchar(2) keeps "12" of "123".
    EXPECT_EQ(dnorm(db).first(), "1|" + QString(100, 'x') + "|12|");
}

TEST(Startup, ExistingGroupsAreLeftAsTheyAre) {
    TestDatabase db;
    { StartedSession first(db); }
    db.exec("update dnorm set oznaceni = 'Upraveno', skupina = '5' where poradi = 1");
    StartedSession second(db, "TESTPC", false);
    // The file would rename group 1, but rows that already exist win.
    writeFile(second.s().env.inProgramDir("dnorm.ini"), "[Tfnastavnorm]\nsuiEdit1_Text=Nepoužije se\n");
    second.start(db);
    EXPECT_EQ(dnorm(db).first(), "1|Upraveno|5|");
    // No group is added beside the existing ten.
    EXPECT_EQ(dnorm(db).size(), 10);
}

TEST(Startup, SevenOldGroupsWithoutCanteensAreExtendedToTen) {
    TestDatabase db;
    { StartedSession first(db); }
    // Leaves the seven groups an installation without groups 8 to 10 had.
    db.exec("delete from dnorm where poradi > 7");
    StartedSession second(db);
    EXPECT_EQ(dnorm(db).size(), 10);
    // Only 8 to 10 are appended, null in both columns.
    EXPECT_EQ(dnorm(db).mid(7), QStringList({"8|-|-|", "9|-|-|", "10|-|-|"}));
}

TEST(Startup, SameAccountInUseWarnsOnceAndGoesOn) {
    TestDatabase db;
    // Two other workstations with the same user in the same database.
    db::Connection other1, other2;
    // Two extra connections of the same account to the same database come before the start.
    other1.open(db.params());
    other2.open(db.params());
    StartedSession st(db);
    // Two other connections still give a single message.
    ASSERT_EQ(st.prompter.records().size(), 1u);
    const auto& m = st.prompter.records()[0].message;
    EXPECT_EQ(m.text, kWarning);
    EXPECT_EQ(m.caption, "Talírka SQL");
    EXPECT_EQ(m.buttons, QStringList({"OK"}));
    EXPECT_EQ(m.icon, ui::Icon::Warning);
    // A warning only: the start went on to the end.
    EXPECT_TRUE(st.s().dm.table5.isOpen());
    EXPECT_TRUE(tableExists(db, "dnorm"));
}

TEST(Startup, LoneWorkstationIsNotWarned) {
    TestDatabase db;
    TestDatabase other;
    // The same user in another database, and another user in this one, do not count.
    db::Connection sameUserElsewhere;
    sameUserElsewhere.open(other.params());
    StartedSession st(db);
    EXPECT_TRUE(st.prompter.records().empty()) << st.prompter.texts().join('\n').toStdString();
    // The first session's connection is still open, so a second workstation on this database is
    // warned.
    StartedSession second(db, "DRUHYPC");
    EXPECT_EQ(second.prompter.texts(), QStringList({kWarning}));
}

TEST(Startup, MissingBaseTableStopsTheStart) {
    TestDatabase db;
    // The install statements are kept to recreate each dropped table after its case.
    const QStringList install = schema::statements(QString::fromUtf8(schema::installSql()));
    for (const char* table : {"vse", "normvyd", "prackalv", "cenik", "prackal", "prac", "pracn", "ident", "jidelnicek",
                              "adresar", "sklkarta", "alergeny", "pracnorm", "norma"}) {
        SCOPED_TRACE(table);
        // Tables are dropped one at a time and restored before the next, so each case lacks
        // exactly one.
        db.exec(QString("drop table %1").arg(table));
        StartedSession st(db, "TESTPC", false);
        try {
            st.start(db);
            ADD_FAILURE() << "the start went through";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), 1146u);
            // The error text names the missing table qualified by the database name.
            EXPECT_TRUE(e.text().contains(QString("%1.%2'").arg(db.name(), table))) << e.text().toStdString();
        }
        const auto create = std::find_if(install.begin(), install.end(), [&](const QString& s) {
            return s.startsWith(QString("CREATE TABLE %1 ").arg(table));
        });
        ASSERT_NE(create, install.end());
        db.exec(*create);
    }
    // With every table restored, a full start goes through.
    StartedSession whole(db);
    EXPECT_TRUE(whole.s().dm.table1.isOpen());
}

TEST(Startup, WorkingTableBeginsEmptyAtEveryStart) {
    TestDatabase db;
    { StartedSession first(db); }
    // Rows and an extra column stand for what a previous run left behind.
    db.exec("insert into prac_TESTPC (cislo, typ, text) values ('20240001', 'P', 'Mouka'), ('20240001', 'P', 'Cukr')");
    db.exec("alter table prac_TESTPC add navic int");
    StartedSession second(db);
    EXPECT_EQ(count(db, "select count(*) from prac_TESTPC"), 0);
    // The table is recreated from vse, so both the rows and the added column are gone.
    EXPECT_EQ(db.columnDefinitions("prac_TESTPC"), db.columnDefinitions("vse"));
    EXPECT_TRUE(second.s().dm.table3.isOpen());
    EXPECT_TRUE(second.s().dm.table3.isEmpty());

    // The receipt and issue windows empty it the same way.
    db.exec("insert into prac_TESTPC (cislo, typ) values ('21240001', 'V')");
    // recreateWorkTable empties the table; table3 needs refresh before it shows a row inserted
    // afterwards.
    app::recreateWorkTable(second.s());
    EXPECT_EQ(count(db, "select count(*) from prac_TESTPC"), 0);
    second.s().conn().exec("insert into prac_TESTPC (cislo) values (default)");
    second.s().dm.table3.refresh();
    EXPECT_EQ(second.s().dm.table3.rowCount(), 1);
    // Another workstation's buffer is its own.
    EXPECT_FALSE(tableExists(db, "prac_DRUHYPC"));
}

TEST(Startup, SharedDatasetsAreOpen) {
    TestDatabase db;
    db.exec("insert into adresar (NAZEVPODNI) values ('Pekárna'), ('Mlékárna')");
    db.exec("insert into vse (typ) values ('P')");
    StartedSession st(db);
    const auto& dm = st.s().dm;
    EXPECT_TRUE(dm.table1.isOpen());
    // adresar holds the two rows inserted above.
    EXPECT_EQ(dm.table1.rowCount(), 2);
    EXPECT_TRUE(dm.table2.isOpen());
    // table2 is open with zero rows even though vse has one.
    EXPECT_EQ(dm.table2.rowCount(), 0);
    EXPECT_EQ(dm.table2.fields().size(), 25);
    EXPECT_TRUE(dm.table3.isOpen());
    EXPECT_EQ(dm.table3.fields().size(), 25);
    EXPECT_TRUE(dm.table4.isOpen());
    EXPECT_TRUE(dm.table5.isOpen());
    // pracn, pracnorm and Qseznam stay closed after the start.
    EXPECT_FALSE(dm.pracn.isOpen());
    EXPECT_FALSE(dm.pracnorm.isOpen());
    EXPECT_FALSE(dm.Qseznam.isOpen());
}

TEST(Startup, StepsRunInTheirOrderAndAreTracedInMonitorSql) {
    TestDatabase db;
    StartedSession st(db, "KUCHYŇ-2");
    QFile f(st.s().env.inProgramDir("monitor.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList traced;
    // A fixed-width prefix of 24 characters is dropped from every traced line, and statements are
    // later matched by their beginning only, since values such as the claim token vary.
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) traced << line.mid(24);
    // KUCHYŇ-2 gives the table prac_KUCHYN_2, while the claim name is all lowercase,
    // prac.prac_kuchyn_2.
    const QStringList expected = {
        "connect ",
        "set session sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'",
        "set names cp1250",
        "select zmen from cisla limit 0",
        "select proces from zamky limit 0",
        "start transaction",
        "select token, proces, obnoveno < utc_timestamp() - interval 300 second as stara from zamky where nazev = "
        "\"prac.prac_kuchyn_2\" for update",
        "insert into zamky (nazev, token, uzel, proces, obnoveno) values (\"prac.prac_kuchyn_2\", ",
        "commit",
        "show processlist",
        "show tables like \"jidelny\"",
        "CREATE TABLE IF NOT EXISTS `jidelny` (",
        "select * from jidelny",
        "select s6 from normvyd",
        "select s8 from normvyd",
        "select s6 from prackalv",
        "select s8 from prackalv",
        "select kos_koef2 from cenik",
        "select oznac from normvyd",
        "select oznac from prackalv",
        "select oznac from prackal",
        "select oznac from vse",
        "select oznac from prac",
        "select oznac from pracn",
        "select oznac from normvyd",
        "select oznac from ident",
        "select oznac from jidelnicek",
        "drop table if exists prac_KUCHYN_2",
        "create table prac_KUCHYN_2 like vse",
        "show tables like \"dnorm\"",
        "CREATE TABLE IF NOT EXISTS `dnorm` (",
        "start transaction",
        "set statement innodb_lock_wait_timeout = 0 for insert into cisla (druh, klic, posledni, zmen) values "
        "(\"dnorm\", \"\", 0, 1)",
        "insert into dnorm set poradi = 1,",
        "insert into dnorm set poradi = 7,",
        "select * from dnorm",
        "insert into dnorm set poradi = 8,",
        "insert into dnorm set poradi = 10,",
        "select * from dnorm",
        "commit",
        "select * from adresar",
        "select * from vse limit 1,0",
        "select * from prac_KUCHYN_2 order by id",
        "select * from norma",
        "select * from prackal",
    };
    // Each expected statement appears, in this order, among the traced ones.
    int at = 0;
    // Each search resumes after the previous match, so a statement listed twice, such as select
    // oznac from normvyd, needs two separate traced lines.
    for (const QString& e : expected) {
        while (at < traced.size() && !traced[at].startsWith(e)) ++at;
        ASSERT_LT(at, traced.size()) << "not traced in order: " << e.toStdString() << "\n"
                                     << traced.join('\n').toStdString();
        ++at;
    }
    EXPECT_EQ(st.s().conn().trace().file(), st.s().env.inProgramDir("monitor.sql"));
}

// An older database gets the counter and claim tables at start, the counters holding the last
// numbers its data has taken.
TEST(Startup, AnOlderDatabaseGetsItsCountersFilledFromTheData) {
    TestDatabase db;
    // Without cisla and zamky the start must create both.
    db.exec("drop table cisla");
    db.exec("drop table zamky");
    db.script("insert into vse (cislo, typ, datum, cislpoloz) values (\"20240007\", \"P\", \"2024-03-01\", \"10000101\"), "
              "(\"20240012\", \"P\", \"2024-11-01\", \"10000101\"), (\"21250003\", \"V\", \"2025-02-01\", \"10000101\");"
              "insert into sklkarta (cislokarty, jkpov) values (\"10000101\", \"100001\"), (\"10000104\", \"100001\");"
              "insert into cenik (jkpov, nazev) values (\"100001\", \"Mouka\"), (\"100017\", \"Cukr\");"
              "insert into prackal (ident) values (41);"
              "insert into prackalv (identv) values (5)");
    StartedSession st(db);
    const auto rs = db.admin().query("select concat(druh, \"/\", klic, \"=\", posledni) as r from cisla order by druh, klic");
    QStringList rows;
    for (int i = 0; i < rs.rowCount(); ++i) rows << rs.text(i, "r");
    // Counters hold the highest number in the data: P2024 gets 20240012, the later of two, and
    // V2025 gets 21250003; ident 41 and identv 5 come from single rows; karta/100001 holds 4 from
    // card 10000104; zbozi/100 holds 100017; dnorm starts at 0.
    EXPECT_EQ(rows, (QStringList{"dnorm/=0", "doklad/P2024=20240012", "doklad/V2025=21250003", "ident/=41",
                                 "identv/=5", "karta/100001=4", "zbozi/100=100017"}));
    // The start also claims its own working table under the lowercase name.
    EXPECT_EQ(db.scalar("select count(*) from zamky where nazev = \"prac.prac_testpc\""), "1");
}

} // namespace

// Work tables an older version left as shared tables go at the start, a norm template stays; the
// reports' and the menu's indexes (the norm list's too) are made where they are missing, and the allergen check's older
// index gives way to the one that covers it.
TEST(Startup, UpgradeDropsLegacyWorkTablesAndAddsTheReadingIndexes) {
    TestDatabase db;
    // Leftover shared work tables, plus a template named after this workstation that must survive.
    for (const char* t : {"_vse_celkem", "seltisk", "_alerg", "klon_", "vzor_prac_TESTPC"})
        db.exec(QString("create table %1 (id int)").arg(t));
    // Drops the indexes the start should add back, and creates the older typdatum index it should
    // replace.
    db.exec("drop index stavkarty on vse");
    db.exec("drop index datumoznac on jidelnicek");
    db.exec("drop index typdatumzbozi on vse");
    db.exec("create index typdatum on vse (TYP, DATUM)");
    db.exec("drop index typjidpopis on norma");
    StartedSession st(db);
    // Of the five tables only the template survives.
    EXPECT_EQ(db.scalar("select group_concat(table_name order by table_name) from information_schema.tables "
                        "where table_schema = database() and table_name in "
                        "('_vse_celkem', 'seltisk', '_alerg', 'klon_', 'vzor_prac_TESTPC')"),
              "vzor_prac_TESTPC");
    // typdatum is gone and the four reading indexes all exist.
    EXPECT_EQ(db.scalar("select group_concat(distinct index_name order by index_name) from information_schema.statistics "
                        "where table_schema = database() and index_name in ('stavkarty', 'typdatum', 'typdatumzbozi', 'datumoznac', 'typjidpopis')"),
              "datumoznac,stavkarty,typdatumzbozi,typjidpopis");
}
