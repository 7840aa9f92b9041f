#pragma once

#include "reports/vyberprot.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace db {
class Connection;
class ResultSet;
}
namespace ui {
class WorkingWindow;
}
namespace reporting {
class Document;
class Band;
}

namespace reports {

// The statements of a report that read the whole history may run longer than the connection's
// read timeout: they wait as long as a report may take. After a moment the working window shows,
// with a button that cancels the statement on the server; the report then shows nothing.
class LongStatements {
public:
    LongStatements(db::Connection& c, QWidget* parent);
    ~LongStatements();
    void exec(const QString& statement);
    db::ResultSet query(const QString& statement);
    bool cancelled() const;

private:
    bool waiting();
    db::Connection& c_;
    QWidget* parent_;
    std::unique_ptr<ui::WorkingWindow> window_;
    qint64 started_ = 0;
};

// The lines of one statement.
QString statement(const QStringList& lines);
// The article-mask condition as its line and a line "and"; nothing without a mask.
QStringList maskLines(const QString& mask);

// Tkonec and Tobraty print with a decimal point.
QString pointNumber(double value, const QString& pattern);

// Sums kept exact: hundredths of money, ten-thousandths of quantities.
long long units(double value, int places);
double fromUnits(long long units, int places);
// A quantity in ten-thousandths rounded to three places, halves away from zero, still in
// ten-thousandths.
long long roundQuantity3(long long tenThousandths);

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

// A report command's dialog: prepared for its report, its lists loaded, shown; false on "zpět".
bool choose(Tvybptisk& d, PrintKind kind);

// The page footer every stock report prints: the page number at the right.
void addPageNumber(reporting::Band& footer);

} // namespace reports
