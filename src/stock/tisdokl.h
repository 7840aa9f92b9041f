#pragma once

#include "core/decimal.h"
#include "reporting/report.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace app {
class Session;
}

namespace stock {

// "podokl": every receipt and issue of a period, one document after another, grouped by supplier
// when Tag is 1. The by-document report sets query1 and Tag (rows ordered by date and number, or
// by supplier, date and number).
class TFormtisd {
public:
    TFormtisd() = default;
    TFormtisd(const TFormtisd&) = delete;
    TFormtisd& operator=(const TFormtisd&) = delete;

    int Tag = 0;
    QString query1;

    std::shared_ptr<reporting::Document> run(const reporting::DataSource& rows);
    // Page 1 at once; the rest is laid out while the preview shows it, by a print of its own that
    // lives as long as that layout.
    static std::shared_ptr<reporting::Document> start(int tag, std::shared_ptr<const reporting::DataSource> rows);
    // The print over query1's rows: page 1 at once, the rest as the preview shows it.
    std::shared_ptr<reporting::Document> open(app::Session& s) const;
    // The columns the print shows or sums.
    static const QStringList& columns();

private:
    reporting::Report build();

    core::Money docTotal_, supplierTotal_, grandTotal_;
    std::array<core::Money, 11> groups_{};   // groups 1–5 are used
};

} // namespace stock
