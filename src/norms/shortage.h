#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <memory>

namespace app {
class Session;
}
namespace reporting {
class Document;
}

namespace norms {

// One article the stored recalculations of a period need more of than its cards hold.
struct Shortage {
    QString jkpov, text, mj;
    core::Quantity stock;         // over the article's cards with a positive balance
    QDate from;                   // the first day the running need exceeds the stock
    core::Quantity shortThatDay;  // running need minus stock on that day
    core::Quantity shortByEnd;    // the whole period's need minus stock
};

// "Výhled nedostatku surovin": the canteen's recalculations dated in a period, summed per article
// and day, against the stock. Widget-free.
class ShortagePreview {
public:
    explicit ShortagePreview(app::Session& s) : s_(s) {}

    // Ordered by the first short day, then by article.
    QVector<Shortage> compute(const QDate& od, const QDate& to) const;
    std::shared_ptr<reporting::Document> report(const QDate& od, const QDate& to, const QVector<Shortage>& rows) const;
    static QString fileName(const QDate& od, const QDate& to);
    // "Tisk": a wrong period or nothing short is told (no report); otherwise the report is saved
    // as a PDF among the data files (the path told) for the window to preview. `path` is the
    // file written, "" when it could not be.
    struct Printed {
        QString path;
        std::shared_ptr<reporting::Document> doc;
    };
    Printed print(const QDate& od, const QDate& to);

private:
    app::Session& s_;
};

} // namespace norms
