#pragma once

#include "reports/choices.h"

#include "core/decimal.h"

#include <QDate>
#include <functional>
#include <QString>
#include <QStringList>
#include <memory>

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

// The statement of the report's rows for the dialog's choices, in the printed order; the card
// report's rows carry the grand total in `celkem_vse`. `movements` names the movement table (see
// movementsForCardSums).
QString finalBalanceStatement(const Choices& d, const QString& movements = "vse");

// Runs the statement as a long one. Nothing when the user stopped it in the working window
// (`notice`, see LongStatements).
std::shared_ptr<reporting::Document> finalBalances(app::Session& s, const Choices& d, const QDate& today,
                                                   std::function<bool()> notice = {});

} // namespace reports
