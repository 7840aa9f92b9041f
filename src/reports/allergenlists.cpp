/*
 * Builds the two printed allergen lists on one shared frame: a title on page 1 and, on each page,
 * a footer with a rule, the given date and the page number, printed even when there are no rows.
 * The plain list reads the allergen table directly. The per-article list first fills a temporary
 * work table _alrg with each article's allergen numbers and their descriptions, queries it, drops
 * it, and lets a detail hook build the allergen text and size each row. Both return through
 * Report::start, so only page 1 is laid out before the document is handed back.
 */
#include "reports/allergenlists.h"

#include "app/session.h"
#include "core/allergenstring.h"
#include "core/czechtext.h"
#include "reporting/document.h"
#include "db/worktable.h"

using reporting::Band;
using reporting::BandContext;

namespace reports {

namespace {

// Column 1 has no suffix: column("alergen", 1) is "alergen", column("alergen", 3) is "alergen3".
QString column(const QString& stem, int k) { return k == 1 ? stem : stem + QString::number(k); }

reporting::Report allergenReport(const QString& name, const QString& title, const QDate& today) {
    reporting::Report r(name);
    r.fileTitle = "alergeny";
    r.printIfEmpty = true;
    // With 10 mm on every side the printable width is 210 − 20 = 190 mm, the width the items below
    // use.
    r.page.left = r.page.right = r.page.top = r.page.bottom = 10;
    r.title(12).text("nadpis", 0, 1, 190, 9, title).bold().size(14);
    Band& f = r.pageFooter(8);
    f.hline("rule", 0, 1, 190);
    f.text("zeDne", 0, 2, 60, 5, "Ze dne: " + reporting::dateText(today));
    // On page 2 the pattern gives "Strana: 2".
    f.pageNumber("strana", 130, 2, 60, 5, "Strana: %1").right();
    return r;
}

} // namespace

std::shared_ptr<reporting::Document> buildTtiskalergenu(app::Session& s, const QDate& today) {
    auto rows = std::make_shared<reporting::ResultSetSource>(
        s.conn().query("select * from alergeny where alergen <> 0 order by alergen"));
    reporting::Report r = allergenReport("Ttiskalergenu", "SEZNAM ALERGENŮ", today);
    Band& d = r.detail(6);
    d.field("ALERGEN", 0, 0.5, 10, 5, "alergen").right();
    d.field("POPIS", 14, 0.5, 176, 5, "popis");
    return r.start(rows);
}

std::shared_ptr<reporting::Document> buildTtiskalergenukp(app::Session& s, const QDate& today) {
    db::Connection& c = s.conn();
    // Dropped first, so that a table left from an earlier build does not make the create fail.
    db::dropWorkTable(c, "_alrg");
    // Every article with any allergen column filled; the descriptions as wide as the allergen
    // table's, one per column, left blank for a number the table does not know.
    QStringList create{"create temporary table _alrg select cenik.id, cenik.nazev, cenik.alergen, cenik.alergen2, "
                       "cenik.alergen3, ",
                       "cenik.alergen4, cenik.alergen5, cenik.alergen6, cenik.alergen7, cenik.alergen8, "};
    QStringList descriptions, any;
    for (int k = 1; k <= 8; ++k) {
        // space(200) makes each description a 200-character text column for the updates to fill.
        // Unmatched numbers keep the spaces, which the hook trims away.
        descriptions << "space(200) as " + column("popis", k);
        any << "cenik." + column("alergen", k) + " <> 0";
    }
    create << descriptions.join(", ") << "from cenik where " + any.join(" or ");
    c.exec(create.join('\n'));
    // One update per allergen column joins its number to the allergen table; a zero column is
    // skipped by the condition.
    for (int k = 1; k <= 8; ++k)
        c.exec("update _alrg, alergeny set _alrg." + column("popis", k) + " = alergeny.popis where _alrg." +
               column("alergen", k) + " = alergeny.alergen and _alrg." + column("alergen", k) + " <> 0");
    auto rows = std::make_shared<reporting::ResultSetSource>(
        c.query(QString("select * from _alrg order by nazev collate ") + core::kCzechCollation + ", id"));
    // The table is dropped before the layout starts; the layout works from the query result held
    // by rows.
    db::dropWorkTable(c, "_alrg");

    // Fifteen units make one line of 4.5 mm, so the base detail height of 35 units is 10.5 mm.
    const double u = kAllergenUnit;
    reporting::Report r = allergenReport("Ttiskalergenukp", "SEZNAM DEFINOVANÝCH ALERGENŮ ", today);
    Band& d = r.detail(35 * u);
    d.field("NAZEV", 0, 0, 130, 15 * u, "nazev").bold();
    d.text("alergeny", 130, 0, 60, 15 * u, "").right();
    // Description k sits k lines down: k = 1 at 4.5 mm, k = 8 at 36 mm, below the base band
    // height.
    for (int k = 1; k <= 8; ++k) d.field(column("popis", k), 5, 15 * u * k, 185, 15 * u, column("popis", k));
    // last is the highest allergen column holding a nonzero number, or 1 when there is none. The
    // height keeps lines up to that one: last = 3 gives (35 + 30) × 0.3 = 19.5 mm, enough for the
    // third description at 13.5–18 mm. Descriptions are trimmed of their space padding.
    d.beforePrint = [u](BandContext& c) {
        QList<int> numbers;
        int last = 1;
        for (int k = 1; k <= 8; ++k) {
            numbers << int(c.number(column("alergen", k)));
            if (numbers.back() != 0) last = k;
            c.setText(column("popis", k), c.string(column("popis", k)).trimmed());
        }
        c.setText("alergeny", core::articleAllergenList(numbers));
        c.setHeight((35 + 15 * (last - 1)) * u);
        return true;
    };
    return r.start(rows);
}

} // namespace reports
