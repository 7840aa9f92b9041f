#include "reports/reportsupport.h"

#include "core/numformat.h"
#include "db/connection.h"
#include "reporting/report.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace reports {

LongStatements::LongStatements(db::Connection& c, std::function<bool()> notice) : c_(c), notice_(std::move(notice)) {}

bool LongStatements::waiting() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (started_ == 0) started_ = now;
    // A quick report shows no window.
    if (!notice_ || now - started_ < 700) return !cancelled_;
    if (!notice_()) cancelled_ = true;
    return !cancelled_;
}

static db::LongWait longWait(db::Connection& c, const std::function<bool()>& waiting) {
    // Ten times what any other statement may take, and never less than ten minutes.
    return {std::max(600, 10 * c.params().readTimeout), waiting};
}

QString withWorkMemory(const QString& statement) {
    // The server's defaults (16 MB for a temporary table, 2 MB to sort) hold the sums of about
    // 20,000 cards; past that every report went through temporary files on disk and took longer
    // per card the more cards there were. Only these statements get more, and only while they run.
    return "set statement tmp_table_size = 268435456, max_heap_table_size = 268435456, sort_buffer_size = 67108864 for\n" +
           statement;
}

void LongStatements::exec(const QString& statement) {
    started_ = 0;
    c_.exec(withWorkMemory(statement), longWait(c_, [this] { return waiting(); }));
}

db::ResultSet LongStatements::query(const QString& statement) {
    started_ = 0;
    return c_.query(withWorkMemory(statement), longWait(c_, [this] { return waiting(); }));
}

QString statement(const QStringList& lines) { return lines.join('\n'); }

QStringList maskLines(const QString& mask) {
    if (mask.isEmpty()) return {};
    return {mask, "and"};
}

QString pointNumber(double value, const QString& pattern) {
    return core::formatNumber(value, pattern).replace(',', '.');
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

void addPageNumber(reporting::Band& footer) { footer.pageNumber("strana", 100, 1, 85, 4).size(7).right(); }

} // namespace reports
