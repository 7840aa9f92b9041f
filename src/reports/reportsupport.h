#pragma once

#include "core/decimal.h"
#include "reports/choices.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class Connection;
class ResultSet;
}
namespace reporting {
class Document;
class Band;
}

namespace reports {

// The statements of a report that read the whole history may run longer than the connection's
// read timeout: they wait as long as a report may take. After a moment of waiting `notice` is
// called, again and again until the statement ends: the windows show the working window with
// "přerušit" and return false once it was pressed, which cancels the statement on the server
// (db::Connection::kInterrupted); the report then shows nothing. They also sort and group in
// memory however many cards there are (withWorkMemory).
class LongStatements {
public:
    explicit LongStatements(db::Connection& c, std::function<bool()> notice = {});
    void exec(const QString& statement);
    db::ResultSet query(const QString& statement);
    bool cancelled() const { return cancelled_; }

private:
    bool waiting();
    db::Connection& c_;
    std::function<bool()> notice_;
    qint64 started_ = 0;
    bool cancelled_ = false;
};

// The statement with the server's memory for temporary tables and sorting raised while it runs.
QString withWorkMemory(const QString& statement);

// The lines of one statement.
QString statement(const QStringList& lines);
// The article-mask condition as its line and a line "and"; nothing without a mask.
QStringList maskLines(const QString& mask);

// Tkonec and Tobraty print with a decimal point.
QString pointNumber(double value, const QString& pattern);
// The reports' sums are exact (core::Money, core::Quantity), and so is their display.
template <int Places, class Kind>
QString pointNumber(core::Fixed<Places, Kind> value, const QString& pattern) {
    return value.format(pattern).replace(',', '.');
}

// The movement table as the per-card sums read it: through the covering index of the card sums
// where it exists (a narrow pass in card order); otherwise the server is told not to walk the card
// index for grouping (a million look-ups instead of one pass over the table).
QString movementsForCardSums(db::Connection& c);
// The movement table as the sums of a range of days read it: along the index of the days where it
// exists (the days' rows only), otherwise as movementsForCardSums.
struct MovementTables {
    QString cardSums, period;
};
MovementTables movementTables(db::Connection& c);

// The page footer every stock report prints: the page number at the right.
void addPageNumber(reporting::Band& footer);

} // namespace reports
