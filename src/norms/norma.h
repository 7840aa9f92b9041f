// "Norma", Tform20: the window over norms::NormAccumulation and the cost per portion.
#pragma once

#include "db/datasetmodel.h"
#include "norms/accumulation.h"
#include "ui/guardeddialog.h"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace app {
class Session;
}
namespace ui {
class DataGrid;
}

namespace norms {

// "CENA PORCE PODLE SKUPIN" of accumulation identv (over the recalculations given, else those its
// description names), previewed.
void showCostPerPortion(app::Session& s, int identv, QWidget* parent, const QList<int>& idents = {});

// "Norma": the canteen's stored recalculations; several are selected, accumulated, printed or
// deleted. The data work is NormAccumulation's.
class Tform20 : public ui::GuardedDialog {
    Q_OBJECT
public:
    explicit Tform20(app::Session& s, QWidget* parent = nullptr);
    ~Tform20() override;

    NormAccumulation& accumulation() { return acc_; }
    // Selected list rows in list order.
    QList<int> selectedRows() const;
    void selectAll();
    void selectAllOfDate();
    void clearSelection();
    void accumulate();
    void printRecalculations();
    void deleteRecalculations();

    QLabel* Label1;
    QLabel* Label2;            // the canteen's name
    ui::DataGrid* DBGrid1;
    QPushButton* Button1;      // "Vybrat"
    QToolButton* vyber;        // "výběr"
    QMenu* PopupMenu1;
    QPushButton* Button2;      // "Zrušit výběr"
    QPushButton* Button3;      // "Tisk kumul.surovin"
    QPushButton* Button4;      // "Opis přepoč.norem"
    QPushButton* Button5;      // "Smazat normu"
    QPushButton* Button6;      // "Zpět"

protected:
    void done(int r) override;

private:
    void build();
    void showList(int row);
    QString layoutPath() const;

    app::Session& s_;
    NormAccumulation acc_;
    db::DatasetModel model_;
};

} // namespace norms
