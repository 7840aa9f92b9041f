// "Kumulace norem", Tnormvyd: the revision of a norms::NormAccumulation.
#pragma once

#include "db/datasetmodel.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace app {
class Session;
}
namespace ui {
class DataGrid;
}

namespace norms {

class NormAccumulation;

// "Kumulace norem": the summed articles of the selected recalculations; only "revize" can be
// changed. "potvrdit" accepts, "Zpět" drops the accumulation.
class Tnormvyd : public QDialog {
    Q_OBJECT
public:
    Tnormvyd(app::Session& s, NormAccumulation& acc, QWidget* parent = nullptr);

    db::DatasetModel& gridModel() { return model_; }

    QLabel* Label1;
    QLabel* Label2;            // the canteen's name
    ui::DataGrid* DBGrid1;
    QPushButton* Button1;      // "Zpět"
    QPushButton* Button2;      // "potvrdit"

private:
    app::Session& s_;
    db::DatasetModel model_;
};

} // namespace norms
