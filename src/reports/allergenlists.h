#pragma once

#include <QDate>
#include <memory>

namespace app {
class Session;
}
namespace reporting {
class Document;
}

namespace reports {

// The printed lists of the allergens, measured in the units of their layout: 15 units are one line.
inline constexpr double kAllergenUnit = 0.3;   // mm

// "Opis seznamu alergenů" (Ttiskalergenu): every allergen but row 0 with its description.
std::shared_ptr<reporting::Document> buildTtiskalergenu(app::Session& s, const QDate& today);

// "Opis alergenů u položek" (Ttiskalergenukp): every article carrying an allergen, its allergen
// list and one description line per allergen column. The work table _alrg lives during the build.
std::shared_ptr<reporting::Document> buildTtiskalergenukp(app::Session& s, const QDate& today);

} // namespace reports
