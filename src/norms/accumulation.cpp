/*
 * Sums a selection of stored norm recalculations from prackal into one accumulation per article
 * and day. selectRecalculations copies the chosen idents' lines into the work table vybernor and
 * adds eleven zeroed share columns. accumulate puts each line's total into its group's column,
 * groups the lines into _normvydz and turns the group sums into percentages. The revision dataset
 * shows _normvydz so ucelkem can be edited, and confirm copies it into prackalv under a new identv
 * and prints it. accumulate must run before revise, printRows or confirm, because all three read
 * _normvydz.
 */
#include "norms/accumulation.h"

#include "app/session.h"
#include "core/decimal.h"
#include "db/counterrow.h"
#include "db/sqltext.h"
#include "norms/normatisk.h"
#include "norms/tisknom.h"
#include "reporting/datasource.h"
#include "db/worktable.h"


namespace norms {

namespace {
const QString kCaption = QStringLiteral("Talírka");
// There is one share column per diner group number, 0 to 10, and every statement built with
// shareColumns spans exactly these.
constexpr int kGroups = 11;   // s0 ... s10

// Turns list rows into a comma-separated list of their ident values for an SQL "in (...)" clause,
// in the order the rows are given.
QString identList(const db::Dataset& list, const QList<int>& rows) {
    QStringList ids;
    for (int r : rows) ids << sql::num(list.valueAt(r, "ident").toLongLong());
    return ids.join(',');
}

// Repeats the template once per group with {g} replaced by the group's number, so "s{g}" joined
// with ", " gives "s0, s1, …, s10".
QString shareColumns(const QString& each, const QString& separator) {
    QStringList out;
    for (int g = 0; g < kGroups; ++g) out << QString(each).replace("{g}", QString::number(g));
    return out.join(separator);
}
} // namespace

NormAccumulation::NormAccumulation(app::Session& s)
    : s_(s), list_(s.conn()), revision_(s.conn(), "select * from _normvydz order by jkpov, datum") {
    // Binds the revision dataset to _normvydz with the key column id, the table that revise stores
    // edits into.
    revision_.setTable("_normvydz", "id");
}

// Grouping by every selected column collapses the many lines stored for one calculation into one
// row per ident, ordered by date and then ident. The first call opens the dataset and later calls
// refresh it.
void NormAccumulation::reloadList() {
    list_.setStatement("select datum, typjid, popis, pocet, skupina, ident from prackal where oznac = " +
                       sql::q(s_.aktOznac) +
                       "\ngroup by datum, typjid, popis, pocet, skupina, ident order by\ndatum, ident");
    if (list_.isOpen())
        list_.refresh();
    else
        list_.open();
}

// Compares the date against every list row, so the result includes the given row itself, and an
// out-of-range row gives an empty list. If rows 0-2 are dated the 3rd and row 3 the 4th,
// rowsOfDate(1) gives 0, 1, 2.
QList<int> NormAccumulation::rowsOfDate(int row) const {
    QList<int> out;
    if (row < 0 || row >= list_.rowCount()) return out;
    const QDate day = list_.valueAt(row, "datum").toDate();
    for (int r = 0; r < list_.rowCount(); ++r)
        if (list_.valueAt(r, "datum").toDate() == day) out << r;
    return out;
}

QDate NormAccumulation::lastListDate() const {
    // The list is ordered by date, so its last row carries the latest date; an empty list gives an
    // invalid date.
    return list_.isEmpty() ? QDate() : list_.valueAt(list_.rowCount() - 1, "datum").toDate();
}

QString NormAccumulation::description(const QList<int>& selected) const {
    QList<int> rows = selected;
    // Sorting makes the text follow list order, whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    QString d;
    for (int r : rows)
        d += list_.valueAt(r, "popis").toString() + "(" + list_.valueAt(r, "pocet").toString() + "/" +
             list_.valueAt(r, "skupina").toString() + "), ";
    // Trimming drops the final space so the trailing comma can be chopped. Rows "guláš" 20/1 and
    // "rýže" 20/1 give "guláš(20/1), rýže(20/1)", and no rows give "".
    d = d.trimmed();
    if (d.endsWith(',')) d.chop(1);
    return d;
}

bool NormAccumulation::selectRecalculations(const QList<int>& selected) {
    if (selected.isEmpty()) {
        s_.prompter().tell(kCaption, "Pozor - žádné vybrané normy!", ui::Icon::Warning);
        return false;
    }
    // idents_ is replaced only after the selection is known to be non-empty, so a refused
    // selection keeps the previous idents.
    idents_.clear();
    for (int row : selected) idents_ << int(list_.valueAt(row, "ident").toLongLong());
    auto& c = s_.conn();
    db::dropWorkTable(c, "vybernor");
    // The share columns hold a group's whole total until it becomes a percentage: wide enough for
    // any total prackal can hold.
    c.exec("create temporary table vybernor select *, " +
           shareColumns("cast(0 as decimal(20,4)) as s{g}", ",\n") + ",\ncast(0 as decimal(20,4)) as sc\nfrom prackal" +
           " where ident in (" + identList(list_, selected) + ")");
    return true;
}

bool NormAccumulation::accumulate(const QList<int>& selected) {
    // The list row is remembered before anything changes, so confirm can return to it after it
    // reloads the list.
    remembered_ = list_.recNo();
    if (!selectRecalculations(selected)) return false;
    auto& c = s_.conn();
    // Makes vybernor's id column its auto-increment primary key; the rows copied from prackal keep
    // the ids they had.
    c.exec("ALTER TABLE vybernor MODIFY COLUMN id Int NOT NULL AUTO_INCREMENT PRIMARY KEY;");
    // Each row's total goes to the column of its group; a group outside 0-10 is left out.
    c.exec("update vybernor set " + shareColumns("s{g} = if(skupina = {g}, celkem, 0)", ", ") + ", sc = 0");
    description_ = description(selected);

    db::dropWorkTable(c, "_normvydz");
    // _normvydz takes normvyd's columns. Its share columns are then widened to decimal(20,4) and
    // popis becomes text so the full description fits; confirm cuts popis when storing.
    c.exec("create temporary table _normvydz like normvyd");
    c.exec("alter table _normvydz " + shareColumns("modify s{g} decimal(20,4) NOT NULL DEFAULT 0", ", ") +
           ", modify sc decimal(20,4) NOT NULL DEFAULT 0, modify popis text");
    // Makes one row per article, text, unit and date. mnozstvi and ucelkem both start as the
    // summed total; ucelkem is the copy that revise changes and the print uses. identv stays 0
    // until confirm.
    c.exec("insert into _normvydz select 0, jkpov, datum, text, mj, sum(celkem) as mnozstvi,\n"
           "0 as identv, sum(celkem) as ucelkem,\n" +
           shareColumns("sum(s{g}) as s{g}", ",\n") + ",\nsum(sc) as sc,\n" + sql::q(description_) +
           " as popis, \"\" as popis2, \"\" as popis3, " + sql::q(s_.aktOznac) +
           " as oznac\nfrom vybernor\ngroup by jkpov, text, mj, datum order by jkpov");
    // The group sums must exist before they can become percentages; after that the revision
    // dataset shows the finished rows, starting from the first.
    computeShares();
    if (revision_.isOpen())
        revision_.refresh();
    else
        revision_.open();
    revision_.first();
    return true;
}

void NormAccumulation::computeShares() {
    auto& c = s_.conn();
    // Column 0 is id and columns 1-11 are the group sums s0-s10, which are the indices decimalAt
    // reads below.
    const auto rows = c.query("select id, " + shareColumns("s{g}", ", ") + " from _normvydz");
    QStringList values;
    // Writes the collected rows back by id as one multi-row upsert that replaces their shares and
    // sc; an empty batch writes nothing.
    auto flush = [&] {
        if (values.isEmpty()) return;
        c.exec("insert into _normvydz (id, " + shareColumns("s{g}", ", ") + ", sc) values " + values.join(',') +
               " on duplicate key update " + shareColumns("s{g} = values(s{g})", ", ") + ", sc = values(sc)");
        values.clear();
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Each group's total as its share of the line's total in percent, exactly.
        std::vector<__int128> totals;
        core::Quantity sc;
        for (int g = 0; g < kGroups; ++g) {
            const auto v = rows.decimalAt<core::Quantity>(r, g + 1);
            totals.push_back(v.units());
            // sc ends up as the line's total over all groups and is stored beside the percentages.
            sc += v;
        }
        std::vector<core::Percent> shares = core::percentShares(totals);
        core::Percent sum;
        for (const auto& v : shares) sum += v;
        // What rounding left over goes to the first group with a share.
        const core::Percent rest = core::Percent(100) - sum;
        // If the shares add up to 99.99, rest is 0.01 and the first non-zero share grows by it.
        // When every share is zero, nothing is changed.
        if (!rest.isZero())
            for (auto& v : shares)
                if (!v.isZero()) {
                    v += rest;
                    break;
                }
        QStringList row{sql::num(rows.at(r, 0).toLongLong())};
        for (const auto& v : shares) row << sql::num(v);
        row << sql::num(sc);
        values << "(" + row.join(',') + ")";
        // Rows are written in batches of 500 so no statement grows with the size of the
        // accumulation; the final flush writes whatever remains.
        if (values.size() == 500) flush();
    }
    flush();
}

bool NormAccumulation::revise(int row, const QString& text) {
    const auto v = core::Quantity::parse(text);
    // A minus sign is refused even before a value that rounds to nothing ("-0,00004").
    const bool negative = v && (v->sign() < 0 || (v->isZero() && core::decimal::parse(text, 8).value_or(0) < 0));
    // A missing ucelkem column, a row outside the revision, or a value the field reports it cannot
    // hold is refused like a bad number, and nothing is stored.
    const int column = revision_.fieldIndex("ucelkem");
    if (!v || negative || row < 0 || row >= revision_.rowCount() || column < 0 || !revision_.fields()[column].holds(*v)) {
        s_.prompter().tell(kCaption, "Chyba ve vyplněném množství! ", ui::Icon::Warning);
        return false;
    }
    revision_.store(row, "ucelkem", v->toSql());
    return true;
}

std::shared_ptr<const reporting::DataSource> NormAccumulation::printRows() {
    return std::make_shared<reporting::ResultSetSource>(
        s_.conn().query("select jkpov, datum, text, mj, ucelkem as mnozstvi,\nidentv\nfrom _normvydz\norder by jkpov"));
}

int NormAccumulation::confirm() {
    auto& c = s_.conn();
    db::dropWorkTable(c, "_normvyd");
    int identv = 0;
    {
        // Two workstations confirming at once must not share a number: the counter row is written
        // before the highest number is read, in the transaction that stores the rows.
        const bool stored = db::retryOnConflict(c, [&] {
            // Each attempt drops _normvyd again, so a retried attempt can create it anew.
            db::dropWorkTable(c, "_normvyd");
            db::Transaction t(c);
            if (!db::CounterRow::take(c, "identv", {}, 30)) return false;
            // If the highest stored identv is 41, the accumulation gets 42. With no rows, the null
            // maximum reads as 0 and the first accumulation gets 1.
            identv = int(c.query("select max(identv) as mi from prackalv").value(0, "mi").toLongLong()) + 1;
            db::CounterRow::record(c, "identv", {}, identv);
            c.exec("update _normvydz set identv = " + sql::num(identv));
            c.exec("create temporary table _normvyd select * from _normvydz");
            // The stored description is cut to its column; the print shows it whole.
            c.exec("update _normvyd set id = 0, popis = left(popis, 254)");
            c.exec("insert into prackalv select * from _normvyd");
            t.commit();
            return true;
        });
        if (!stored) {
            s_.prompter().tell(kCaption, "Kumulaci nelze uložit: jiná stanice právě ukládá. Zkuste to znovu.",
                               ui::Icon::Warning);
            // Nothing was stored in this case, so no print is made and the list keeps its current
            // rows.
            return 0;
        }
    }
    // Prints from _normvydz with the latest list date, the new identv, aktNazev and the full
    // description; the result is what confirmedPrint returns.
    confirmed_ = Tnormtisk::run(printRows(), {lastListDate(), identv, s_.aktNazev, description_});
    reloadList();
    // Returns to the remembered row only if that row still exists after the reload.
    if (remembered_ >= 0 && remembered_ < list_.rowCount()) list_.setRecNo(remembered_);
    return identv;
}

std::shared_ptr<reporting::Document> NormAccumulation::printRecalculations(const QList<int>& selected) {
    // The print reads vybernor, which selectRecalculations has just rebuilt; an empty selection
    // has already been told and gives no document.
    if (!selectRecalculations(selected)) return {};
    return Ttisknoutnorma::run(
        std::make_shared<reporting::ResultSetSource>(s_.conn().query("select * from vybernor order by ident")));
}

bool NormAccumulation::deleteRecalculations(const QList<int>& selected, int current) {
    QList<int> rows = selected;
    QString question;
    // With fewer than two selected rows, the current row is deleted instead, whatever single row
    // was selected, and the question names its popis. An out-of-range current row stops before
    // anything is asked.
    if (rows.size() < 2) {
        if (current < 0 || current >= list_.rowCount()) return false;
        rows = {current};
        question = "Opravdu smazat uloženou normu:  \r" + list_.valueAt(current, "popis").toString() + "?";
    } else {
        question = "Norem označených ke smazání: " + QString::number(rows.size()) + "!\rOpravdu?";
    }
    if (s_.prompter().choose(kCaption, question, ui::Icon::Question, {"smazat", "storno"}) != "smazat") return false;
    // Deleting by ident removes every prackal line of each chosen calculation, not just the one
    // list row shown.
    s_.conn().exec("delete from prackal where ident in (" + identList(list_, rows) + ")");
    reloadList();
    return true;
}

} // namespace norms
