#pragma once

#include "db/dataset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace app {
class Session;
}
namespace reporting {
class DataSource;
class Document;
}

namespace norms {

// What "Kumulace surovin z norem" does to data: the canteen's stored recalculations listed, a
// selection of them summed per article and day with each diner group's share, revised, stored
// into prackalv under the next identv and printed; the selection printed or deleted.
// Widget-free; the list window and the revision window only show the datasets.
class NormAccumulation {
public:
    explicit NormAccumulation(app::Session& s);

    // The canteen's recalculations, one row per ident: datum, typjid, popis, pocet, skupina, ident.
    db::Dataset& list() { return list_; }
    void reloadList();
    // List rows (positions in list()) with the date of this row, in order.
    QList<int> rowsOfDate(int row) const;

    // "{popis}({pocet}/{skupina}), " for each selected row in list order, trimmed, the final ","
    // dropped.
    QString description(const QList<int>& selected) const;

    // "Tisk kumul.surovin" up to the revision window: false when nothing was selected (told).
    bool accumulate(const QList<int>& selected);
    // The accumulation being prepared (_normvydz), one row per article and day, by jkpov.
    db::Dataset& revision() { return revision_; }
    const QString& accumulatedDescription() const { return description_; }
    // "revize": a quantity typed by the user; anything but a number of zero or more is refused
    // with the message and the row keeps its value.
    bool revise(int row, const QString& text);
    // "potvrdit": stored into prackalv under the next identv (0 when it could not be, told); the
    // list reloaded on the remembered row. The window then shows confirmedPrint().
    int confirm();
    // Tnormtisk of the accumulation confirmed last; nothing before a confirmation.
    std::shared_ptr<reporting::Document> confirmedPrint() const { return confirmed_; }
    // The recalculations (ident) the last selection was made of.
    const QList<int>& selectedIdents() const { return idents_; }
    int rememberedRow() const { return remembered_; }

    // "Opis přepoč.norem": Ttisknoutnorma of the selected recalculations; nothing when nothing was
    // selected (told).
    std::shared_ptr<reporting::Document> printRecalculations(const QList<int>& selected);
    // "Smazat normu": asks, deletes; false when the user kept them or there was nothing to delete.
    bool deleteRecalculations(const QList<int>& selected, int current);

    // The rows Tnormtisk runs over for an accumulation already in _normvydz.
    std::shared_ptr<const reporting::DataSource> printRows();
    // The date of the list's last row (the print's title).
    QDate lastListDate() const;

private:
    bool selectRecalculations(const QList<int>& selected);
    void computeShares();

    app::Session& s_;
    db::Dataset list_;
    db::Dataset revision_;
    QString description_;
    int remembered_ = -1;
    QList<int> idents_;   // of the last selection
    std::shared_ptr<reporting::Document> confirmed_;
};

} // namespace norms
