/*
 * Works one norm through the workstation's pracn buffer, which is the session's dataset over that
 * table. open clears pracn and reads the groups and meals, and chooseDescription copies the norm's
 * lines from norma. recalculate multiplies the line quantities by the portion count on the server.
 * report prints the buffer, and store copies it into prackal under a new ident. Each step writes
 * pracn with SQL and then reloads the dataset to show the result.
 */
#include "norms/calculation.h"

#include "app/session.h"
#include "db/counterrow.h"
#include "db/sqltext.h"
#include "norms/normeditor.h"
#include "norms/mealtypes.h"
#include "norms/tisknom.h"
#include "reporting/datasource.h"

namespace norms {

namespace {
const QString kCaption = QStringLiteral("Talírka");
} // namespace

// ordersSource opens the meal-ordering data again on each call, so open and countPortions each
// work with a fresh source; an empty result turns counting off.
NormCalculation::NormCalculation(app::Session& s) : ordersSource([&s] { return openMealOrders(s); }), s_(s) {}

db::Dataset& NormCalculation::buffer() {
    return s_.dm.pracn;
}

QStringList NormCalculation::descriptions(const QString& type) const {
    return normDescriptions(s_.conn(), type);
}

void NormCalculation::reload() {
    auto& b = buffer();
    if (b.isOpen())
        b.refresh();
    else
        b.open();
}

QStringList NormCalculation::groupNames() const {
    QStringList out;
    // Positions run from 1 and empty names are skipped, so groupNames and groupPositions stay
    // parallel: the i-th name stands for the i-th position.
    for (int g = 1; g <= groups_.count(); ++g)
        if (!groups_.name(g).isEmpty()) out << groups_.name(g);
    return out;
}

QList<int> NormCalculation::groupPositions() const {
    QList<int> out;
    for (int g = 1; g <= groups_.count(); ++g)
        if (!groups_.name(g).isEmpty()) out << g;
    return out;
}

void NormCalculation::open(const QDate& today) {
    groups_ = app::DinerGroups::load(s_.conn(), s_.aktOznac);
    const auto positions = groupPositions();
    // With no named group, the position stays 0.
    group = positions.isEmpty() ? 0 : positions.first();
    datum = today;
    // The buffer is emptied in the table itself before the dataset is read again.
    s_.conn().exec("delete from pracn");
    reload();
    popis.clear();
    // Without meal-ordering data the meal list holds only "oběd", and counting stays off with no
    // reason given.
    meals = MealList{{"oběd"}, 0};
    meal = 0;
    canCount_ = false;
    blockedReason_.clear();
    auto orders = ordersSource();
    if (!orders) return;
    try {
        meals = orders->meals(datum);
        meal = meals.selected;
        canCount_ = true;
    } catch (const MealOrdersError& e) {
        blockedReason_ = "Nelze načíst objednávky jídel: " + QString::fromUtf8(e.what());
    }
}

void NormCalculation::chooseDescription(const QString& description) {
    popis = description;
    auto& c = s_.conn();
    c.exec("delete from pracn");
    // The norm's lines with the chosen description and meal-type column become the buffer. POCET
    // and the header fields start at 0, skupina at 1, and CELKEM keeps norma's value until
    // recalculated.
    c.exec("insert into pracn select 0 as id,JKPOV,TYPJID,POPIS,0 AS POCET,TEXT,MNOZSTVI,MJ,CELKEM,DATUM, \n"
           "1 as skupina, 0 as indexskup, 0 as ident, " +
           sql::q(s_.aktOznac) + " as oznac from norma where POPIS = " + sql::q(popis) +
           " AND TYPJID = " + sql::q(MealTypes::column(typjid)));
    reload();
    buffer().first();
    // An invalid or zero portion count does not trigger a recalculation here.
    if (autoRecalc && portionCount().value_or(0) != 0) recalculate();
}

std::optional<int> NormCalculation::portionCount() const {
    bool ok = false;
    // The text is trimmed and read as a whole number: " 12 " gives 12, while "", "abc" and "-3"
    // give no value.
    const int n = portions.trimmed().toInt(&ok);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

bool NormCalculation::recalculate() {
    // Empty portions or no chosen description return without a message; only typed text that is
    // not a valid count gets the warning.
    if (portions.trimmed().isEmpty() || popis.isEmpty()) return false;
    const auto n = portionCount();
    if (!n) {
        s_.prompter().tell(kCaption, "Chyba při vyplnění položky množství!", ui::Icon::Warning);
        return false;
    }
    auto& b = buffer();
    const int keep = b.recNo();
    // Exact decimal arithmetic on the server, halves away from zero, five places as always.
    s_.conn().exec("update pracn set POCET = " + sql::num(*n) + ", CELKEM = round(MNOZSTVI * " + sql::num(*n) + ", 5)");
    reload();
    // The cursor returns to its row only if that row still exists after the reload.
    if (keep >= 0 && keep < b.rowCount()) b.setRecNo(keep);
    return true;
}

bool NormCalculation::countPortions() {
    auto orders = ordersSource();
    if (!orders) return false;
    int count = 0;
    try {
        // The meal is passed counted from 1, and the group is passed as its code rather than its
        // position.
        count = orders->countPortions(datum, meal + 1, groups_.code(group));
    } catch (const MealOrdersError& e) {
        s_.prompter().tell(kCaption, "Nelze načíst objednávky jídel: " + QString::fromUtf8(e.what()),
                           ui::Icon::Warning);
        return false;
    }
    // Only the exact text "0" is replaced without asking; any other portions, even "00", bring up
    // the question.
    if (portions.trimmed() != "0") {
        const QString text = "Podle OBEDARU přihlášeno k odběru\r" + QString::number(count) + " porcí. Přenést?";
        if (s_.prompter().choose(kCaption, text, ui::Icon::Question, {"přenést", "ignorovat"}) != "přenést")
            return false;
    }
    portions = QString::number(count);
    if (autoRecalc && count != 0) recalculate();
    return true;
}

QString NormCalculation::storedDescription() const {
    QString d = popis;
    // The meal name is added only when more than one meal is offered, and the result is cut to 254
    // characters.
    if (meals.meals.size() > 1 && meal >= 0 && meal < meals.meals.size()) d += " (" + meals.meals[meal] + ")";
    return d.left(254);
}

void NormCalculation::prepareReport() {
    // Preparation continues even if recalculate refused; an invalid count then fills the lines
    // with 0 portions.
    recalculate();
    const auto n = portionCount().value_or(0);
    // For the report, indexskup takes the group's code; store writes 0 there instead.
    fillLines(popis, n, group, groups_.code(group), 0, s_.aktOznac);
    reload();
}

std::shared_ptr<reporting::Document> NormCalculation::report() {
    return Ttisknoutnorma::run(
        std::make_shared<reporting::ResultSetSource>(s_.conn().query("select * from pracn order by id")));
}

void NormCalculation::fillLines(const QString& description, int pocet, int skupina, int indexskup, int ident,
                                const QString& oznac) {
    s_.conn().exec("update pracn set TYPJID = " + sql::q(MealTypes::column(typjid)) + ", POPIS = " + sql::q(description.left(254)) +
                   ", POCET = " + sql::num(pocet) + ", DATUM = " + sql::date(datum) + ", skupina = " +
                   sql::num(skupina) + ", indexskup = " + sql::num(indexskup) + ", ident = " + sql::num(ident) +
                   ", oznac = " + sql::q(oznac));
}

int NormCalculation::store() {
    zeroTotalRow = -1;
    descriptionMissing = false;
    auto& p = s_.prompter();
    reload();
    auto& b = buffer();
    // The lines of a norm chosen before stay when the description is typed over; stored under
    // no description they would belong to no meal.
    if (!b.isEmpty() && popis.trimmed().isEmpty()) {
        descriptionMissing = true;
        p.tell(kCaption, kNoDescriptionText, ui::Icon::Warning);
        return 0;
    }
    // A zero total on any line stops storing; the cursor moves to that row and zeroTotalRow names
    // it.
    for (int r = 0; r < b.rowCount(); ++r)
        if (b.decimalAt<core::Quantity>(r, "CELKEM").isZero()) {
            zeroTotalRow = r;
            b.setRecNo(r);
            p.tell(kCaption, "Nelze pokračovat -  nula  ve sloupci celkem!", ui::Icon::Warning);
            return 0;
        }
    // An empty buffer is refused without a message.
    if (b.isEmpty()) return 0;
    const auto n = portionCount();
    if (!n) {
        p.tell(kCaption, "Chyba při vyplnění položky množství!", ui::Icon::Warning);
        return 0;
    }
    auto& c = s_.conn();
    int ident = 0;
    {
        // Two workstations storing at once must not share a number: the counter row is written
        // before the highest number is read, in the transaction that stores the lines.
        const bool stored = db::retryOnConflict(c, [&] {
            db::Transaction t(c);
            if (!db::CounterRow::take(c, "ident", {}, 30)) return false;
            // If the highest stored ident is 41, the calculation gets 42. With prackal empty, the
            // null maximum reads as 0, so the first calculation gets 1.
            ident = int(c.query("select max(ident) as mident from prackal").value(0, "mident").toLongLong()) + 1;
            db::CounterRow::record(c, "ident", {}, ident);
            // Inside the transaction, the lines take the stored description, the portions, the
            // group position and the new ident before they are copied.
            fillLines(storedDescription(), *n, group, 0, ident, s_.aktOznac);
            c.exec("insert into prackal select 0 as id,JKPOV,TYPJID,DATUM,TEXT,POPIS,MNOZSTVI,MJ,CELKEM,POCET, \n"
                   "skupina, indexskup, ident, oznac FROM pracn");
            t.commit();
            return true;
        });
        if (!stored) {
            p.tell(kCaption, "Kalkulaci nelze uložit: jiná stanice právě ukládá. Zkuste to znovu.", ui::Icon::Warning);
            return 0;
        }
    }
    // With automatic recalculation the portion count stays for the next group or day; otherwise it
    // goes back to "0".
    if (!autoRecalc) portions = "0";
    // Ready for the next group or day: the norm stays, its totals go.
    fillLines(popis, 0, 0, 0, 0, {});
    // Zeroed totals also make recalculatedUnstored false until the next recalculation.
    c.exec("update pracn set CELKEM = 0");
    reload();
    return ident;
}

bool NormCalculation::recalculatedUnstored() const {
    // Needs both a chosen description and at least one line with a non-zero total; the query stops
    // at the first such line.
    return !popis.isEmpty() && !s_.conn().query("select id from pracn where celkem <> 0 limit 1").isEmpty();
}

} // namespace norms
