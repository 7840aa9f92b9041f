/*
 * Builds the two period reports of stock movements: one by article (Tprijateobd) and one by
 * document (stock::TFormtisd). Both statements come from periodSelect, which turns the dialog's
 * Choices into one select over vse. receivedIssued streams its rows into a Tprijateobd whose band
 * callbacks share three members: each detail adds its signed quantity and value, the article
 * footer prints them and adds the value into total_, and the next article header clears them. The
 * by-document path first asks documentOrder which index, if any, to force so that rows arrive
 * already in print order.
 */
#include "reports/prijatezaobd.h"

#include "app/session.h"
#include "core/czechtext.h"
#include "core/numformat.h"
#include "db/sqltext.h"
#include "reporting/document.h"
#include "reports/reportsupport.h"
#include "stock/tisdokl.h"

using reporting::Band;
using reporting::BandContext;

namespace reports {

namespace {

// The movements of the period of the ticked types, of the masked articles: only the columns the
// report prints.
QStringList periodSelect(const Choices& d, const TypeFilter& types, const QStringList& columns,
                         const DocumentOrder& order = {}) {
    // The first two lines: the printed columns, then the table, with a forced index only when the
    // order names one.
    QStringList l{"select " + columns.join(", "),
                  order.index.isEmpty() ? QString("from vse where") : "from vse force index (" + order.index + ") where"};
    // A supplier list turns into an "in" condition ending in its own "and" line, so that the mask
    // or date line that follows continues the same where clause.
    if (!order.suppliers.isEmpty()) {
        QStringList quoted;
        for (const QString& s : order.suppliers) quoted << sql::q(s);
        l << "dodavatel in (" + quoted.join(", ") + ")" << "and";
    }
    // maskLines adds either the mask and an "and" line, or nothing, so the date line never starts
    // with "and".
    l << maskLines(d.mask);
    // Both ends of the period are inclusive.
    l << "datum >= " + sql::datetime(d.from) + " and datum <= " + sql::datetime(d.to);
    // The caller has already refused an empty filter, so the condition is never an empty "and".
    l << "and " + types.condition;
    return l;
}

} // namespace

QString receivedIssuedQuery(const Choices& d) {
    const TypeFilter types = d.types;
    // No ticked type gives "", which receivedIssued turns into no document.
    if (types.isEmpty()) return {};
    QStringList l = periodSelect(d, types, Tprijateobd::columns());
    // id keeps movements of one day and document in the order they were written.
    const int by = d.printBy;
    // printBy 1 and 2 (the JKPOV choices of the dialog) sort by JKPOV; 0, 3 and any other value
    // sort by the text in Czech collation.
    l << (by == 1 || by == 2 ? "order by jkpov, cislpoloz, datum, cislo, id" : QString("order by text collate ") + core::kCzechCollation + ", cislpoloz, datum, cislo, id");
    return statement(l);
}

// The index name depends on the order; its existence is checked on the server each time it is
// called.
DocumentOrder documentOrder(db::Connection& c, bool bySupplier) {
    const QString name = bySupplier ? "dodavateldatum" : "datumcislo";
    // Without that index the order stays empty and periodSelect reads plain "from vse where".
    if (c.query("show keys from vse where key_name = " + sql::q(name)).isEmpty()) return {};
    DocumentOrder o{name, {}};
    // The order by date needs only the index name, not a supplier list.
    if (!bySupplier) return o;
    // Along the index this takes a step per supplier.
    const auto rs = c.query("select distinct dodavatel from vse");
    // Every distinct supplier in the whole table, not only in the period, goes into the "in" list.
    for (int r = 0; r < rs.rowCount(); ++r) o.suppliers << rs.textAt(r, 0);
    // No movements at all: the index alone finds nothing as fast.
    if (o.suppliers.isEmpty()) return {};
    return o;
}

QString receivedIssuedByDocumentQuery(const Choices& d, const DocumentOrder& order) {
    const TypeFilter types = d.types;
    if (types.isEmpty()) return {};
    QStringList l = periodSelect(d, types, stock::TFormtisd::columns(), order);
    const QString supplier = d.supplier;
    // The supplier condition from the dialog is appended as it comes, only when one was chosen.
    if (!supplier.isEmpty()) l << supplier;
    // With kumulace the rows come by supplier first, matching the DocumentOrder that
    // receivedIssuedByDocument asks for with the same flag.
    l << (d.kumulace ? "order by dodavatel, datum, cislo, id" : "order by datum, cislo, id");
    return statement(l);
}

reporting::Report Tprijateobd::build() {
    reporting::Report r("Tprijateobd");
    r.fileTitle = "prijate-a-vydane";
    r.title(10).text("nadpis", 0, 1, 185, 8, "Přijaté a vydané za období").bold().size(13);

    // Each column as wide as its widest value and a millimetre apart from the next.
    Band& ch = r.columnHeader(14);
    ch.text("lOd", 0, 0, 26, 5, "Za období od:");
    ch.text("od", 27, 0, 22, 5, reporting::dateText(heading_.from)).bold();
    ch.text("lDo", 51, 0, 8, 5, "do:");
    ch.text("do", 60, 0, 22, 5, reporting::dateText(heading_.to)).bold();
    ch.text("typy", 85, 0, 100, 5, heading_.types);
    ch.text("hDatum", 0, 7, 20, 5, "Datum").bold();
    ch.text("hCislo", 21, 7, 20, 5, "Č.dokladu").bold();
    ch.text("hKarta", 42, 7, 18, 5, "Č.karty").bold();
    ch.text("hText", 61, 7, 41, 5, "Text").bold();
    ch.text("hMnozstvi", 119, 7, 24, 5, "Množství").bold().right();
    ch.text("hCena", 144, 7, 17, 5, "Cena").bold().right();
    ch.text("hCelkem", 162, 7, 23, 5, "Celkem").bold().right();
    ch.hline("hRule", 0, 13, 185);

    reporting::Group& article = r.group("jkpov", "JKPOV");
    Band& h = article.setHeader(6);
    h.text("lZbozi", 0, 1, 14, 5, "Zboží:").bold();
    h.field("jkpov", 14, 1, 30, 5, "JKPOV").bold();
    // Resets the article's sums so each JKPOV group starts from zero.
    h.beforePrint = [this](BandContext&) {
        quantity_ = {};
        value_ = {};
        return true;
    };
    Band& f = article.setFooter(7);
    f.hline("rule", 119, 0.5, 66);
    f.text("lCelkem", 50, 1, 40, 5, "Celkem za období:").bold();
    f.field("jkpov", 92, 1, 20, 5, "JKPOV");
    f.text("mnozstvi", 113, 1, 30, 5, "").bold().right();
    f.text("celkem", 157, 1, 28, 5, "").bold().right();
    f.beforePrint = [this](BandContext& c) {
        // Modes 2 and 3 hide the rule above the article's figures.
        if (mode_ >= 2) c.setVisible("rule", false);
        const core::Quantity q = quantity_.rounded(3);
        // A net quantity that rounds to zero at three places shows and totals a zero value. For
        // example, 5.000 received for 100.00 and 5.000 issued for 98.00 leave quantity 0.000, so
        // the footer prints 0.00 and total_ grows by nothing instead of 2.00.
        const core::Money v = q.isZero() ? core::Money() : value_;
        c.setText("mnozstvi", q.format("### ###.000"));
        c.setText("celkem", v.format("### ###.00"));
        // total_ therefore sums only what the article footers printed.
        total_ += v;
        return true;
    };

    Band& d = r.detail(5);
    d.field("DATUM", 0, 0, 20, 5, "DATUM");
    d.field("CISLO", 21, 0, 20, 5, "CISLO");
    d.field("CISLPOLOZ", 42, 0, 18, 5, "CISLPOLOZ");
    d.field("TEXT", 61, 0, 41, 5, "TEXT");
    d.field("MJ", 103, 0, 12, 5, "MJ");
    d.field("TYP", 115, 0, 4, 5, "TYP");
    d.field("MNOZSTVI", 119, 0, 24, 5, "MNOZSTVI", "### ###.000").right();
    d.field("NAKUPCENA", 144, 0, 17, 5, "NAKUPCENA", "### ###.00").right();
    d.field("CELKEM", 162, 0, 23, 5, "CELKEM", "### ###.00").right();
    d.alternate = true;
    d.beforePrint = [this](BandContext& c) {
        // Only type "V" counts as an issue and subtracts; every other type adds.
        const int sign = c.string("TYP") == "V" ? -1 : 1;
        quantity_ += c.decimal<core::Quantity>("MNOZSTVI") * sign;
        value_ += c.decimal<core::Money>("CELKEM") * sign;
        return true;
    };

    Band& sum = r.summary(8);
    sum.hline("rule", 119, 1, 66);
    sum.text("lCelkem", 57, 2, 60, 5, "Celkem:").bold();
    sum.text("celkem", 145, 2, 40, 5, "").bold().right();
    // The grand total is read after the last article footer has added into it.
    sum.beforePrint = [this](BandContext& c) {
        c.setText("celkem", total_.format("### ###.00"));
        return true;
    };
    addPageNumber(r.pageFooter(6));
    return r;
}

// JKPOV is selected though not printed in the detail, because the article group breaks on it.
const QStringList& Tprijateobd::columns() {
    static const QStringList c{"DATUM", "CISLO", "CISLPOLOZ", "TEXT", "MJ", "TYP", "MNOZSTVI", "NAKUPCENA", "CELKEM", "JKPOV"};
    return c;
}

// The band callbacks capture this, so the report object is created shared and handed to start with
// the rows; it must live as long as the document prints.
std::shared_ptr<reporting::Document> Tprijateobd::start(PeriodHeading heading, int mode,
                                                        std::shared_ptr<const reporting::DataSource> rows) {
    auto report = std::make_shared<Tprijateobd>(std::move(heading), mode);
    return report->build().start(std::move(rows), report);
}

std::shared_ptr<reporting::Document> receivedIssued(app::Session& s, const Choices& d) {
    const QString query = receivedIssuedQuery(d);
    if (query.isEmpty()) return {};
    // The rows are streamed from the server, not read into memory first.
    auto rows = std::make_shared<reporting::StreamSource>(s.conn().stream(query));
    // printBy doubles as the report mode that decides the footer rule.
    return Tprijateobd::start({d.from, d.to, d.types.readable}, d.printBy, std::move(rows));
}

std::shared_ptr<reporting::Document> receivedIssuedByDocument(app::Session& s, const Choices& d) {
    // Checked before documentOrder, which would otherwise query the server for an empty report.
    if (d.types.isEmpty()) return {};
    const QString query = receivedIssuedByDocumentQuery(d, documentOrder(s.conn(), d.kumulace));
    auto rows = std::make_shared<reporting::StreamSource>(s.conn().stream(query));
    // Nothing in the period is told, not printed as an empty frame.
    if (!rows->hasRow(0)) return std::make_shared<reporting::Document>();
    // kumulace selects mode 1 of the by-document form, otherwise mode 0.
    return stock::TFormtisd::start(d.kumulace ? 1 : 0, rows);
}

} // namespace reports
