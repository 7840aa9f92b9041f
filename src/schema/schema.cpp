#include "schema/schema.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "db/connection.h"
#include "db/sqltext.h"
#include "db/worktable.h"

#include <QSet>

namespace schema {

QStringList ensureIndexes(db::Connection& c) {
    QStringList created;
    // Each index on its own: a database may lack any of them (one dropped by hand, a check that
    // ended half way), and the balance statement names cislpoloz.
    const struct {
        const char *name, *table, *columns;
    } indexes[] = {{"jkpovs", "sklkarta", "jkpov"},
                   {"cislokarty", "sklkarta", "cislokarty"},
                   {"jkpovc", "cenik", "jkpov"},
                   {"cislpoloz", "vse", "cislpoloz"},
                   // Databases indexed before the numbering read its number backwards lack this one.
                   {"typcislodatum", "vse", "TYP, CISLO, DATUM"}};
    for (const auto& i : indexes) {
        if (!c.query(QString("SHOW KEYS FROM %1 WHERE Key_name=\"%2\"").arg(i.table, i.name)).isEmpty()) continue;
        c.exec(QString("CREATE INDEX %1 ON %2 (%3);").arg(i.name, i.table, i.columns));
        created << i.name;
    }
    return created + ensureWorkIndexes(c);
}

namespace {
// What the stock reports, the menu and the price list read through. The movements' sums per card
// come from the first index alone (jkpov at its end covers the article mask and the article
// totals). An index over a column of its own adds the column with it; one that takes over from an
// older index drops that one when it is made.
const struct {
    const char *name, *table, *columns, *column = nullptr, *replaces = nullptr;
} kWorkIndexes[] = {
    {"stavkarty", "vse", "CISLPOLOZ, DATUM, TYP, MNOZSTVI, CELKEM, NAKUPCENA, JKPOV"},
    {"typdatumzbozi", "vse", "TYP, DATUM, JKPOV, oznac", nullptr, "typdatum"},
    {"datumcislo", "vse", "DATUM, CISLO"},
    {"dodavateldatum", "vse", "DODAVATEL, DATUM, CISLO"},
    {"datumoznac", "jidelnicek", "datum, oznac"},
    {"typjidpopis", "norma", "TYPJID, POPIS"},
    {"nazevcz", "cenik", "nazev_cz",
     "nazev_cz varchar(50) CHARACTER SET utf8 COLLATE utf8_czech_ci AS (nazev) VIRTUAL INVISIBLE"},
};
} // namespace

QStringList ensureWorkIndexes(db::Connection& c) {
    constexpr unsigned kKeyTooLong = 1071, kColumnTooLong = 1709;
    QStringList names;
    for (const auto& i : kWorkIndexes) names << sql::q(i.name);
    // By table as well: a table made "like vse" has the same index names.
    const auto rs = c.query("select distinct lower(concat(table_name, '.', index_name)) from information_schema.statistics "
                            "where table_schema = database() and table_name in ('vse', 'jidelnicek', 'cenik', 'norma') and index_name in (" +
                            names.join(", ") + ")");
    QSet<QString> present;
    for (int r = 0; r < rs.rowCount(); ++r) present.insert(rs.textAt(r, 0));
    QStringList created;
    for (const auto& i : kWorkIndexes) {
        if (present.contains(QString(i.table) + "." + i.name)) continue;
        try {
            if (i.column)
                c.exec(QString("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2, ADD INDEX %3 (%4)").arg(i.table, i.column, i.name, i.columns));
            else
                c.exec(QString("CREATE INDEX %1 ON %2 (%3);").arg(i.name, i.table, i.columns));
        } catch (const db::Error& e) {
            // A table of the old compact row format holds at most 767 bytes of a column in a key: it
            // goes on without this index, as before it (the statements read the same rows, slower).
            if (e.number() != kKeyTooLong && e.number() != kColumnTooLong) throw;
            continue;
        }
        if (i.replaces)
            // The narrower index it takes over from is of no use beside it.
            c.exec(QString("DROP INDEX IF EXISTS %1 ON %2").arg(i.replaces, i.table));
        created << i.name;
    }
    return created;
}

QStringList legacyWorkTables() {
    return {"_vse_celkem", "_vse_karta", "seltisk", "_alrg", "_alerg", "vybernor", "_normvydz", "_normvyd", "klon_", "_nkarta", "_zalk"};
}

QStringList dropLegacyWorkTables(db::Connection& c) {
    QStringList names;
    for (const QString& t : legacyWorkTables()) names << sql::q(t);
    // Only the base tables: the session's own temporary tables of these names are not listed here.
    const auto rs = c.query("select table_name from information_schema.tables where table_schema = database() "
                            "and table_type = 'BASE TABLE' and table_name in (" + names.join(", ") + ")");
    QStringList dropped;
    for (int r = 0; r < rs.rowCount(); ++r) dropped << rs.textAt(r, 0);
    if (!dropped.isEmpty()) c.exec("drop table if exists " + dropped.join(", "));
    return dropped;
}

QStringList statements(const QString& script) {
    QStringList out;
    QString cur;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (quote.isNull() && c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n') ++i;
            cur += '\n';
            continue;
        }
        if (!quote.isNull()) {
            cur += c;
            if (c == '\\' && i + 1 < script.size()) cur += script[++i];
            else if (c == quote) quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') quote = c;
        if (c == ';') {
            if (!cur.trimmed().isEmpty()) out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty()) out << cur.trimmed();
    return out;
}

void run(db::Connection& c, const QString& script) {
    for (const QString& s : statements(script)) c.exec(s);
}

QStringList workstationBuffers() {
    return {"pracnorm", "pracn"};
}

namespace {
// What follows "CREATE TABLE name" in the installation's definition of the table.
QString definitionBody(const QStringList& script, const QString& table) {
    const QRegularExpression head("^CREATE\\s+TABLE\\s+" + QRegularExpression::escape(table) + "\\b",
                                  QRegularExpression::CaseInsensitiveOption);
    const auto st = std::find_if(script.begin(), script.end(), [&](const QString& s) { return head.match(s).hasMatch(); });
    if (st == script.end()) throw std::logic_error("no definition of " + table.toStdString());
    return st->mid(head.match(*st).capturedLength());
}
} // namespace

void createWorkstationBuffers(db::Connection& c) {
    const QStringList script = statements(QString::fromUtf8(installSql()));
    for (const QString& table : workstationBuffers()) {
        const QString body = definitionBody(script, table);
        db::dropWorkTable(c, table);
        c.exec("CREATE TEMPORARY TABLE " + table + body);
    }
}

void ensureTemplateTables(db::Connection& c, const QString& workstationTemplate) {
    if (!c.succeeds("select id from " + workstationTemplate + " limit 0"))
        c.exec("create table if not exists " + workstationTemplate + " like norma");
    if (!c.succeeds("select puvod from _vzorzmen limit 0")) {
        c.exec("create table if not exists _vzorzmen like norma");
        // Two workstations starting at once on a new database both get here.
        c.exec("alter table _vzorzmen add column if not exists puvod varchar(10)");
    }
}

QStringList baseTables() {
    return {"vse",   "sklkarta", "cenik",    "alergeny",   "adresar", "norma", "pracnorm", "pracn",
            "prackal", "normvyd", "prackalv", "jidelnicek", "ident",   "prac", "cisla", "zamky"};
}

void ensureNumberingTables(db::Connection& c) {
    const QStringList script = statements(QString::fromUtf8(installSql()));
    if (!c.succeeds("select zmen from cisla limit 0")) {
        c.exec("CREATE TABLE IF NOT EXISTS cisla" + definitionBody(script, "cisla"));
        // The last numbers of today's data, so that the rows say what was taken last.
        c.exec("insert ignore into cisla (druh, klic, posledni) select \"doklad\", concat(TYP, year(DATUM)), "
               "max(cast(CISLO as unsigned)) from vse where TYP in (\"P\", \"V\") and DATUM is not null "
               "group by TYP, year(DATUM)");
        c.exec("insert ignore into cisla (druh, klic, posledni) select \"karta\", left(cislokarty, 6), "
               "max(cast(right(cislokarty, 2) as unsigned)) from sklkarta where length(cislokarty) = 8 "
               "group by left(cislokarty, 6)");
        c.exec("insert ignore into cisla (druh, klic, posledni) select \"zbozi\", left(jkpov, 3), "
               "max(cast(jkpov as unsigned)) from cenik where length(jkpov) = 6 group by left(jkpov, 3)");
        c.exec("insert ignore into cisla (druh, klic, posledni) select \"ident\", \"\", ifnull(max(ident), 0) "
               "from prackal");
        c.exec("insert ignore into cisla (druh, klic, posledni) select \"identv\", \"\", ifnull(max(identv), 0) "
               "from prackalv");
    }
    if (!c.succeeds("select proces from zamky limit 0"))
        c.exec("CREATE TABLE IF NOT EXISTS zamky" + definitionBody(script, "zamky"));
}

} // namespace schema
