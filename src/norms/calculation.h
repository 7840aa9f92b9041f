#pragma once

#include "norms/mealorders.h"
#include "app/dinergroups.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace app {
class Session;
}
namespace db {
class Dataset;
}
namespace reporting {
class Document;
}

namespace norms {

// "Uložit" with a description that is no norm of the list (typed over the chosen one).
inline const QString kNoDescriptionText = QStringLiteral("Nelze uložit - vyberte popis jídla ze seznamu!");

// What "Kalkulace normy" does to data: one norm from norma into the workstation's calculation
// buffer pracn, multiplied by a number of portions for a day and a diner group, stored into
// prackal as one calculation. Widget-free; the window shows the fields and the buffer.
class NormCalculation {
public:
    explicit NormCalculation(app::Session& s);

    // The fields of the window.
    QString typjid;
    QString popis;            // the description chosen from the list ("" until then)
    QString portions = "0";   // "Počet jídel:" as typed
    QDate datum;
    int group = 0;            // position of the chosen designation, 0 with an empty group list
    MealList meals;           // "Typ:"; one entry "oběd" without meal-ordering data
    int meal = -1;            // index into meals.meals, -1 for none
    bool autoRecalc = false;  // suiCheckBox1
    // Where the meal-ordering data come from: the session's source unless a test sets another.
    std::function<std::unique_ptr<MealOrders>()> ordersSource;

    const app::DinerGroups& groups() const { return groups_; }
    // The designations offered in "Skupina:" with the group each stands for.
    QStringList groupNames() const;
    QList<int> groupPositions() const;

    db::Dataset& buffer();
    QStringList descriptions(const QString& type) const;

    // Opening: the groups, today, the buffer emptied, the meal list. Unreadable meal-ordering data
    // leave "oběd" alone and return the reason ("" when the data can be counted; unset source:
    // counting is not offered either, see canCount()).
    void open(const QDate& today);
    bool canCount() const { return canCount_; }
    const QString& countBlockedReason() const { return blockedReason_; }

    // Choosing a description: the norm's lines into the buffer; with automatic recalculation and
    // portions, recalculated.
    void chooseDescription(const QString& description);
    // Portions typed but no description chosen from the list: the cursor belongs in the description.
    bool needsDescription() const { return !portions.trimmed().isEmpty() && popis.isEmpty(); }
    // "Přepočítat": false when there was nothing to do (no portions, no description chosen).
    bool recalculate();
    // "Porce obědar": the count of the chosen meal for the date and the group's pupil code; the
    // portions replaced silently over "0", after the question otherwise. False when reading
    // failed (the user has been told) or the user kept the old count.
    bool countPortions();
    // "Tisk": recalculated, the lines filled for the report.
    void prepareReport();
    // The report of the buffer's lines ("KALKULACE PRO VÝDEJ PODLE NORMY").
    std::shared_ptr<reporting::Document> report();
    // "Uložit": the calculation into prackal under the next ident. Returns the ident, 0 when
    // refused; a zero total names its buffer row in zeroTotalRow, a missing description sets
    // descriptionMissing.
    int store();
    // Lines recalculated (a non-zero total) and not stored yet.
    bool recalculatedUnstored() const;
    int zeroTotalRow = -1;
    bool descriptionMissing = false;

private:
    void reload();
    // Every buffer line's header fields, as printing, storing and the reset after storing set them.
    void fillLines(const QString& description, int pocet, int skupina, int indexskup, int ident, const QString& oznac);
    QString storedDescription() const;
    std::optional<int> portionCount() const;

    app::Session& s_;
    app::DinerGroups groups_;
    bool canCount_ = false;
    QString blockedReason_;
};

} // namespace norms
