#pragma once

#include "ui/datagrid.h"

#include <QObject>
#include <functional>

namespace stock {

// The keyboard of the document grids, as a store keeper types a delivery note: Enter takes the
// cell and goes to the next editable cell, from the last one of the last line to a new line;
// Tab and Shift+Tab go between the editable cells; Down on the last line (or in an empty grid)
// adds a line by the window's "Nový řádek", which never leaves two blank lines at the end. The
// grid's delegate sees an open editor's keys first, so the rules are that delegate.
class GridKeyRules : public ui::DataGridDelegate {
public:
    GridKeyRules(ui::DataGrid* grid, std::function<void()> newLine);

    // Runs after a cell's value went into the line (the window recalculates the line).
    std::function<void(const QModelIndex&)> committed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The editable cell after (or before) the current one in reading order; invalid at the end.
    QModelIndex step(int direction) const;
    // False when the model refused the typed value.
    bool closeOpenEditor(QWidget* editor);
    void moveTo(const QModelIndex& index);

    ui::DataGrid* grid_;
    std::function<void()> newLine_;
};

} // namespace stock
