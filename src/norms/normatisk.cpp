/*
 * Lays out the print of one accumulation's articles. A title band carries the whole description,
 * and the page header carries the date, identv, canteen and column captions. Each article gets one
 * detail line with alternating shading, and the report ends with a closing rule and page numbers
 * in the footer. run builds the report and starts it over the given rows.
 */
#include "norms/normatisk.h"

#include "reporting/document.h"
#include "reporting/report.h"

using reporting::Band;

namespace norms {

std::shared_ptr<reporting::Document> Tnormtisk::run(std::shared_ptr<const reporting::DataSource> rows,
                                                    const Heading& h) {
    reporting::Report r("Tnormtisk");
    r.fileTitle = "kumulace-" + QString::number(h.identv);
    // The description of 200 recalculations runs to many lines: it is printed once, above the
    // first page's lines, not repeated on every page.
    Band& t = r.title(6);
    t.text("popis", 0, 0, 185, 6, h.description).wrapped().size(8);
    Band& p = r.pageHeader(20);
    p.text("nadpis", 0, 0, 185, 7,
           "Suroviny podle vybraných norem - " + (h.datum.isValid() ? h.datum.toString("d.M.yyyy") : QString()) +
               " - " + QString::number(h.identv))
        .bold()
        .size(12);
    p.text("jidelna", 0, 8, 185, 5, h.canteen).bold();
    p.text("hJkpov", 0, 14, 25, 5, "JKPOV").bold();
    p.text("hText", 27, 14, 100, 5, "Text").bold();
    p.text("hMnozstvi", 130, 14, 35, 5, "Množství").bold().right();
    p.text("hMj", 168, 14, 17, 5, "Mj").bold();
    p.hline("carka", 0, 19.5, 185);

    Band& d = r.detail(5);
    d.alternate = true;
    d.field("jkpov", 0, 0, 25, 5, "jkpov");
    d.field("text", 27, 0, 100, 5, "text");
    d.field("mnozstvi", 130, 0, 35, 5, "mnozstvi", "### ###.0000").right();
    d.field("mj", 168, 0, 17, 5, "mj");

    r.summary(3).hline("konec", 0, 1, 185);
    r.pageFooter(6).pageNumber("strana", 100, 1, 85, 4).size(7).right();
    return r.start(std::move(rows));
}


} // namespace norms
