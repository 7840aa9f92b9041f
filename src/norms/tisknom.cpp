/*
 * Builds the "KALKULACE PRO VÝDEJ PODLE NORMY" layout and starts it over the given rows. A title
 * band comes first. A group keyed on "ident" then gives each calculation a header with its meal
 * type, group, date, description, count and column titles. A detail line per article follows, and
 * the page footer carries the page number. `run` keeps no state: each call builds a new Report and
 * returns the document that `r.start` makes from the rows.
 */
#include "norms/tisknom.h"

#include "reporting/document.h"
#include "reporting/report.h"

using reporting::Band;

namespace norms {

std::shared_ptr<reporting::Document> Ttisknoutnorma::run(std::shared_ptr<const reporting::DataSource> rows) {
    reporting::Report r("Ttisknoutnorma");
    r.fileTitle = "kalkulace-normy";
    Band& t = r.title(10);
    t.text("nadpis", 0, 0, 185, 8, "KALKULACE PRO VÝDEJ PODLE NORMY").bold().size(13).center();

    auto& g = r.group("ident", "ident");
    Band& h = g.setHeader(24);
    h.text("lTyp", 0, 2, 22, 5, "Typ jídla:");
    h.field("TYPJID", 22, 2, 80, 5, "TYPJID").bold();
    h.text("lSkupina", 105, 2, 40, 5, "Skupina: ");
    h.field("datum", 150, 2, 35, 5, "datum").right();
    h.text("lPopis", 0, 8, 22, 5, "Popis jídla:");
    h.field("POPIS", 22, 8, 163, 5, "POPIS").bold();
    h.text("lPocet", 0, 14, 22, 5, "Počet jídel:");
    h.field("POCET", 22, 14, 20, 5, "POCET").bold();
    h.text("hJkpov", 0, 19, 25, 5, "Číslo zboží").bold();
    h.text("hText", 27, 19, 80, 5, "Popis zboží").bold();
    h.text("hMnozstvi", 108, 19, 25, 5, "Množství").bold().right();
    h.text("hMj", 136, 19, 14, 5, "MJ").bold();
    h.text("hCelkem", 152, 19, 33, 5, "Celkem").bold().right();
    // The group label is fixed text, so just before each header prints it is rewritten as
    // "Skupina: " followed by that row's "skupina" value.
    h.beforePrint = [](reporting::BandContext& c) {
        c.setText("lSkupina", "Skupina: " + c.string("skupina"));
        return true;
    };

    Band& d = r.detail(5);
    // Detail lines are shaded alternately, and the count runs across the calculation blocks rather
    // than restarting in each one.
    d.alternate = true;
    d.field("JKPOV", 0, 0, 25, 5, "JKPOV");
    d.field("TEXT", 27, 0, 80, 5, "TEXT");
    // Quantities are printed with five decimals; the total column gets one more digit group than
    // the per-portion quantity.
    d.field("MNOZSTVI", 108, 0, 25, 5, "MNOZSTVI", "# ###.00000").right();
    d.field("MJ", 136, 0, 14, 5, "MJ");
    d.field("celkem", 152, 0, 33, 5, "celkem", "## ###.00000").right();
    g.restartShading = false;   // one count of lines for the whole report
    r.pageFooter(6).pageNumber("strana", 100, 1, 85, 4).size(7).right();
    return r.start(std::move(rows));
}


} // namespace norms
