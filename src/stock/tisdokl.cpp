/*
 * Lays out the list of a period's documents. With Tag 1 an outer supplier group is added. Each
 * document number gets a header and a totals footer, each line gets one detail band, and a summary
 * shows the grand total. The bands' beforePrint callbacks share member Money totals: group headers
 * reset them, each detail line adds to them, and footers print them. The totals are only right if
 * headers print before their details and footers after. run lays out everything at once, while
 * start hands a fresh print object to a layout that continues later.
 */
#include "stock/tisdokl.h"

#include "app/session.h"
#include "core/numformat.h"
#include "reporting/document.h"
#include "stock/qtisk2.h"

using reporting::Band;
using reporting::BandContext;
using namespace stock::docprint;

namespace stock {

namespace {

// Any TYP other than "P" counts as an issue, an empty one included.
bool isIssue(const BandContext& c) { return c.string("TYP") != "P"; }

} // namespace

reporting::Report TFormtisd::build() {
    reporting::Report r("podokl");
    r.fileTitle = "seznam-dokladu";
    r.printIfEmpty = true;

    // Only with Tag 1 is the supplier group added, and it is added before the document group. That
    // places it outside the document group, so its subtotal spans all of a supplier's documents.
    if (Tag == 1) {
        reporting::Group& sup = r.group("dodavatel", "dodavatel");
        Band& h = sup.setHeader(9);
        h.field("ico", 0, 2, 25, 6, "ico").bold().size(10);
        h.field("dodavatel", 27, 2, 150, 6, "dodavatel").bold().size(11);
        h.beforePrint = [this](BandContext&) {
            supplierTotal_ = {};
            return true;
        };
        Band& f = sup.setFooter(10);
        f.hline("fRule", 0, 1, 185).width(0.4);
        f.field("ico", 0, 2, 25, 6, "ico").bold();
        f.field("dodavatel", 27, 2, 100, 6, "dodavatel").bold();
        f.text("lCelkemDod", 124, 2, 28, 6, "za dodavatele:").right();
        f.text("celkemDod", 153, 2, 20, 6, "").bold().right();
        f.beforePrint = [this](BandContext& c) {
            c.setText("celkemDod", supplierTotal_.format("### ###.00"));
            return true;
        };
    }

    reporting::Group& doc = r.group("cislo", "cislo");
    Band& h = doc.setHeader(42);
    h.hline("hTop", 0, 0.5, 185).width(0.4);
    h.text("nadpis", 3, 2, 80, 7, "").bold().size(13);
    addHeaderBlock(h, 10);
    addColumnTitles(h, 35);
    h.beforePrint = [this](BandContext& c) {
        const bool issue = isIssue(c);
        c.setText("nadpis", issue ? "VÝDEJKA" : "PŘÍJEMKA");
        fillHeaderBlock(c, issue, c.string("POPIS"));
        showColumnTitles(c, issue);
        docTotal_ = {};
        groups_.fill({});
        return true;
    };
    Band& f = doc.setFooter(27);
    addDocumentTotal(f, 5);
    addSignatures(f, 14);
    f.beforePrint = [this](BandContext& c) {
        fillDocumentTotal(c, docTotal_, groups_, 5, isIssue(c));
        return true;
    };

    Band& line = r.detail(5);
    addLineFields(line);
    line.alternate = true;
    line.beforePrint = [this](BandContext& c) {
        const bool issue = isIssue(c);
        showLineFields(c, issue, issue ? "###0.0000" : "## ##0.0000");
        const auto v = c.decimal<core::Money>("CELKEM");
        docTotal_ += v;
        supplierTotal_ += v;
        grandTotal_ += v;
        const int g = int(c.number("SKUPINA"));
        // Only issues split their total by group. A SKUPINA of 0, below 0 or above 5 adds to the
        // three running totals only. Example: an issue line with SKUPINA 3 and CELKEM 120.00 adds
        // 120.00 to docTotal_, supplierTotal_, grandTotal_ and groups_[3].
        if (issue && g >= 1 && g <= 5) groups_[g] += v;
        return true;
    };

    Band& sum = r.summary(10);
    sum.hline("sRule", 0, 1, 185).width(0.4);
    sum.text("lCelkem", 93, 2.5, 50, 6, "Celkem:").bold().right();
    sum.text("celkem", 143, 2.5, 30, 6, "").bold().right();
    sum.beforePrint = [this](BandContext& c) {
        c.setText("celkem", grandTotal_.format("## ### ##0.00"));
        return true;
    };

    addMakerLine(r.pageFooter(6), 1);
    return r;
}

std::shared_ptr<reporting::Document> TFormtisd::run(const reporting::DataSource& rows) {
    // Every total is zeroed first, so a second run on the same object does not carry the previous
    // sums.
    docTotal_ = supplierTotal_ = grandTotal_ = {};
    groups_.fill({});
    return build().run(rows);
}

std::shared_ptr<reporting::Document> TFormtisd::start(int tag, std::shared_ptr<const reporting::DataSource> rows) {
    // A new object for each call: the band callbacks capture its this pointer and add to its
    // totals, so each started layout has totals of its own.
    auto print = std::make_shared<TFormtisd>();
    print->Tag = tag;
    return print->build().start(std::move(rows), print);
}

// The list is built once on first call and shared afterwards.
const QStringList& TFormtisd::columns() {
    static const QStringList c{"CISLO",    "TYP",    "DATUM",     "PROVOZOVNA", "DODAVATEL", "ICO",
                               "ORGJD",    "CISLDOKL", "CISLPOLOZ", "JKPOV",      "TEXT",      "MNOZSTVI",
                               "NAKUPCENA", "CELKEM", "SKUPINA",   "PREVZAL",    "ROZUCTOVAL", "POPIS"};
    return c;
}

std::shared_ptr<reporting::Document> TFormtisd::open(app::Session& s) const {
    return start(Tag, std::make_shared<reporting::StreamSource>(s.conn().stream(query1)));
}

} // namespace stock
