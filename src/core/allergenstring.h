#pragma once

#include <QList>
#include <QString>

namespace core {

// Allergen strings: the distinct non-zero allergen numbers of a meal or a document, ascending,
// joined by "," without blanks; "" means none.
QString allergenString(const QList<int>& numbers);
// The numbers of an allergen string: split at ",", items trimmed, empty and unreadable items
// skipped.
QList<int> allergenNumbers(const QString& allergenString);
// The printed list of one article's allergen columns: the non-zero numbers in column order,
// joined by ", ", repeats kept ("7, 3" for 7, 0, 3).
QString articleAllergenList(const QList<int>& columns);

} // namespace core
