#pragma once

#include "reports/choices.h"
#include "reports/reportsupport.h"

#include <QDate>
#include <functional>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace app {
class Session;
}
namespace db {
class ResultSet;
}
namespace reporting {
class DataSource;
class Document;
}

namespace reports {

// What one key (a card, or an article in modes 2 and 3) moved: quantities and values, before the
// period and within it.
struct Turnover {
    core::Quantity pocmnoz, prijmy, vydeje;      // before the period: receipts less issues
    core::Money pockc, prijmykc, vydejekc;       // the receipts' value counts only with a quantity
    bool anyReceipt = false, anyIssue = false;   // within the period
    core::Money openingValue() const { return pockc; }
    core::Quantity openingQuantity() const { return pocmnoz; }
};

struct TurnoverTotals {
    core::Money opening, receipts, issues;
};

// The figures per key as the passes over the movements read them; the totals of the summary
// are their sums.
struct TurnoverFigures {
    QHash<QString, Turnover> byKey;
    TurnoverTotals totals;
};
// Adds the figures of one pass (its columns: the key first, then any of the figures by name).
void readTurnovers(const db::ResultSet& rs, TurnoverFigures& into);

// The statements: the base rows (the cards), the passes over the movements (the history before
// the period along the card index, the period's days along the index of days).
struct TurnoverStatements {
    QString base;
    QStringList movements;
};
// `tables` names the movement table of each pass (see movementTables).
TurnoverStatements turnoverStatements(const Choices& d, const MovementTables& tables = {"vse", "vse"});

struct TurnoverOptions {
    QDate from, to;
    int mode = 0;          // " Tisk podle " 0–3
    bool jennenul = true;
    bool jensumar = false;
};

// Tobraty: per card or article the opening balance, receipts, issues and the closing balance,
// each as a quantity and a value, on two lines.
std::shared_ptr<reporting::Document> startTobraty(const TurnoverOptions& o, std::shared_ptr<const TurnoverFigures> figures,
                                                  std::shared_ptr<const reporting::DataSource> base);

// "Obraty za období" for the choices; nothing when the user stopped it in the working window.
std::shared_ptr<reporting::Document> turnovers(app::Session& s, const Choices& d, std::function<bool()> notice = {});

} // namespace reports
