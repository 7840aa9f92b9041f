#pragma once

#include "core/allergenstring.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace cards {

// The allergen string rules live with the other text rules.
using core::allergenNumbers;
using core::allergenString;

// The merge rule: the temporary table _alerg (jkpov and alergen … alergen8, one row per article
// or ingredient line) gets the price list's allergens, and its numbers joined with those of the
// existing string make the result.
QString spojalergeny(db::Connection& c, const QString& existing);

// The allergen string of the articles in a table with a jkpov column (a document buffer):
// _alerg built from it, then the merge rule with an empty existing string. The drops of _alerg
// end an open transaction, so this runs outside one.
QString documentAllergens(db::Connection& c, const QString& table);

} // namespace cards
