#include "reports/reportsupport.h"

#include "core/numformat.h"
#include "db/connection.h"
#include "reporting/report.h"
#include "ui/pracuji.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace reports {

LongStatements::LongStatements(db::Connection& c, QWidget* parent) : c_(c), parent_(parent) {}

LongStatements::~LongStatements() = default;

bool LongStatements::waiting() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (started_ == 0) started_ = now;
    // A quick report shows no window.
    if (!window_ && now - started_ >= 700) {
        window_ = std::make_unique<ui::WorkingWindow>("Sestava se připravuje...", parent_);
        window_->allowCancel("přerušit");
    }
    return !window_ || window_->keepAlive();
}

static db::LongWait longWait(db::Connection& c, const std::function<bool()>& waiting) {
    // Ten times what any other statement may take, and never less than ten minutes.
    return {std::max(600, 10 * c.params().readTimeout), waiting};
}

void LongStatements::exec(const QString& statement) {
    started_ = 0;
    c_.exec(statement, longWait(c_, [this] { return waiting(); }));
}

db::ResultSet LongStatements::query(const QString& statement) {
    started_ = 0;
    return c_.query(statement, longWait(c_, [this] { return waiting(); }));
}

bool LongStatements::cancelled() const { return window_ && window_->cancelled(); }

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

MovementTables movementTables(db::Connection& c) {
    const auto keys = c.query("show keys from vse where key_name in (\"stavkarty\", \"cislpoloz\", \"datumcislo\")");
    bool covering = false, card = false, days = false;
    for (int r = 0; r < keys.rowCount(); ++r) {
        const QString name = keys.textAt(r, 2).toLower(); // Key_name
        covering = covering || name == "stavkarty";
        card = card || name == "cislpoloz";
        days = days || name == "datumcislo";
    }
    MovementTables t;
    t.cardSums = covering ? "vse force index (stavkarty)" : card ? "vse ignore index for group by (cislpoloz)" : "vse";
    t.period = days ? "vse force index (datumcislo)" : t.cardSums;
    return t;
}

QString movementsForCardSums(db::Connection& c) { return movementTables(c).cardSums; }

bool choose(Tvybptisk& d, PrintKind kind) {
    d.prepare(kind);
    d.loadArticles();
    if (kind == PrintKind::ReceivedIssuedByDocument || kind == PrintKind::DocumentList) d.loadSuppliers();
    return d.exec() == QDialog::Accepted;
}

void addPageNumber(reporting::Band& footer) { footer.pageNumber("strana", 100, 1, 85, 4).size(7).right(); }

} // namespace reports
