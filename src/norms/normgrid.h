// The grid of norm lines "Založení", "Kalkulace normy" and "Kumulace norem" share, over their logic
// classes' datasets (norms::NormEditor, norms::NormCalculation, norms::NormAccumulation).
#pragma once

#include "db/datasetmodel.h"

#include <QString>

class QWidget;

namespace app {
class Session;
}
namespace ui {
class DataGrid;
}

namespace norms {

// DBGrid1 over `model` with `columns` (the article, its name and unit, the quantities), opened for
// typing in its editable cells, `stretch` taking the room left; a typed quantity the column refuses
// is told with `quantityMessage`, the window's own.
ui::DataGrid* normLineGrid(QWidget* parent, app::Session& s, db::DatasetModel& model,
                           QVector<db::DatasetModel::Column> columns, const QString& stretch,
                           const QString& quantityMessage);

} // namespace norms
