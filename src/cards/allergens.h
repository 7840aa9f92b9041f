#pragma once

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace cards {

// Allergen strings: the distinct non-zero allergen numbers of a meal or a document, ascending,
// joined by "," without blanks; "" means none.
QString allergenString(const QList<int>& numbers);
// The numbers of an allergen string: split at ",", items trimmed, empty and unreadable items
// skipped.
QList<int> allergenNumbers(const QString& allergenString);

// The merge rule: the temporary table _alerg (jkpov and alergen … alergen8, one row per article
// or ingredient line) gets the price list's allergens, and its numbers joined with those of the
// existing string make the result.
QString spojalergeny(db::Connection& c, const QString& existing);

// The allergen string of the articles in a table with a jkpov column (a document buffer):
// _alerg built from it, then the merge rule with an empty existing string. The drops of _alerg
// end an open transaction, so this runs outside one.
QString documentAllergens(db::Connection& c, const QString& table);

} // namespace cards
