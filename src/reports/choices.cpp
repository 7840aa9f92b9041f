/*
 * Turns the print dialog's raw inputs into SQL condition fragments and reads the lists the dialog
 * offers. The mask fields pass through maskFieldValue as they are typed, then through testjkpov
 * into one like-pattern. typeFilter and supplierCondition build the type and supplier conditions.
 * articleList and supplierList read name/key pairs as two parallel lists in the server's row
 * order.
 */
#include "reports/choices.h"

#include "core/czechtext.h"
#include "db/connection.h"
#include "db/sqltext.h"

namespace reports {

QString maskFieldValue(const QString& typed) {
    // Empty input and any non-digit give "*": "7" and "123" stay as typed, while "1a" and ""
    // become "*".
    if (typed == "*") return typed;
    bool digits = !typed.isEmpty();
    for (QChar c : typed) digits = digits && c >= '0' && c <= '9';
    return digits ? typed : QString("*");
}

QString testjkpov(const QStringList& fields) {
    QString pattern;
    for (const QString& f : fields) pattern += f == "*" ? QString("_") : f;
    // Only six wildcard fields mean no filter. The fields "1","2","*","*","*","*" give the pattern
    // "12____".
    if (pattern == "______") return {};
    return " (jkpov like " + sql::q(pattern) + ") ";
}

TypeFilter typeFilter(const QStringList& tickedLetters) {
    if (tickedLetters.isEmpty()) return {};
    QString cond, readable;
    for (const QString& t : tickedLetters) {
        cond += "or typ = " + sql::q(t);
        readable += ", " + t;
    }
    cond = "(" + cond + ")";
    // Every term starts with "or ", so only the first one's prefix is stripped. The later terms
    // join the one before without a space.
    if (cond.startsWith("(or ")) cond = "(" + cond.mid(4);
    readable = "(" + readable + ")";
    readable.replace("(,", "(");
    return {cond, readable};
}

QString supplierCondition(const QString& text, int selected, const QStringList& names, const QStringList& icos) {
    if (text.isEmpty()) return {};
    QString ico;
    // The selection counts only while the text still equals the chosen name. Out of range,
    // names.value yields an empty string, which never equals the non-empty text.
    if (selected >= 0 && selected < icos.size() && names.value(selected) == text) ico = icos[selected];
    else {
        // Typed rather than chosen: a supplier's name gives its IČO, anything else is an IČO.
        const int i = int(names.indexOf(text));
        // Of two suppliers with one name, indexOf picks the first one listed.
        ico = i >= 0 && i < icos.size() ? icos[i] : text.trimmed();
    }
    return "and ico = " + sql::q(ico);
}

namespace {
NamedList namedList(db::Connection& c, const QString& statement, const QString& name, const QString& key) {
    const auto rs = c.query(statement);
    NamedList out;
    for (int i = 0; i < rs.rowCount(); ++i) {
        out.names << rs.text(i, name);
        out.keys << rs.text(i, key);
    }
    return out;
}
} // namespace

NamedList articleList(db::Connection& c) {
    return namedList(c, QString("select jkpov , nazev from cenik order by nazev collate ") + core::kCzechCollation,
                     "nazev", "jkpov");
}

NamedList supplierList(db::Connection& c) {
    // Grouping by name and IČO lists a supplier once per distinct IČO. Movements without an IČO
    // are left out.
    return namedList(c,
                     "select ico , dodavatel from vse where ico <> \"\" group by dodavatel, ico order by dodavatel collate " +
                         QString(core::kCzechCollation),
                     "dodavatel", "ico");
}

QDate firstMovementDay(db::Connection& c) {
    const auto rs = c.query("select min(datum) as dt from vse");
    return rs.isEmpty() ? QDate() : rs.value(0, "dt").toDate();
}

} // namespace reports
