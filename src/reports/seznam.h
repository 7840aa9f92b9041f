#pragma once

#include "reports/choices.h"

#include <QDate>
#include <QString>
#include <memory>

namespace app {
class Session;
}
namespace reporting {
class DataSource;
class Document;
}

namespace reports {

// "Seznam dokladů za období": one row per document, by type ("PŘÍJMY" / "VÝDEJE") with type
// totals, receipts optionally by supplier with supplier totals.
struct DocumentListOptions {
    QDate from, to, today;
    bool bySupplier = false;   // "kumulace podle IČO"
    bool supplierTotals = true;   // "   součty podle IČO"
};
std::shared_ptr<reporting::Document> startTseznamdokl(const DocumentListOptions& o, std::shared_ptr<const reporting::DataSource> rows);

// The statement for the dialog's choices; "" when no type is ticked.
QString documentListQuery(const Choices& d);
// The report for the choices; nothing when no type is ticked.
std::shared_ptr<reporting::Document> documentList(app::Session& s, const Choices& d, const QDate& today);

// "Seznam koeficientů": every article with its first basket group and coefficient; no dialog.
std::shared_ptr<reporting::Document> buildTseznamkoef(app::Session& s, const QDate& today);

} // namespace reports
