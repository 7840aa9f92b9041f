#include "stock/gridkeys.h"

#include "db/datasetmodel.h"
#include "ui/editorclosing.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace stock {

GridKeyRules::GridKeyRules(ui::DataGrid* grid, std::function<void()> newLine)
    : ui::DataGridDelegate(grid), grid_(grid), newLine_(std::move(newLine)) {
    setBoldColumn(grid->gridDelegate()->boldColumn());
    grid_->setItemDelegate(this);
    // After the view's own connection: the value is in the model when this runs. An editor
    // already closed has nothing more to give.
    connect(this, &QAbstractItemDelegate::commitData, this, [this](QWidget* editor) {
        if (!isOpen(editor)) return;
        const QModelIndex cur = grid_->currentIndex();
        if (cur.isValid() && committed) committed(cur);
    });
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
}

QModelIndex GridKeyRules::step(int direction) const {
    const auto* m = grid_->model();
    const QModelIndex cur = grid_->currentIndex();
    if (!m || m->rowCount() == 0) return {};
    const auto* header = grid_->horizontalHeader();
    const int columns = m->columnCount();
    int row = cur.isValid() ? cur.row() : 0;
    int visual = cur.isValid() ? header->visualIndex(cur.column()) : -1;
    for (;;) {
        visual += direction;
        if (visual >= columns) {
            visual = 0;
            ++row;
        } else if (visual < 0) {
            visual = columns - 1;
            --row;
        }
        if (row < 0 || row >= m->rowCount()) return {};
        const int column = header->logicalIndex(visual);
        if (grid_->isColumnHidden(column)) continue;
        const QModelIndex i = m->index(row, column);
        if (m->flags(i) & Qt::ItemIsEditable) return i;
    }
}

bool GridKeyRules::closeOpenEditor(QWidget* editor) {
    if (!isEditing(editor)) return true;
    // A cell with a validator gets its fixup first, as Qt's own Enter would; what is still not
    // acceptable is not taken.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->validator() && !line->hasAcceptableInput()) {
        QString text = line->text();
        line->validator()->fixup(text);
        line->setText(text);
        if (!line->hasAcceptableInput()) {
            finishEditing(editor, false, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
    }
    // Keep what was typed, as leaving the cell otherwise would. A value the model refused stays
    // in its cell for correction (the model opens it again), so the cursor must not move on.
    bool refused = false;
    QMetaObject::Connection watch;
    if (auto* m = qobject_cast<db::DatasetModel*>(grid_->model()))
        watch = connect(m, &db::DatasetModel::editRejected, this, [&refused] { refused = true; });
    finishEditing(editor, true);
    disconnect(watch);
    return !refused;
}

void GridKeyRules::moveTo(const QModelIndex& index) {
    grid_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid_->scrollTo(index);
}

bool GridKeyRules::eventFilter(QObject* watched, QEvent* event) {
    const bool onGrid = watched == grid_ || watched == grid_->viewport();
    if (event->type() == QEvent::KeyPress) {
        // What the line says about the cell left and the cell entered waits until the key is
        // handled, and is said once.
        ui::EditorClosing messagesWait;
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* editor = onGrid ? nullptr : qobject_cast<QWidget*>(watched);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const int rows = grid_->model() ? grid_->model()->rowCount() : 0;
        const bool lastLine = rows == 0 || grid_->currentIndex().row() >= rows - 1;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (mods != Qt::NoModifier) break;
            if (!closeOpenEditor(editor)) return true;
            const QModelIndex next = step(+1);
            if (next.isValid())
                moveTo(next);
            else if (newLine_)
                newLine_();
            return true;
        }
        case Qt::Key_Down:
            if (mods != Qt::NoModifier || !lastLine) break;
            if (!closeOpenEditor(editor)) return true;
            if (newLine_) newLine_();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            if (!closeOpenEditor(editor)) return true;
            const QModelIndex next = step(key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier) ? +1 : -1);
            if (next.isValid()) moveTo(next);
            return true;
        }
        default: break;
        }
    }
    // The grid's own events are not an editor's: the delegate has nothing to do with them.
    if (onGrid) return false;
    return ui::DataGridDelegate::eventFilter(watched, event);
}

} // namespace stock
