#pragma once

#include "reporting/report.h"
#include "reports/choices.h"

#include <QDate>
#include <QString>
#include <memory>

namespace app {
class Session;
}
namespace db {
class Connection;
}

namespace reports {

// The heading of a period report: the period as the dialog shows it and the readable type list.
struct PeriodHeading {
    QDate from, to;
    QString types;
};

// "Přijaté a vydané za období": the movements of a period by article, each article with its net
// quantity and value (issues negative), and the grand total of the articles' values. Modes 0 and
// 1 draw a rule above each article's figures.
class Tprijateobd {
public:
    Tprijateobd(PeriodHeading heading, int mode) : heading_(std::move(heading)), mode_(mode) {}
    Tprijateobd(const Tprijateobd&) = delete;
    Tprijateobd& operator=(const Tprijateobd&) = delete;

    // Page 1 at once, the rest while the preview shows it.
    static std::shared_ptr<reporting::Document> start(PeriodHeading heading, int mode,
                                                      std::shared_ptr<const reporting::DataSource> rows);
    // The columns it prints or sums.
    static const QStringList& columns();

private:
    reporting::Report build();
    PeriodHeading heading_;
    int mode_;
    core::Quantity quantity_;   // the current article
    core::Money value_;         // the current article
    core::Money total_;         // the printed article values
};

// The statement of the by-item report; "" when no type is ticked.
QString receivedIssuedQuery(const Choices& d);

// How the movements of the document print are read in its order, so that its first rows come at
// once however long the period: along the index of that order (a range of days, or the range of
// days of each supplier in turn). Without the indexes the server sorts the period first.
struct DocumentOrder {
    QString index;          // "" without a usable index
    QStringList suppliers;  // every supplier of the movements, for the order by supplier
};
DocumentOrder documentOrder(db::Connection& c, bool bySupplier);
// The statement of the period document print; "" when neither type is ticked.
QString receivedIssuedByDocumentQuery(const Choices& d, const DocumentOrder& order = {});

// The reports for the dialog's choices; nothing when no type is ticked. A period without
// movements gives the by-document report no page (the user is told there is nothing to print).
std::shared_ptr<reporting::Document> receivedIssued(app::Session& s, const Choices& d);
std::shared_ptr<reporting::Document> receivedIssuedByDocument(app::Session& s, const Choices& d);

} // namespace reports
