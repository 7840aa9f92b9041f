/*
 * Converts lists of allergen numbers to and from text: a sorted comma string without repeats and
 * back, and a printed per-article list that keeps column order.
 */
#include "core/allergenstring.h"

#include <QStringList>
#include <algorithm>

namespace core {

// Zeros and repeats are dropped before sorting, so 7, 0, 3, 7 gives "3,7".
QString allergenString(const QList<int>& numbers) {
    QList<int> n;
    for (int v : numbers)
        if (v != 0 && !n.contains(v)) n << v;
    std::sort(n.begin(), n.end());
    QStringList out;
    for (int v : n) out << QString::number(v);
    return out.join(',');
}

QList<int> allergenNumbers(const QString& text) {
    QList<int> out;
    for (const QString& item : text.split(',')) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (ok) out << n;
    }
    return out;
}

QString articleAllergenList(const QList<int>& columns) {
    QStringList out;
    for (int v : columns)
        if (v != 0) out << QString::number(v);
    return out.join(", ");
}

} // namespace core
