#include "schema/schema.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "db/connection.h"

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
    return created;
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

void createWorkstationBuffers(db::Connection& c) {
    const QStringList script = statements(QString::fromUtf8(installSql()));
    for (const QString& table : workstationBuffers()) {
        const QRegularExpression head("^CREATE\\s+TABLE\\s+" + QRegularExpression::escape(table) + "\\b",
                                      QRegularExpression::CaseInsensitiveOption);
        const auto st = std::find_if(script.begin(), script.end(), [&](const QString& s) { return head.match(s).hasMatch(); });
        if (st == script.end()) throw std::logic_error("no definition of " + table.toStdString());
        c.exec("drop temporary table if exists " + table);
        c.exec("CREATE TEMPORARY TABLE " + table + st->mid(head.match(*st).capturedLength()));
    }
}

QStringList baseTables() {
    return {"vse",   "sklkarta", "cenik",    "alergeny",   "adresar", "norma", "pracnorm", "pracn",
            "prackal", "normvyd", "prackalv", "jidelnicek", "ident",   "prac"};
}

} // namespace schema
