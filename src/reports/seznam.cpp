/*
 * Builds the list of documents of a period and the list of coefficients. documentListQuery sums
 * the movements of each document into one row. startTseznamdokl lays out bands whose callbacks
 * share one DocumentListState: details add to the type and supplier totals, footers print and
 * reset them, and the type header records when issues begin so that supplier bands stop. That
 * state is handed to start with the rows, so it lives as long as the document. buildTseznamkoef
 * reads the price list directly and keeps no state.
 */
#include "reports/seznam.h"

#include "app/session.h"
#include "core/czechtext.h"
#include "core/numformat.h"
#include "db/sqltext.h"
#include "reporting/document.h"
#include "reports/reportsupport.h"

using reporting::Band;
using reporting::BandContext;

namespace reports {

QString documentListQuery(const Choices& d) {
    const TypeFilter types = d.types;
    if (types.isEmpty()) return {};
    // SUM(celkem) folds all movements of one document into a single row.
    QStringList l{"select cislo, datum, typ, SUM(celkem) as celkem,", "dodavatel, orgjd, cisldokl", "from vse where"};
    l << "(datum >= " + sql::datetime(d.from) + " and datum <= " + sql::datetime(d.to) + ")";
    l << "and " + types.condition;
    const QString supplier = d.supplier;
    if (!supplier.isEmpty()) l << supplier;
    // ico is in the grouping, so one document number under two IČOs prints as two rows.
    l << "group by ico, cislo, datum, typ, dodavatel, orgjd, cisldokl";
    // Sorting by typ puts P before V before Z. With all three ticked, the Z rows come after the
    // issues and so print without supplier groups. kumulace adds the supplier as the second key,
    // which the supplier group needs to break correctly.
    l << (d.kumulace ? "order by typ, dodavatel, cislo, datum, ico" : "order by typ, cislo, datum, ico");
    return statement(l);
}

namespace {

// The running totals and flags of one printing, shared by the band callbacks.
struct DocumentListState {
    DocumentListOptions o;
    core::Money typeTotal, supplierTotal;
    // Set by the first issue header and never cleared for the rest of the document.
    bool issuesReached = false;
};

} // namespace

std::shared_ptr<reporting::Document> startTseznamdokl(const DocumentListOptions& o, std::shared_ptr<const reporting::DataSource> rows) {
    auto st = std::make_shared<DocumentListState>();
    st->o = o;
    // The callbacks hold a raw pointer; st owns the state and goes to start with the report.
    DocumentListState* s = st.get();
    reporting::Report r("Tseznamdokl");
    r.fileTitle = "seznam-dokladu";
    Band& h = r.pageHeader(29);
    h.text("nadpis", 0, 0, 120, 8, "Seznam dokladů za období").bold().size(13);
    h.text("lZeDne", 130, 1, 15, 5, "Ze dne:");
    h.text("zeDne", 145, 1, 40, 5, reporting::dateText(o.today));
    h.text("lOd", 0, 10, 16, 5, "Od data:");
    h.text("od", 16, 10, 25, 5, reporting::dateText(o.from)).bold();
    h.text("lDo", 45, 10, 16, 5, "Do data:");
    h.text("do", 61, 10, 25, 5, reporting::dateText(o.to)).bold();
    h.text("hCislo", 0, 22, 22, 5, "Č.dokladu").bold();
    h.text("hTyp", 23, 22, 8, 5, "Typ").bold();
    h.text("hDatum", 32, 22, 20, 5, "Ze dne:").bold();
    h.text("hDodavatel", 53, 22, 100, 5, "Dodavatel").bold();
    h.text("hCelkem", 155, 22, 30, 5, "Celkem").bold().right();
    h.hline("rule", 0, 28, 185);

    reporting::Group& type = r.group("typ", "typ");
    Band& th = type.setHeader(7);
    th.text("nadpis", 0, 1, 80, 5, "").bold();
    th.beforePrint = [s](BandContext& c) {
        const bool issue = c.string("typ") == "V";
        if (issue) s->issuesReached = true;
        c.setText("nadpis", issue ? "VÝDEJE" : "PŘÍJMY");
        return true;
    };
    Band& tf = type.setFooter(8);
    tf.hline("rule", 120, 0.5, 65);
    tf.text("nadpis", 53, 1.5, 60, 5, "").bold();
    tf.text("celkem", 155, 1.5, 30, 5, "").bold().right();
    tf.beforePrint = [s](BandContext& c) {
        c.setText("nadpis", c.string("typ") == "V" ? "CELKEM VÝDEJE" : "CELKEM PŘÍJMY");
        // "##0" keeps a zero total printed as 0.00.
        c.setText("celkem", s->typeTotal.format("### ##0.00"));
        // Cleared after printing so the next type starts from zero.
        s->typeTotal = {};
        return true;
    };

    // Receipts are grouped by supplier; from the first issue on no supplier group prints.
    const bool suppliers = o.bySupplier && o.supplierTotals;
    // Supplier bands exist only with both kumulace and the supplier totals ticked.
    if (suppliers) {
        reporting::Group& sup = r.group("dodavatel", "dodavatel");
        sup.restartShading = false;
        Band& sh = sup.setHeader(6);
        sh.field("dodavatel", 10, 0.5, 140, 5, "dodavatel").italic();
        // Returning false hides the header. Issue rows and everything after the first issue print
        // no supplier header.
        sh.beforePrint = [s](BandContext& c) { return !s->issuesReached && c.string("typ") != "V"; };
        Band& sf = sup.setFooter(6);
        sf.field("dodavatel", 53, 0.5, 100, 5, "dodavatel").italic();
        sf.text("celkem", 155, 0.5, 30, 5, "").italic().right();
        sf.beforePrint = [s](BandContext& c) {
            // Hidden footers leave supplierTotal unreset, but from that point no supplier footer
            // prints it.
            if (s->issuesReached || c.string("typ") == "V") return false;
            c.setText("celkem", s->supplierTotal.format("### ##0.00"));
            s->supplierTotal = {};
            return true;
        };
    }

    Band& d = r.detail(5);
    d.field("CISLO", 0, 0, 22, 5, "cislo");
    d.field("TYP", 23, 0, 8, 5, "typ");
    d.field("DATUM", 32, 0, 20, 5, "datum");
    d.text("popis", 53, 0, 100, 5, "");
    d.field("celkem", 155, 0, 30, 5, "celkem", "### ###.00").right();
    d.alternate = true;
    d.beforePrint = [s](BandContext& c) {
        QString popis;
        // Issues are described only as "Výdejka". Receipts join the non-empty trimmed supplier,
        // orgjd and cisldokl with spaces, for example "Firma 12 F-7", and a receipt with all three
        // blank reads "Zavedení karty".
        if (c.string("typ") == "V") popis = "Výdejka";
        else {
            QStringList parts;
            for (const char* col : {"dodavatel", "orgjd", "cisldokl"})
                if (!c.string(col).trimmed().isEmpty()) parts << c.string(col).trimmed();
            popis = parts.isEmpty() ? QString("Zavedení karty") : parts.join(' ');
        }
        c.setText("popis", popis);
        const auto v = c.decimal<core::Money>("celkem");
        s->typeTotal += v;
        // Every row adds to both totals, whether or not supplier bands exist.
        s->supplierTotal += v;
        return true;
    };
    r.summary(3).hline("rule", 0, 1, 185);
    addPageNumber(r.pageFooter(6));
    return r.start(std::move(rows), st);
}

std::shared_ptr<reporting::Document> documentList(app::Session& s, const Choices& d, const QDate& today) {
    const QString query = documentListQuery(d);
    if (query.isEmpty()) return {};
    // The whole result is read before the report starts.
    auto rows = std::make_shared<reporting::ResultSetSource>(s.conn().query(query));
    // sdokl becomes supplierTotals.
    return startTseznamdokl({d.from, d.to, today, d.kumulace, d.sdokl}, rows);
}

std::shared_ptr<reporting::Document> buildTseznamkoef(app::Session& s, const QDate& today) {
    auto rows = std::make_shared<reporting::ResultSetSource>(
        s.conn().query(QString("select * from cenik order by nazev collate ") + core::kCzechCollation + ", jkpov, id"));
    reporting::Report r("Tseznamkoef");
    r.fileTitle = "seznam-koeficientu";
    Band& h = r.pageHeader(23);
    h.text("nadpis", 0, 0, 120, 8, "Seznam zadaných koeficientů").bold().size(13);
    h.text("lZeDne", 130, 1, 15, 5, "Ze dne:");
    h.text("zeDne", 145, 1, 40, 5, reporting::dateText(today));
    h.text("hJkpov", 0, 16, 20, 5, "JKPOV").bold();
    h.text("hNazev", 22, 16, 100, 5, "Název").bold();
    h.text("hKos", 125, 16, 15, 5, "Koš").bold().right();
    h.text("hKoef", 145, 16, 30, 5, "Koeficient").bold().right();
    h.hline("rule", 0, 22, 185);
    Band& d = r.detail(5);
    d.field("JKPOV", 0, 0, 20, 5, "jkpov");
    d.field("NAZEV", 22, 0, 100, 5, "nazev");
    d.field("KOS_SKUP", 125, 0, 15, 5, "kos_skup", "##0").right();
    d.field("KOS_KOEF", 145, 0, 30, 5, "kos_koef", "### ###.000").right();
    d.alternate = true;
    r.summary(3).hline("rule", 0, 1, 185);
    addPageNumber(r.pageFooter(6));
    return r.start(std::move(rows));
}

} // namespace reports
