#include "reports/prijatezaobd.h"

#include "app/session.h"
#include "core/czechtext.h"
#include "core/numformat.h"
#include "db/sqltext.h"
#include "reporting/document.h"
#include "reporting/preview.h"
#include "reports/reportsupport.h"
#include "stock/tisdokl.h"

using reporting::Band;
using reporting::BandContext;

namespace reports {

namespace {

// The movements of the period of the ticked types, of the masked articles: only the columns the
// report prints.
QStringList periodSelect(const Tvybptisk& d, const TypeFilter& types, const QStringList& columns,
                         const DocumentOrder& order = {}) {
    QStringList l{"select " + columns.join(", "),
                  order.index.isEmpty() ? QString("from vse where") : "from vse force index (" + order.index + ") where"};
    if (!order.suppliers.isEmpty()) {
        QStringList quoted;
        for (const QString& s : order.suppliers) quoted << sql::q(s);
        l << "dodavatel in (" + quoted.join(", ") + ")" << "and";
    }
    l << maskLines(d.maskCondition());
    l << "datum >= " + sql::datetime(d.fromDate()) + " and datum <= " + sql::datetime(d.toDate());
    l << "and " + types.condition;
    return l;
}

} // namespace

QString receivedIssuedQuery(const Tvybptisk& d) {
    const TypeFilter types = d.types();
    if (types.isEmpty()) return {};
    QStringList l = periodSelect(d, types, Tprijateobd::columns());
    // id keeps movements of one day and document in the order they were written.
    const int by = d.printBy();
    l << (by == 1 || by == 2 ? "order by jkpov, cislpoloz, datum, cislo, id" : QString("order by text collate ") + core::kCzechCollation + ", cislpoloz, datum, cislo, id");
    return statement(l);
}

DocumentOrder documentOrder(db::Connection& c, bool bySupplier) {
    const QString name = bySupplier ? "dodavateldatum" : "datumcislo";
    if (c.query("show keys from vse where key_name = " + sql::q(name)).isEmpty()) return {};
    DocumentOrder o{name, {}};
    if (!bySupplier) return o;
    // Along the index this takes a step per supplier.
    const auto rs = c.query("select distinct dodavatel from vse");
    for (int r = 0; r < rs.rowCount(); ++r) o.suppliers << rs.textAt(r, 0);
    // No movements at all: the index alone finds nothing as fast.
    if (o.suppliers.isEmpty()) return {};
    return o;
}

QString receivedIssuedByDocumentQuery(const Tvybptisk& d, const DocumentOrder& order) {
    const TypeFilter types = d.types();
    if (types.isEmpty()) return {};
    QStringList l = periodSelect(d, types, stock::TFormtisd::columns(), order);
    const QString supplier = d.supplier();
    if (!supplier.isEmpty()) l << supplier;
    l << (d.kumulaceChecked() ? "order by dodavatel, datum, cislo, id" : "order by datum, cislo, id");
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
    h.beforePrint = [this](BandContext&) {
        quantity_ = value_ = 0;
        return true;
    };
    Band& f = article.setFooter(7);
    f.hline("rule", 119, 0.5, 66);
    f.text("lCelkem", 50, 1, 40, 5, "Celkem za období:").bold();
    f.field("jkpov", 92, 1, 20, 5, "JKPOV");
    f.text("mnozstvi", 113, 1, 30, 5, "").bold().right();
    f.text("celkem", 157, 1, 28, 5, "").bold().right();
    f.beforePrint = [this](BandContext& c) {
        if (mode_ >= 2) c.setVisible("rule", false);
        const long long q = roundQuantity3(quantity_);
        const long long v = q == 0 ? 0 : value_;
        c.setText("mnozstvi", core::formatNumber(fromUnits(q, 4), "### ###.000"));
        c.setText("celkem", core::formatNumber(fromUnits(v, 2), "### ###.00"));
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
        const int sign = c.string("TYP") == "V" ? -1 : 1;
        quantity_ += sign * units(c.number("MNOZSTVI"), 4);
        value_ += sign * units(c.number("CELKEM"), 2);
        return true;
    };

    Band& sum = r.summary(8);
    sum.hline("rule", 119, 1, 66);
    sum.text("lCelkem", 57, 2, 60, 5, "Celkem:").bold();
    sum.text("celkem", 145, 2, 40, 5, "").bold().right();
    sum.beforePrint = [this](BandContext& c) {
        c.setText("celkem", core::formatNumber(fromUnits(total_, 2), "### ###.00"));
        return true;
    };
    addPageNumber(r.pageFooter(6));
    return r;
}

const QStringList& Tprijateobd::columns() {
    static const QStringList c{"DATUM", "CISLO", "CISLPOLOZ", "TEXT", "MJ", "TYP", "MNOZSTVI", "NAKUPCENA", "CELKEM", "JKPOV"};
    return c;
}

std::shared_ptr<reporting::Document> Tprijateobd::start(PeriodHeading heading, int mode,
                                                        std::shared_ptr<const reporting::DataSource> rows) {
    auto report = std::make_shared<Tprijateobd>(std::move(heading), mode);
    return report->build().start(std::move(rows), report);
}

void printReceivedIssued(app::Session& s, const Tvybptisk& d, QWidget* parent) {
    const QString query = receivedIssuedQuery(d);
    if (query.isEmpty()) return;
    auto rows = std::make_shared<reporting::StreamSource>(s.conn().stream(query));
    reporting::preview(Tprijateobd::start({d.fromDate(), d.toDate(), d.types().readable}, d.printBy(), std::move(rows)),
                       s.prompter(), parent);
}

void printReceivedIssuedByDocument(app::Session& s, const Tvybptisk& d, QWidget* parent) {
    if (d.types().isEmpty()) return;
    const QString query = receivedIssuedByDocumentQuery(d, documentOrder(s.conn(), d.kumulaceChecked()));
    auto rows = std::make_shared<reporting::StreamSource>(s.conn().stream(query));
    // Nothing in the period is told, not printed as an empty frame.
    reporting::preview(rows->hasRow(0) ? stock::TFormtisd::start(d.kumulaceChecked() ? 1 : 0, rows) : nullptr,
                       s.prompter(), parent);
}

void Pjmyavdejezaobdob1Click(app::Session& s, QWidget* parent) {
    Tvybptisk d(s, parent);
    if (choose(d, PrintKind::ReceivedIssuedByItem)) printReceivedIssued(s, d, parent);
}

void Pijatavydanzaobdobdokladov1Click(app::Session& s, QWidget* parent) {
    Tvybptisk d(s, parent);
    if (choose(d, PrintKind::ReceivedIssuedByDocument)) printReceivedIssuedByDocument(s, d, parent);
}

} // namespace reports
