/*
 * Works out the cost of one portion of each recalculation behind an accumulation, and prints those
 * costs as a report. costPerPortion splits the accumulation's lines over the cards in stock and
 * values each (line, group) part. It then reads the recalculations of the accumulation's days and
 * shares each part's value among those of the same day, group and article, in proportion to their
 * quantities. Tcenaporce::run takes the sorted rows and lays out a report grouped by skupina.
 * Group sums are computed before layout and handed to the footer hook, and CostSource serves the
 * rows to the bands by column name.
 */
#include "norms/cenaporce.h"

#include "app/session.h"
#include "core/numformat.h"
#include "db/sqltext.h"
#include "norms/normsplit.h"
#include "reporting/document.h"
#include "reporting/report.h"
#include "app/dinergroups.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <tuple>

using reporting::Band;

namespace norms {

namespace {

// Printed in the "chybi" column of each partial row; the note on the next line explains the mark
// at the report's end.
const QString kPartialMark = QStringLiteral("*");
const QString kPartialNote = QStringLiteral("* část surovin chybí na skladě, bez ceny");

// The report's rows, laid out as the bands read them.
class CostSource : public reporting::DataSource {
public:
    explicit CostSource(std::vector<RecalculationCost> rows) : rows_(std::move(rows)) {}
    int rowCount() const override { return int(rows_.size()); }
    // The name is lowercased before lookup, so a band may spell a column in any case; a name not
    // in the list gives -1.
    int columnIndex(const QString& column) const override { return columns().indexOf(column.toLower()); }
    QVariant value(int row, int column) const override {
        const RecalculationCost& r = rows_[row];
        switch (column) {
        case 0:
            return r.datum;
        case 1:
            return r.popis;
        case 2:
            return r.skupina;
        case 3:
            return r.designation;
        case 4:
            return r.pocet;
        case 5: // the report's fields take a double; two places print exactly
            return r.cost.toDouble();
        case 6:
            // Worked out on each read from cost and pocet, so it always matches the row's current
            // values.
            return r.perPortion().toDouble();
        case 7:
            // Rows with all goods in store get an empty string, so the column stays blank for
            // them.
            return r.partial ? kPartialMark : QString();
        default:
            return {};
        }
    }

private:
    // The position of each name is the case number in value(): "oznaceni" is 3 and reads
    // designation, "chybi" is 7. Adding or moving a column means changing both places together.
    static const QStringList& columns() {
        static const QStringList c{"datum", "popis", "skupina",   "oznaceni",
                                   "pocet", "cena",  "cenaporce", "chybi"};
        return c;
    }
    std::vector<RecalculationCost> rows_;
};

// Sums of one group for its footer, filled as the detail lines go by.
struct GroupSums {
    // Sum of pocet over the group's rows; the footer divides the group's cost by it.
    int portions = 0;
    core::Money cost;
};

} // namespace

std::vector<RecalculationCost> costPerPortion(app::Session& s, int identv, const QList<int>& idents) {
    auto& c = s.conn();
    QString popis;
    // Also fills popis with the accumulation's description, which decides below which
    // recalculations are named.
    const auto lines = readAccumulation(c, identv, &popis);
    // An accumulation without lines yields no rows, and prackal is not queried.
    if (lines.empty()) return {};
    CardStock cards = CardStock::read(c, identv);
    const auto portions = splitAccumulation(lines, cards);

    // Value of each line's group part, and whether some of it is short.
    struct Part {
        core::Money value;
        bool partial = false;
    };
    // Ordered by (line index, group), so each key's first member indexes lines directly in the
    // sharing loop.
    std::map<std::pair<int, int>, Part> parts; // (line, group)
    for (const Portion& p : portions) {
        // A short portion adds nothing to the value and only marks the part as partial. For
        // example, a line's group part with 2 units at 10 plus one shortage has value 20 and is
        // partial.
        Part& part = parts[{p.line, p.group}];
        if (p.shortage())
            part.partial = true;
        else
            part.value += core::lineValue(p.quantity, p.price);
    }

    // The distinct days of the lines limit the query. Invalid dates are dropped, and with no valid
    // day there is nothing to look up, so the result is empty.
    QSet<QDate> days;
    for (const auto& l : lines)
        days.insert(l.datum);
    QStringList dayList;
    for (const QDate& d : days)
        if (d.isValid()) dayList << sql::datetime(d);
    if (dayList.isEmpty()) return {};
    QString chosen;
    // Given idents narrow the query further to exactly those recalculations.
    if (!idents.isEmpty()) {
        QStringList numbers;
        for (int i : idents)
            numbers << sql::num(i);
        chosen = " and ident in (" + numbers.join(", ") + ")";
    }
    // Ordered by ident and id, so the first row of each recalculation is the one that fills its
    // header fields below.
    const auto rs = c.query(
        "select ident, datum, popis, pocet, skupina, jkpov, celkem from prackal where oznac = " +
        sql::q(s.aktOznac) + " and datum in (" + dayList.join(", ") + ")" + chosen + " order by ident, id");

    // Without the list, the accumulation's description names its recalculations; one cut at the
    // column's length may not name them all, and then every recalculation of its days counts.
    const bool all = !idents.isEmpty() || popis.size() >= 254;
    // Looks for "popis(pocet/skupina)" in the accumulation's description. For example, popis
    // "Guláš" with 120 portions in group 2 is named when the description contains "Guláš(120/2)".
    const auto named = [&](const QString& p, int pocet, int skupina) {
        return all || popis.contains(p + "(" + QString::number(pocet) + "/" + QString::number(skupina) + ")");
    };

    std::map<int, RecalculationCost> byIdent;
    // (day, group, article) → the recalculations' quantities of the article.
    QHash<QString, std::vector<std::pair<int, Units>>> weights;
    // The ISO day, the group number and the article are joined with '|'. This gives each sharing
    // bucket a single string key that equals the one built from an accumulation line.
    const auto key = [](const QDate& d, int g, const QString& jkpov) {
        return d.toString(Qt::ISODate) + '|' + QString::number(g) + '|' + jkpov;
    };
    for (int r = 0; r < rs.rowCount(); ++r) {
        const int ident = int(rs.integer(r, "ident"));
        const int pocet = int(rs.integer(r, "pocet"));
        const int skupina = int(rs.integer(r, "skupina"));
        const QString p = rs.text(r, "popis");
        if (!named(p, pocet, skupina)) continue;
        const QDate d = dayOf(rs.value(r, "datum"));
        // Only the recalculation's first row creates its entry and sets its fields; later rows
        // only add weights.
        auto [it, fresh] = byIdent.try_emplace(ident);
        if (fresh) {
            it->second.ident = ident;
            it->second.datum = d;
            it->second.popis = p;
            it->second.skupina = skupina;
            it->second.pocet = pocet;
        }
        // Each row adds its own weight. A recalculation with two rows of the same article on one
        // key gets two shares.
        weights[key(d, skupina, rs.text(r, "jkpov"))].push_back({ident, rs.decimal<Units>(r, "celkem")});
    }

    // The value of a group's line shared by the recalculations' quantities, exactly: the shares
    // of one line add up to its value.
    std::map<int, core::Money> costs;
    for (const auto& [lg, part] : parts) {
        const AccumulationLine& l = lines[lg.first];
        // A part without any matching recalculation row is shared with no one, and its value
        // appears in no row.
        const auto w = weights.constFind(key(l.datum, lg.second, l.jkpov));
        if (w == weights.constEnd()) continue;
        std::vector<__int128> byQuantity;
        __int128 total = 0;
        for (const auto& [ident, q] : *w) {
            // Negative quantities weigh 0 and so get no share. The 128-bit total keeps the sum of
            // many large quantities from overflowing.
            byQuantity.push_back(std::max<long long>(q.units(), 0));
            total += byQuantity.back();
        }
        const auto shares = core::splitByWeights(part.value, byQuantity);
        for (size_t i = 0; i < w->size(); ++i) {
            const int ident = (*w)[i].first;
            // When every weight is 0, no cost is added. The partial flag is still passed on to
            // each recalculation of the bucket.
            if (total > 0) costs[ident] += shares[i];
            // Each ident in weights came from a named row that already created its entry, so this
            // lookup adds no new rows.
            if (part.partial) byIdent[ident].partial = true;
        }
    }
    // A recalculation that received no share keeps its default-constructed cost.
    for (const auto& [ident, cost] : costs) byIdent[ident].cost = cost;

    const app::DinerGroups groups = app::DinerGroups::load(c, s.aktOznac);
    std::vector<RecalculationCost> out;
    out.reserve(byIdent.size());
    for (auto& [ident, rc] : byIdent) {
        rc.designation = groups.name(rc.skupina);
        out.push_back(std::move(rc));
    }
    // Rows end up grouped by skupina, which the report's group on "skupina" needs to keep each
    // group in one run. Idents are unique, so the order is total.
    std::stable_sort(out.begin(), out.end(), [](const RecalculationCost& a, const RecalculationCost& b) {
        return std::tie(a.skupina, a.datum, a.ident) < std::tie(b.skupina, b.datum, b.ident);
    });
    return out;
}

std::shared_ptr<reporting::Document> Tcenaporce::run(const std::vector<RecalculationCost>& rows, int identv,
                                                     const QString& canteen) {
    reporting::Report r("Tcenaporce");
    // The exported file's name carries the accumulation's number, so reports of different
    // accumulations do not share a name.
    r.fileTitle = "cenaporce-" + QString::number(identv);
    Band& t = r.title(16);
    t.text("nadpis", 0, 0, 185, 8, "CENA PORCE PODLE SKUPIN - " + QString::number(identv))
        .bold()
        .size(13)
        .center();
    t.text("jidelna", 0, 9, 185, 6, canteen).center();

    Band& h = r.columnHeader(6);
    h.text("hDatum", 0, 0, 22, 5, "Datum").bold();
    h.text("hPopis", 23, 0, 67, 5, "Popis jídla").bold();
    h.text("hSkupina", 91, 0, 30, 5, "Skupina").bold();
    h.text("hPocet", 122, 0, 15, 5, "Porce").bold().right();
    h.text("hCena", 138, 0, 22, 5, "Cena").bold().right();
    h.text("hCenaPorce", 161, 0, 20, 5, "Cena porce").bold().right();

    // Sums per group, known before the layout so that no hook has to count lines.
    auto sums = std::make_shared<std::map<int, GroupSums>>();
    bool anyPartial = false;
    for (const auto& rc : rows) {
        (*sums)[rc.skupina].portions += rc.pocet;
        (*sums)[rc.skupina].cost += rc.cost;
        // Decides whether the closing note about missing goods is printed.
        anyPartial = anyPartial || rc.partial;
    }

    auto& g = r.group("skupina", "skupina");
    Band& gh = g.setHeader(6);
    gh.text("skupinaNadpis", 0, 0, 185, 5, "").bold();
    // The heading reads "Skupina 2: name", or just "Skupina 2" when the group has no designation.
    gh.beforePrint = [](reporting::BandContext& c) {
        const QString name = c.string("oznaceni");
        c.setText("skupinaNadpis",
                  "Skupina " + c.string("skupina") + (name.isEmpty() ? QString() : ": " + name));
        return true;
    };

    Band& d = r.detail(5);
    d.alternate = true;
    d.field("datum", 0, 0, 22, 5, "datum");
    d.field("popis", 23, 0, 67, 5, "popis");
    d.field("oznaceni", 91, 0, 30, 5, "oznaceni");
    d.field("pocet", 122, 0, 15, 5, "pocet", "# ##0").right();
    d.field("cena", 138, 0, 22, 5, "cena", "# ##0.00").right();
    d.field("cenaporce", 161, 0, 20, 5, "cenaporce", "# ##0.00").right();
    d.field("chybi", 182, 0, 3, 5, "chybi");

    Band& gf = g.setFooter(7);
    gf.hline("cara", 91, 0.5, 90);
    gf.text("lCelkem", 23, 1.5, 67, 5, "Celkem za skupinu").bold();
    gf.text("fPocet", 122, 1.5, 15, 5, "").bold().right();
    gf.text("fCena", 138, 1.5, 22, 5, "").bold().right();
    gf.text("fCenaPorce", 161, 1.5, 20, 5, "").bold().right();
    gf.beforePrint = [sums](reporting::BandContext& c) {
        // The footer's group key is read as a number and matches the skupina the sums were filled
        // under.
        const GroupSums& g = (*sums)[int(c.number("skupina"))];
        c.setText("fPocet", core::formatNumber(g.portions, "# ##0"));
        c.setText("fCena", g.cost.toString());
        // The footer's portion price is the group's total cost over its total portions, not the
        // mean of the rows' prices. For example, 100 portions costing 1500 plus 50 costing 1000
        // give 2500 / 150.
        c.setText("fCenaPorce", g.cost.dividedBy(g.portions).toString());
        return true;
    };

    Band& sum = r.summary(8);
    sum.text("poznamka", 0, 2, 185, 5, kPartialNote).italic();
    // The hook returns anyPartial, so whether the note prints depends on there being a partial
    // row.
    sum.beforePrint = [anyPartial](reporting::BandContext&) { return anyPartial; };
    r.pageFooter(6).pageNumber("strana", 100, 1, 85, 4).size(7).right();
    // CostSource gets its own copy of the rows, independent of the caller's vector.
    return r.start(std::make_shared<CostSource>(rows), sums);
}

} // namespace norms
