#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace app {
class Session;
}
namespace reporting {
class Document;
}

namespace norms {

// What one recalculation of an accumulation costs at the cards its goods would be issued from.
struct RecalculationCost {
    int ident = 0;
    QDate datum;
    QString popis;
    int skupina = 0;
    QString designation; // the group's name in the canteen's settings
    int pocet = 0;
    core::Money cost;     // the sum of its shares of the lines' values
    bool partial = false; // some of its goods are not in store and carry no price
    core::Money perPortion() const { return cost.dividedBy(pocet); }
};

// The accumulation split over the current cards (nothing written): each article's group line is
// valued at the cards it would take and that value shared among the group's recalculations of
// the day in proportion to their quantity of the article. Ordered by group, day, recalculation.
// The recalculations are the given ones (the accumulation has just been made from them), else those
// its description names.
std::vector<RecalculationCost> costPerPortion(app::Session& s, int identv, const QList<int>& idents = {});

// "CENA PORCE PODLE SKUPIN - {identv}".
class Tcenaporce {
public:
    static std::shared_ptr<reporting::Document> run(const std::vector<RecalculationCost>& rows, int identv,
                                                    const QString& canteen);
};

} // namespace norms
