/*
 * Builds the look-ahead of raw-material shortages for the active canteen and prints it. compute
 * sets today's total positive card stock per article against the day-by-day needs in prackal
 * within the period and finds, per article, the first day its running need exceeds that stock.
 * report lays those rows out through ShortageSource, and print validates the period, computes,
 * builds the report and saves it as a PDF in the data folder.
 */
#include "norms/shortage.h"

#include "app/session.h"
#include "core/decimal.h"
#include "db/sqltext.h"
#include "reporting/datasource.h"
#include "reporting/document.h"
#include "reporting/report.h"

#include <QHash>

namespace norms {

namespace {
const QString kCaption = QStringLiteral("Talírka");

QString dayText(const QDate& d) { return d.toString("d.M.yyyy"); }

// The shortages as report rows.
class ShortageSource : public reporting::DataSource {
public:
    explicit ShortageSource(QVector<Shortage> rows) : rows_(std::move(rows)) {}
    int rowCount() const override { return int(rows_.size()); }
    // Lookup ignores case, and the position in columns() is the number value() switches on, so the
    // two must stay in the same order.
    int columnIndex(const QString& column) const override { return columns().indexOf(column.toLower()); }
    QVariant value(int row, int column) const override {
        const Shortage& s = rows_[row];
        switch (column) {
        case 0: return s.jkpov;
        case 1: return s.text;
        case 2: return s.mj;
        // The report's fields take doubles.
        case 3: return s.stock.toDouble();
        case 4: return s.from;
        case 5: return s.shortThatDay.toDouble();
        case 6: return s.shortByEnd.toDouble();
        }
        return {};
    }

private:
    static const QStringList& columns() {
        static const QStringList c{"jkpov", "text", "mj", "stav", "od", "chybi", "chybicelkem"};
        return c;
    }
    QVector<Shortage> rows_;
};
} // namespace

QVector<Shortage> ShortagePreview::compute(const QDate& od, const QDate& to) const {
    auto& c = s_.conn();
    QHash<QString, core::Quantity> stock;
    const auto cards = c.query("select jkpov, sum(mnoz) as celkem from sklkarta where mnoz > 0 group by jkpov");
    // Stock is one current total per article, not per day; an article without cards gets a
    // default-constructed quantity from value().
    for (int r = 0; r < cards.rowCount(); ++r) stock[cards.textAt(r, 0)] = cards.decimalAt<core::Quantity>(r, 1);

    const auto needs = c.query("select jkpov, max(text) as text, max(mj) as mj, date(datum) as den, sum(celkem) as "
                               "potreba from prackal where oznac = " +
                               sql::q(s_.aktOznac) + " and datum >= " + sql::datetime(od) +
                               " and datum < " + sql::datetime(to.addDays(1)) +
                               " group by jkpov, den order by jkpov, den");
    QVector<Shortage> out;
    // Rows come sorted by article and day, so the inner loop consumes one article's rows and
    // leaves r on the next article; no increment is needed here.
    for (int r = 0; r < needs.rowCount();) {
        const QString jkpov = needs.textAt(r, 0);
        const core::Quantity inStock = stock.value(jkpov);
        Shortage s{jkpov, needs.textAt(r, 1), needs.textAt(r, 2), inStock, {}, {}, {}};
        core::Quantity running;
        for (; r < needs.rowCount() && needs.textAt(r, 0) == jkpov; ++r) {
            running += needs.decimalAt<core::Quantity>(r, 4);
            // Only the first day the running need passes stock is kept. Example: stock 5 and needs
            // 3, 4, 2 give running 3, 7, 9: short from the second day, 2 that day and 4 by the
            // end.
            if (!s.from.isValid() && running > inStock) {
                s.from = needs.at(r, 3).toDate();
                s.shortThatDay = running - inStock;
            }
        }
        // An article whose need never exceeds its stock gives no row.
        if (!s.from.isValid()) continue;
        s.shortByEnd = running - inStock;
        out << s;
    }
    // Ordered by the first short day, then by article.
    std::stable_sort(out.begin(), out.end(), [](const Shortage& a, const Shortage& b) {
        return a.from != b.from ? a.from < b.from : a.jkpov < b.jkpov;
    });
    return out;
}

std::shared_ptr<reporting::Document> ShortagePreview::report(const QDate& od, const QDate& to,
                                                             const QVector<Shortage>& rows) const {
    reporting::Report r("Tfvyhled");
    r.fileTitle = "nedostatek";
    reporting::Band& p = r.pageHeader(20);
    p.text("nadpis", 0, 0, 185, 7, "VÝHLED NEDOSTATKU SUROVIN " + dayText(od) + " - " + dayText(to)).bold().size(12);
    p.text("jidelna", 0, 8, 185, 5, s_.aktNazev).bold();
    p.text("hJkpov", 0, 14, 18, 5, "JKPOV").bold();
    p.text("hText", 19, 14, 60, 5, "Text").bold();
    p.text("hMj", 80, 14, 10, 5, "Mj").bold();
    p.text("hStav", 91, 14, 22, 5, "Zásoba").bold().right();
    p.text("hOd", 115, 14, 22, 5, "Chybí od").bold();
    p.text("hChybi", 138, 14, 22, 5, "Chybí v den").bold().right();
    p.text("hCelkem", 162, 14, 23, 5, "Chybí do konce").bold().right();
    p.hline("carka", 0, 19.5, 185);
    reporting::Band& d = r.detail(5);
    d.alternate = true;
    d.field("jkpov", 0, 0, 18, 5, "jkpov");
    d.field("text", 19, 0, 60, 5, "text");
    d.field("mj", 80, 0, 10, 5, "mj");
    d.field("stav", 91, 0, 22, 5, "stav", "### ##0.0000").right();
    d.field("od", 115, 0, 22, 5, "od");
    d.field("chybi", 138, 0, 22, 5, "chybi", "### ##0.0000").right();
    d.field("chybicelkem", 162, 0, 23, 5, "chybicelkem", "### ##0.0000").right();
    r.pageFooter(6).pageNumber("strana", 100, 1, 85, 4).size(7).right();
    return r.start(std::make_shared<ShortageSource>(rows));
}

QString ShortagePreview::fileName(const QDate& od, const QDate& to) {
    return "nedostatek_" + od.toString("yyyyMMdd") + "_" + to.toString("yyyyMMdd") + ".pdf";
}

ShortagePreview::Printed ShortagePreview::print(const QDate& od, const QDate& to) {
    auto& p = s_.prompter();
    // An invalid day or an end before the start is refused before any query runs.
    if (!od.isValid() || !to.isValid() || od > to) {
        p.tell(kCaption, "Chybné období!", ui::Icon::Warning);
        return {};
    }
    const auto rows = compute(od, to);
    // No shortage gives an information message and no document.
    if (rows.isEmpty()) {
        p.tell(kCaption, "V zadaném období nic nechybí.");
        return {};
    }
    const auto doc = report(od, to, rows);
    const QString path = s_.env.path(core::FileKind::Data, fileName(od, to));
    QString written;
    if (doc->savePdf(path)) {
        written = path;
        p.tell(kCaption, "Výhled uložen do souboru " + path);
    } else {
        p.tell(kCaption, "Výhled nelze uložit do souboru " + path, ui::Icon::Warning);
    }
    // When the PDF cannot be saved, the path comes back empty but the document is still returned.
    return {written, doc};
}

} // namespace norms
