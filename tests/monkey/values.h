#pragma once

#include <QString>
#include <QVector>

namespace monkey {

// What a user may type, paste or scan into any field or cell.
struct HostileValue {
    const char* name; // how the summary and the failures name it
    QString text;
};

inline const QVector<HostileValue>& hostileValues() {
    static const QVector<HostileValue> values = {
        {"letters", QStringLiteral("abc")},
        {"minus one", QStringLiteral("-1")},
        {"zero", QStringLiteral("0")},
        {"tiny", QStringLiteral("0,00001")},
        {"fourteen nines", QStringLiteral("99999999999999")},
        {"1e300", QStringLiteral("1e300")},
        // A scanner types the code into whatever cell has the focus.
        {"EAN-13", QStringLiteral("8594001021500")},
        {"10000 characters", QString(10000, QChar('W'))},
        {"emoji", QString::fromUtf8("\xF0\x9F\x8D\x95")},
        {"quote", QStringLiteral("'")},
        {"empty", QString()},
    };
    return values;
}

} // namespace monkey
