#include "reports/reportsupport.h"

#include "core/numformat.h"
#include "db/connection.h"
#include "reporting/report.h"

#include <cmath>

namespace reports {

QString statement(const QStringList& lines) { return lines.join('\n'); }

QStringList maskLines(const QString& mask) {
    if (mask.isEmpty()) return {};
    return {mask, "and"};
}

QString pointNumber(double value, const QString& pattern) {
    return core::formatNumber(value, pattern).replace(',', '.');
}

namespace {
long long scale(int places) {
    long long s = 1;
    for (int i = 0; i < places; ++i) s *= 10;
    return s;
}
} // namespace

long long units(double value, int places) { return std::llround(value * double(scale(places))); }

double fromUnits(long long u, int places) { return double(u) / double(scale(places)); }

long long roundQuantity3(long long q) {
    const long long tenth = (std::llabs(q) + 5) / 10 * 10;
    return q < 0 ? -tenth : tenth;
}

QString movementsForCardSums(db::Connection& c) {
    const bool indexed = !c.query("show keys from vse where key_name = \"cislpoloz\"").isEmpty();
    return indexed ? "vse ignore index for group by (cislpoloz)" : "vse";
}

void dropWorkTable(db::Connection& c, const QString& name) {
    c.exec("drop table if exists " + name);
    c.exec("drop temporary table if exists " + name);
}

bool choose(Tvybptisk& d, PrintKind kind) {
    d.prepare(kind);
    d.loadArticles();
    if (kind == PrintKind::ReceivedIssuedByDocument || kind == PrintKind::DocumentList) d.loadSuppliers();
    return d.exec() == QDialog::Accepted;
}

void addPageNumber(reporting::Band& footer) { footer.pageNumber("strana", 100, 1, 85, 4).size(7).right(); }

} // namespace reports
