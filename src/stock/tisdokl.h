#pragma once

#include "reporting/report.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QWidget;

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
    // Opens query1 and shows the print in the preview window.
    void preview(app::Session& s, QWidget* parent);
    // The columns the print shows or sums.
    static const QStringList& columns();

private:
    reporting::Report build();

    long long docTotal_ = 0, supplierTotal_ = 0, grandTotal_ = 0;   // hundredths
    std::array<long long, 11> groups_{};                            // groups 1–5 are used
};

} // namespace stock
