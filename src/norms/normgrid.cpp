// The grid of norm lines "Založení", "Kalkulace normy" and "Kumulace norem" share, over their logic
// classes' datasets (norms::NormEditor, norms::NormCalculation, norms::NormAccumulation).
#include "norms/normgrid.h"

#include "app/session.h"
#include "db/error.h"
#include "ui/datagrid.h"

namespace norms {

ui::DataGrid* normLineGrid(QWidget* parent, app::Session& s, db::DatasetModel& model,
                           QVector<db::DatasetModel::Column> columns, const QString& stretch,
                           const QString& quantityMessage) {
    model.setColumns(std::move(columns));
    model.conversionError = [&s, quantityMessage](const db::ConversionError&) {
        s.prompter().tell("Talírka", quantityMessage, ui::Icon::Warning);
    };
    auto* grid = new ui::DataGrid(parent);
    grid->setObjectName("DBGrid1");
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->setDatasetModel(&model);
    grid->setStretchColumn(stretch);
    return grid;
}

} // namespace norms
