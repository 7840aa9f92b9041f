/*
 * Builds SQL literals as text. escape backslash-escapes quotes, backslashes and control
 * characters, q wraps the result in double quotes, and num writes finite numbers with a decimal
 * point and no trailing zeros.
 */
#include "db/sqltext.h"

#include "db/error.h"

#include <cmath>

namespace sql {

QString escape(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0: out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case 0x1a: out += "\\Z"; break;
        default: out += c;
        }
    }
    return out;
}

QString q(const QString& text) { return '"' + escape(text) + '"'; }

QString likeExactly(const QString& text) {
    QString pattern;
    pattern.reserve(text.size() + 4);
    for (const QChar c : text) {
        // Escaped before q, whose escape doubles the backslash: "a_b" becomes the literal "a\\_b",
        // which the server reads as the pattern a\_b.
        if (c == '\\' || c == '_' || c == '%') pattern += '\\';
        pattern += c;
    }
    return q(pattern);
}

QString num(double value, int maxPlaces) {
    // A division by zero upstream must never reach a statement as "nan" or "inf".
    if (!std::isfinite(value))
        throw db::Error(0, QString("Hodnota %1 není číslo, nelze ji zapsat do databáze.")
                               .arg(std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF"));
    QString s = QString::number(value, 'f', maxPlaces);
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and trims to "-0".
    if (s == "-0") s = "0";
    return s;
}

QString num(long long value) { return QString::number(value); }

QString date(const QDate& d) { return '"' + d.toString("yyyy-MM-dd") + '"'; }

// Midnight of the day, so a following day's value serves as an exclusive upper bound.
QString datetime(const QDate& d) { return '"' + d.toString("yyyy-MM-dd") + " 00:00:00\""; }

QString datetime(const QDateTime& dt) { return '"' + dt.toString("yyyy-MM-dd hh:mm:ss") + '"'; }

} // namespace sql
