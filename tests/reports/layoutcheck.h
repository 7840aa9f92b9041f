#pragma once

// Where the texts of a printed page collide, measured with the fonts the pages paint with.
#include "reporting/document.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>

namespace reports_test {

// Each problem as "band.item ..." : a text wider than its place (cut off when painted), or two
// texts of one band on the same line closer than 1 mm. Wrapped texts and the names in `mayCut`
// (free texts such as an article name) are not measured against their place.
inline QStringList crowdedTexts(const reporting::Document& d, int page, const QStringList& mayCut = {}) {
    using reporting::ItemKind;
    QStringList out;
    const auto shown = d.pageAt(page);
    for (const reporting::PlacedBand& pb : shown->bands) {
        const reporting::Band& band = d.bands[pb.band];
        struct Ink {
            QString name;
            QRectF place;
            double left, right;
        };
        std::vector<Ink> inks;
        for (int i = 0; i < int(band.items.size()); ++i) {
            const reporting::Item& it = band.items[i];
            if (it.kind == ItemKind::HLine || it.kind == ItemKind::Frame || it.wrap) continue;
            const QString t = d.textOf(pb, i);
            if (t.isEmpty()) continue;
            const QRectF r = d.itemRect(pb, i);
            // Fonts paint in 1/100 mm.
            const double w = QFontMetricsF(reporting::qtFont(it.font)).horizontalAdvance(t) / 100.0;
            if (w > r.width() + 0.01 && !mayCut.contains(it.name))
                out << QString("%1.%2 \"%3\" needs %4 mm, has %5 mm")
                           .arg(band.name, it.name, t)
                           .arg(w, 0, 'f', 1)
                           .arg(r.width(), 0, 'f', 1);
            double left = r.left();
            if (it.align & Qt::AlignRight) left = r.right() - w;
            else if (it.align & Qt::AlignHCenter) left = r.center().x() - w / 2;
            inks.push_back({it.name, r, std::max(left, r.left()), std::min(left + w, r.right())});
        }
        for (size_t a = 0; a < inks.size(); ++a)
            for (size_t b = a + 1; b < inks.size(); ++b) {
                const Ink& x = inks[a];
                const Ink& y = inks[b];
                const bool sameLine = x.place.top() < y.place.bottom() && y.place.top() < x.place.bottom();
                if (!sameLine) continue;
                const double gap = std::max(y.left - x.right, x.left - y.right);
                if (gap < 1.0)
                    out << QString("%1.%2 and %3 are %4 mm apart").arg(band.name, x.name, y.name).arg(gap, 0, 'f', 1);
            }
    }
    return out;
}

} // namespace reports_test
