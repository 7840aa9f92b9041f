#pragma once

#include "reports/vyberprot.h"

#include <QDate>
#include <QString>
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

// "Seznam dokladů za období": one row per document, by type ("PŘÍJMY" / "VÝDEJE") with type
// totals, receipts optionally by supplier with supplier totals.
struct DocumentListOptions {
    QDate from, to, today;
    bool bySupplier = false;   // "kumulace podle IČO"
    bool supplierTotals = true;   // "   součty podle IČO"
};
std::shared_ptr<reporting::Document> startTseznamdokl(const DocumentListOptions& o, std::shared_ptr<const reporting::DataSource> rows);

// The statement for the dialog's choices; "" when no type is ticked.
QString documentListQuery(const Tvybptisk& d);
void printDocumentList(app::Session& s, const Tvybptisk& d, const QDate& today, QWidget* parent);
void Seznamdokladzaobdob1Click(app::Session& s, const QDate& today, QWidget* parent);

// "Seznam koeficientů": every article with its first basket group and coefficient; no dialog.
std::shared_ptr<reporting::Document> buildTseznamkoef(app::Session& s, const QDate& today);
void Seznamkoeficient1Click(app::Session& s, const QDate& today, QWidget* parent);

} // namespace reports
