#pragma once

#include "reports/vyberprot.h"

#include "core/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace app {
class Session;
}
namespace reporting {
class DataSource;
class Document;
}

namespace reports {

// "Konečné stavy k datu": the stock held at the end of a day, computed from the movements (receipts
// and card openings up to that day positive, issues negative).

// Tkonec: per article with its cards, quantities, prices and values, and the grand total of the
// articles' net values. The rows carry the article row (card "0") before its cards.
struct FinalBalanceOptions {
    QString title;       // "Konečné stavy ke dni: …" or "Inventurní soupis ke dni: …"
    QDate today;         // "Ze dne:"
    bool jensumar = false;
    core::Money total;
};
std::shared_ptr<reporting::Document> startTkonec(const FinalBalanceOptions& o, std::shared_ptr<const reporting::DataSource> rows);

// tkonec_celkem: quantities only, one line per card (index 2) or per article (index 3).
std::shared_ptr<reporting::Document> startTkonecCelkem(const QDate& today, std::shared_ptr<const reporting::DataSource> rows);

// The statements of both variants for the dialog's choices: the work tables built, the grand total
// read (card report only), the article rows marked and the cards added, the report's rows opened.
struct FinalBalanceStatements {
    QStringList build;
    QString total;
    QStringList complete;
    QString rows;
};
// `movements` names the movement table (see movementsForCardSums).
FinalBalanceStatements finalBalanceStatements(const Tvybptisk& d, const QString& movements = "vse");

// Runs the statements, shows the report, drops the work tables.
void printFinalBalances(app::Session& s, const Tvybptisk& d, const QDate& today, QWidget* parent);

// The menu command (also the picture button "Aktuelní stav").
void Konenstavykdatu1Click(app::Session& s, const QDate& today, QWidget* parent);

} // namespace reports
