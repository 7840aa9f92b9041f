#pragma once

#include "reports/vyberprot.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace db {
class Connection;
}
namespace reporting {
class Document;
class Band;
}

namespace reports {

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

// The movement table as the per-card sums read it: where the card index exists the server is told
// not to walk it for grouping (a million look-ups instead of one pass over the table).
QString movementsForCardSums(db::Connection& c);

// A work table dropped as both a table and a temporary table.
void dropWorkTable(db::Connection& c, const QString& name);

// A report command's dialog: prepared for its report, its lists loaded, shown; false on "zpět".
bool choose(Tvybptisk& d, PrintKind kind);

// The page footer every stock report prints: the page number at the right.
void addPageNumber(reporting::Band& footer);

} // namespace reports
