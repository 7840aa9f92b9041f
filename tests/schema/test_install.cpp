/*
 * Checks the installed database schema against what the program's statements need. It checks that
 * each base table is InnoDB with a utf8 collation, that columns come in the order whole-row copies
 * rely on, and that columns carry their defaults, lengths and types. It also checks that the
 * allergen and ident tables are seeded and that the index check creates only what is missing. Most
 * tests read information_schema through a TestDatabase's admin connection. The script tests split
 * installation SQL into statements and run it into a database that starts with no tables.
 */
#include "support/testdatabase.h"

#include "schema/schema.h"

using namespace testing_support;

namespace {

// Columns of a table as the server reports them, in their order.
QStringList columns(TestDatabase& db, const QString& table) {
    // The table name is pasted into the query. Ordering by ordinal_position makes the returned
    // list follow the table's column order, which is what the order tests compare.
    const auto rs = db.admin().query("select column_name from information_schema.columns where table_schema = "
                                     "database() and table_name = '" + table + "' order by ordinal_position");
    QStringList out;
    // The query has one row per column, with the name in field 0.
    for (int i = 0; i < rs.rowCount(); ++i) out << rs.at(i, 0).toString();
    return out;
}

// Splits on single spaces, so the case strings keep one space between names: "s6 s7" gives {"s6",
// "s7"}, while a double space would add an empty name.
QStringList split(const char* names) { return QString(names).split(' '); }

class InstallTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so each test starts from its own
    // TestDatabase.
    TestDatabase db;
};

TEST_F(InstallTest, EveryBaseTableExistsAsInnoDbUtf8) {
    for (const QString& t : schema::baseTables()) {
        SCOPED_TRACE(t.toStdString());
        const auto rs = db.admin().query("select engine, table_collation from information_schema.tables where "
                                         "table_schema = database() and table_name = '" + t + "'");
        // An ASSERT inside the loop ends the whole test at the first missing table, so later
        // tables go unchecked.
        ASSERT_EQ(rs.rowCount(), 1);
        EXPECT_EQ(rs.at(0, 0).toString(), "InnoDB");
        // The prefix test accepts both the utf8 and the utf8mb4 collations, for example
        // utf8mb4_unicode_ci.
        EXPECT_TRUE(rs.at(0, 1).toString().startsWith("utf8")) << rs.at(0, 1).toString().toStdString();
    }
    // The tables the program makes itself are not part of the installation.
    EXPECT_EQ(db.scalar("select count(*) from information_schema.tables where table_schema = database() and "
                        "table_name in ('jidelny', 'dnorm')"),
              "0");
}

// Statements copy whole rows with insert … select *, which pairs columns by position, not by name.
// A reordered column would land values in the wrong place.
TEST_F(InstallTest, ColumnOrdersTheStatementsRelyOn) {
    const struct {
        const char* table;
        const char* columns;
    } cases[] = {
        {"vse", "id CISLO TYP ICO DODAVATEL ORGJD CISLDOKL PROVOZOVNA DATUM CISLPOLOZ JKPOV TEXT MNOZSTVI NAKUPCENA "
                "CELKEM PREVZAL ROZUCTOVAL POPIS MJ NORMA SKUPINA INDEXSKUP POPIS2 POPIS3 oznac"},
        {"norma", "id JKPOV TYPJID DATUM TEXT POPIS MNOZSTVI MJ CELKEM POCET CNORMY"},
        {"pracn", "id JKPOV TYPJID POPIS POCET TEXT MNOZSTVI MJ CELKEM DATUM skupina indexskup ident oznac"},
        {"prackal", "id JKPOV TYPJID DATUM TEXT POPIS MNOZSTVI MJ CELKEM POCET skupina indexskup ident oznac"},
        {"normvyd", "id jkpov datum text mj mnozstvi identv ucelkem s0 s1 s2 s3 s4 s5 s6 s7 s8 s9 s10 sc popis "
                    "popis2 popis3 oznac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Names compare without regard to case, as the server treats them.
        EXPECT_EQ(columns(db, c.table).join(' ').toLower(), QString(c.columns).toLower());
    }
    // prackalv takes rows from normvyd with select * (as in the copy test below), so the two must
    // list the same columns in the same order.
    EXPECT_EQ(columns(db, "prackalv").join(' ').toLower(), columns(db, "normvyd").join(' ').toLower());
    // pracnorm is filled from norma the same way, so their whole column definitions must match,
    // not only the names.
    EXPECT_EQ(db.columnDefinitions("pracnorm"), db.columnDefinitions("norma"));
}

TEST_F(InstallTest, WholeRowsCopyBetweenTablesOfTheSameOrder) {
    db.exec("insert into norma (JKPOV, TYPJID, TEXT, POPIS, MNOZSTVI, MJ, POCET, CNORMY) values "
            "('101001', 'Polévka', 'Mouka hladká', 'Bramborová', 0.015, 'kg', 1, '12'), "
            "('101002', 'Polévka', 'Brambory', 'Bramborová', 0.12, 'kg', 1, '12')");
    // The id column is copied as well; this works only while the two tables share their column
    // order.
    db.exec("insert into pracnorm select * from norma where popis = \"Bramborová\" and typjid = \"Polévka\"");
    EXPECT_EQ(db.scalar("select group_concat(text order by id separator '|') from pracnorm"), "Mouka hladká|Brambory");
    // The expected text "0.0150" shows that mnozstvi keeps four decimal places after the copy.
    EXPECT_EQ(db.scalar("select concat(mnozstvi) from pracnorm where jkpov = '101001'"), "0.0150");

    db.exec("insert into normvyd (jkpov, text, mnozstvi, s6, s10, sc, popis3) values ('101001', 'Mouka', 2.5, 1.25, "
            "0.5, 2.5, 'x')");
    db.exec("insert into prackalv select * from normvyd");
    // 1.25 and 0.5 come back as 1.2500 and 0.5000, so s6 and s10 keep their scale of four in
    // prackalv.
    EXPECT_EQ(db.scalar("select concat(text, '|', s6, '|', s10, '|', popis3) from prackalv"), "Mouka|1.2500|0.5000|x");

    // A copied row with id 0 gets a fresh key (the server runs without NO_AUTO_VALUE_ON_ZERO).
    db.exec("insert into vse (typ, text) values ('P', 'a'), ('P', 'b')");
    // Copies the two new rows so that they can be inserted again under a changed key.
    db.exec("create temporary table kopie select * from vse");
    db.exec("update kopie set id = 0");
    // Both copied rows carry id 0. The count of four distinct ids holds only if each of them was
    // given a fresh auto-increment key instead of a literal 0.
    db.exec("insert into vse select * from kopie");
    EXPECT_EQ(db.scalar("select count(distinct id) from vse"), "4");
}

TEST_F(InstallTest, EveryColumnOfVseButIdAndDatumHasADefault) {
    const auto rs = db.admin().query("select column_name, is_nullable, column_default, data_type from "
                                     "information_schema.columns where table_schema = database() and table_name = "
                                     "'vse'");
    // 25 is the number of columns in the vse order listed in the column-order test. A column added
    // or dropped fails here before the per-column checks.
    ASSERT_EQ(rs.rowCount(), 25);
    for (int i = 0; i < rs.rowCount(); ++i) {
        const QString name = rs.at(i, 0).toString();
        // The names are compared case-sensitively, as vse spells them: lower-case id, upper-case
        // DATUM.
        if (name == "id" || name == "DATUM") continue;
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(rs.at(i, 1).toString(), "NO");
        // A text column whose default is the empty string still reports a non-null column_default,
        // so this passes for texts and numbers alike.
        EXPECT_FALSE(rs.at(i, 2).isNull());
    }
}

TEST_F(InstallTest, RowsCreatedWithOneDefaultColumnHoldEmptyTextsAndZeros) {
    const struct {
        const char* table;
        const char* insert;
    } cases[] = {
        {"vse", "insert into vse (typ) value (default)"},
        {"sklkarta", "insert into sklkarta (nazev) value (default)"},
        {"cenik", "insert into cenik (nazev) value (default)"},
        {"adresar", "insert into adresar (ico) value (default)"},
        {"pracnorm", "INSERT INTO pracnorm (JKPOV) VALUES (\"\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Each insert names one column and gives it its default, so every other column of the new
        // row takes its own default.
        db.exec(c.insert);
        // last_insert_id() picks out the row just inserted by this connection, even if the table
        // already holds rows from earlier cases.
        const auto row = db.admin().query(QString("select * from %1 where id = last_insert_id()").arg(c.table));
        ASSERT_EQ(row.rowCount(), 1);
        for (int i = 0; i < row.columnCount(); ++i) {
            const auto& f = row.fields[i];
            if (f.name == "id") continue;
            SCOPED_TRACE(f.name.toStdString());
            const QVariant v = row.at(0, i);
            // Date and datetime columns are expected to stay null; no default is required of them.
            if (f.kind == db::FieldKind::DateTime || f.kind == db::FieldKind::Date) {
                EXPECT_TRUE(v.isNull());
            } else if (f.kind == db::FieldKind::Text) {
                // The streamed flag tells an empty string apart from a null that converted to "".
                EXPECT_EQ(v.toString(), "") << "null: " << v.isNull();
                EXPECT_FALSE(v.isNull());
            } else {
                EXPECT_FALSE(v.isNull());
                // A non-null numeric default must convert to zero, whether it is an integer or a
                // decimal.
                EXPECT_EQ(v.toDouble(), 0.0);
            }
        }
    }
}

// Each entry gives the least length a column must hold. A longer column passes; a shorter one
// fails.
TEST_F(InstallTest, TextColumnsHoldWhatTheWindowsAccept) {
    const struct {
        const char* table;
        const char* column;
        int atLeast;
    } cases[] = {
        {"vse", "CISLO", 8},       {"vse", "TYP", 1},         {"vse", "ICO", 8},         {"vse", "DODAVATEL", 30},
        {"vse", "ORGJD", 50},      {"vse", "CISLDOKL", 10},   {"vse", "PROVOZOVNA", 30}, {"vse", "CISLPOLOZ", 10},
        {"vse", "JKPOV", 13},      {"vse", "TEXT", 50},       {"vse", "PREVZAL", 20},    {"vse", "ROZUCTOVAL", 20},
        {"vse", "POPIS", 600},     {"vse", "MJ", 10},         {"vse", "NORMA", 1},       {"vse", "POPIS2", 254},
        {"vse", "POPIS3", 254},    {"vse", "oznac", 1},       {"sklkarta", "cislokarty", 8},
        {"sklkarta", "druh", 3},   {"cenik", "jkpov", 6},     {"adresar", "NAZEVPODNI", 50},
        {"adresar", "SIDLO", 50},  {"adresar", "ulicecislo", 50}, {"adresar", "ICO", 10},
        {"adresar", "PSC", 6},     {"adresar", "MISTO", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1.%2").arg(c.table, c.column).toStdString());
        const QString len = db.scalar(QString("select character_maximum_length from information_schema.columns "
                                              "where table_schema = database() and table_name = '%1' and "
                                              "column_name = '%2'")
                                          .arg(c.table, c.column));
        // An empty result means the column is missing or has no character length. It stops the
        // case before toInt() turns the empty text into 0.
        ASSERT_FALSE(len.isEmpty());
        EXPECT_GE(len.toInt(), c.atLeast);
    }
}

TEST_F(InstallTest, NumericColumnsOfTheUpgradesHaveTheirTypes) {
    const struct {
        const char* table;
        const char* columns;
        const char* type;
        const char* def;
    } cases[] = {
        {"normvyd", "s6 s7", "decimal(20,4)", "0.0000"},
        {"normvyd", "s8 s9 s10", "decimal(8,4)", "0.0000"},
        {"prackalv", "s6 s7 s8 s9 s10", "decimal(8,4)", "0.0000"},
        {"cenik", "KOS_SKUP2 KOS_SKUP3 KOS_SKUP4", "int(2)", "0"},
        {"cenik", "KOS_KOEF2 KOS_KOEF3 KOS_KOEF4", "decimal(6,3)", "0.000"},
    };
    for (const auto& c : cases)
        for (const QString& col : split(c.columns)) {
            SCOPED_TRACE(QString("%1.%2").arg(c.table, col).toStdString());
            const auto rs = db.admin().query(QString("select column_type, is_nullable, column_default from "
                                                     "information_schema.columns where table_schema = database() "
                                                     "and table_name = '%1' and column_name = '%2'")
                                                 .arg(c.table, col));
            ASSERT_EQ(rs.rowCount(), 1);
            // The type is compared as text, so "int(2)" must include the display width and the
            // decimals must match precision and scale exactly.
            EXPECT_EQ(rs.at(0, 0).toString(), c.type);
            EXPECT_EQ(rs.at(0, 1).toString(), "NO");
            // The default is compared as text too: a decimal(8,4) zero reads "0.0000", an int zero
            // reads "0".
            EXPECT_EQ(rs.at(0, 2).toString(), c.def);
        }
}

TEST_F(InstallTest, AllergensZeroToFourteenWithoutGaps) {
    const auto rs = db.admin().query("select alergen, popis from alergeny order by alergen");
    // With fifteen rows sorted by alergen, each value equal to its position (0 to 14) rules out
    // both gaps and duplicates.
    ASSERT_EQ(rs.rowCount(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(rs.at(i, 0).toInt(), i);
        EXPECT_FALSE(rs.at(i, 1).toString().trimmed().isEmpty()) << i;
    }
    EXPECT_TRUE(rs.text(1, "popis").contains("lepek"));
    EXPECT_TRUE(rs.text(7, "popis").startsWith("mléko"));
    EXPECT_TRUE(rs.text(14, "popis").startsWith("měkkýši"));
    EXPECT_EQ(db.scalar("select count(*) from ident"), "1");
    // The brackets make an empty oznac visible as "[]", and ifnull prints a null obedar_databaze
    // as the word null.
    EXPECT_EQ(db.scalar("select concat('[', oznac, ']', ifnull(obedar_databaze, 'null')) from ident"), "[]null");
}

// An older database gets the indexes from the data maintenance's index check; one that has them
// keeps them as they are.
TEST(SchemaIndexes, TheIndexCheckCreatesWhatIsMissing) {
    const struct {
        const char* what;
        QStringList dropped;
        QStringList created;
    } cases[] = {
        {"new installation", {}, {}},
        {"never maintained", {"jkpovs on sklkarta", "cislokarty on sklkarta", "jkpovc on cenik", "cislpoloz on vse",
                              "typcislodatum on vse"},
         {"jkpovs", "cislokarty", "jkpovc", "cislpoloz", "typcislodatum"}},
        {"maintained before the numbering index", {"typcislodatum on vse"}, {"typcislodatum"}},
        {"one of the card indexes dropped", {"jkpovs on sklkarta"}, {"jkpovs"}},
        {"older than the report and menu indexes",
         {"stavkarty on vse", "typdatumzbozi on vse", "datumcislo on vse", "dodavateldatum on vse", "datumoznac on jidelnicek",
          "typjidpopis on norma"},
         {"stavkarty", "typdatumzbozi", "datumcislo", "dodavateldatum", "datumoznac", "typjidpopis"}},
        {"older than the document print's indexes", {"datumcislo on vse", "dodavateldatum on vse"},
         {"datumcislo", "dodavateldatum"}},
        {"the menu's index dropped", {"datumoznac on jidelnicek"}, {"datumoznac"}},
        {"older than the norm list's index", {"typjidpopis on norma"}, {"typjidpopis"}},
        {"older than the price list's name order", {"nazevcz on cenik"}, {"nazevcz"}},
        {"only the movement index dropped", {"cislpoloz on vse"}, {"cislpoloz"}},
        {"card and price-list indexes dropped", {"cislokarty on sklkarta", "jkpovc on cenik"}, {"cislokarty", "jkpovc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new database, so indexes dropped in one case do not carry over into the
        // next.
        TestDatabase db;
        for (const QString& index : c.dropped) db.exec("drop index " + index);
        // The result lists the names created, in the order the check creates them. A new
        // installation expects an empty list.
        EXPECT_EQ(schema::ensureIndexes(db.admin()), c.created);
        // group_concat ordered by seq_in_index lists each key's columns in key order. Grouping by
        // table and index keeps same-named indexes on different tables apart.
        const auto keys = db.admin().query("select index_name, group_concat(column_name order by seq_in_index) as cols "
                                           "from information_schema.statistics where table_schema = database() "
                                           "and index_name in ('jkpovs', 'cislokarty', 'jkpovc', 'cislpoloz', "
                                           "'typcislodatum', 'stavkarty', 'typdatum', 'typdatumzbozi', 'datumoznac', 'datumcislo', "
                                           "'dodavateldatum', 'nazevcz', 'typjidpopis') "
                                           "group by table_name, index_name order by index_name");
        QStringList found;
        for (int i = 0; i < keys.rowCount(); ++i) found << keys.text(i, "index_name") + "(" + keys.text(i, "cols") + ")";
        // Whatever was dropped, each case must end with the same twelve indexes, sorted by name
        // and with their full column lists.
        EXPECT_EQ(found, QStringList({"cislokarty(cislokarty)", "cislpoloz(CISLPOLOZ)", "datumcislo(DATUM,CISLO)",
                                      "datumoznac(datum,oznac)", "dodavateldatum(DODAVATEL,DATUM,CISLO)",
                                      "jkpovc(jkpov)", "jkpovs(jkpov)", "nazevcz(nazev_cz)",
                                      "stavkarty(CISLPOLOZ,DATUM,TYP,MNOZSTVI,CELKEM,NAKUPCENA,JKPOV)",
                                      "typcislodatum(TYP,CISLO,DATUM)", "typdatumzbozi(TYP,DATUM,JKPOV,oznac)",
                                      "typjidpopis(TYPJID,POPIS)"}));
        // A second run on the repaired database must find everything in place and create nothing.
        EXPECT_TRUE(schema::ensureIndexes(db.admin()).isEmpty()) << "a second check changes nothing";
    }
}

TEST(SchemaScript, SplitsAtSemicolonsOutsideQuotesAndComments) {
    // The script mixes semicolons inside a comment, inside single and double quotes, inside
    // backticks and after a backslash-escaped quote. It also holds a statement made only of blanks
    // and a last statement with no semicolon.
    const QString script = "-- a comment; with a semicolon\n"
                           "insert into t values ('a;b', \"c;d\", 'it''s');\n"
                           "create table `x;y` (id int); -- trailing; comment\n"
                           "select 'back\\'slash;';\n"
                           "  ;  \n"
                           "select 1";
    const QStringList s = schema::statements(script);
    // Four statements come out. The comments and the blank statement are dropped, each statement
    // loses its closing semicolon and surrounding blanks, and the last one counts without a
    // semicolon.
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0], "insert into t values ('a;b', \"c;d\", 'it''s')");
    EXPECT_EQ(s[1], "create table `x;y` (id int)");
    EXPECT_EQ(s[2], "select 'back\\'slash;'");
    EXPECT_EQ(s[3], "select 1");
}

TEST(SchemaScript, InstallationRunsIntoAnEmptyDatabase) {
    // The false argument yields a database with no tables, as the count on the next line confirms.
    TestDatabase empty(false);
    EXPECT_EQ(empty.scalar("select count(*) from information_schema.tables where table_schema = database()"), "0");
    schema::run(empty.admin(), QString::fromUtf8(schema::installSql()));
    // After the run, the table count must equal the number of base tables, so the script makes
    // each base table and nothing more.
    EXPECT_EQ(empty.scalar("select count(*) from information_schema.tables where table_schema = database()"),
              QString::number(schema::baseTables().size()));
}

} // namespace

// A table of the old compact row format holds at most 767 bytes of a column in a key: too few for
// the norm list's index once the table is in four-byte characters. The check goes on without it (the norm list reads the same rows, only slower)
// and makes the rest.
TEST(SchemaIndexes, AnIndexTheOldRowFormatCannotHoldIsLeftOut) {
    // In the compact row format, a key column holds at most 767 bytes. At four bytes per
    // character, that is 191 characters, so any longer column cannot be keyed whole.
    TestDatabase db;
    db.exec("drop index typjidpopis on norma");
    db.exec("drop index datumoznac on jidelnicek");
    // The norm list's index is dropped before the conversion, so the check has to try to create it
    // on the compact table.
    db.exec("alter table norma convert to character set utf8mb4 collate utf8mb4_unicode_ci, row_format = compact");
    // Only the menu's index is reported. The norm list's index is left out instead of failing the
    // check, and the other index is still made.
    EXPECT_EQ(schema::ensureIndexes(db.admin()), QStringList{"datumoznac"});
    EXPECT_EQ(db.scalar("select count(*) from information_schema.statistics where table_schema = database() "
                        "and index_name = 'typjidpopis'"),
              "0");
    // The second run does not report the norm list's index again, although it is still missing.
    EXPECT_TRUE(schema::ensureIndexes(db.admin()).isEmpty()) << "a second check makes nothing";
}
