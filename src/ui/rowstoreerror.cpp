#include "ui/rowstoreerror.h"

#include "db/datasetmodel.h"
#include "ui/editorclosing.h"
#include "ui/messagedialog.h"
#include "ui/unhandled.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace ui {

void zadne(Prompter& p, const QString& text) {
    Message m = dialogs::zadne();
    m.text = text;
    p.notify(m);
}

bool isQuantityField(const QString& field) {
    for (const char* f : {"UCELKEM", "CELKEM", "MNOZSTVI"})
        if (field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::function<void(const db::Error&)> rowStoreError(Prompter& p, const QString& text) {
    return [&p, text](const db::Error& e) {
        // Characters the database cannot hold are named, not taken for a wrong quantity.
        if (e.number() == db::UnstorableText::errorNumber)
            p.tell("Talírka", e.text(), Icon::Warning);
        else
            zadne(p, text);
    };
}

namespace {

// Opens the cell again with what the user typed. Runs after the view has closed the editor. The
// cell is found by its place: the grid may have been read anew meanwhile (a line added by Enter).
void reopen(QAbstractItemView* view, int row, int column, const QString& typed) {
    if (!view || !view->model() || row < 0 || row >= view->model()->rowCount() || column < 0 ||
        column >= view->model()->columnCount())
        return;
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    view->edit(index);
    for (auto* e : view->viewport()->findChildren<QLineEdit*>()) {
        if (e->isHidden()) continue;
        e->setText(typed);
        e->selectAll();
    }
}

} // namespace

void guardGridEditing(QAbstractItemView& view, db::DatasetModel& model, Prompter& p, const QString& text) {
    model.storeError = rowStoreError(p, text);
    QPointer<QAbstractItemView> v(&view);
    model.conversionError = [v, &p](const db::ConversionError& e) {
        if (isQuantityField(e.field())) p.tell("Talírka SQL", kQuantityEntryText, Icon::Warning);
        else reportUnhandled(v.data(), std::make_exception_ptr(e));
    };
    QObject::connect(&model, &db::DatasetModel::editRejected, &view,
                     [v](const QModelIndex& index, const QVariant& value) {
                         const int row = index.row(), column = index.column();
                         const QString typed = value.toString();
                         // After the editor closed and after the refusal was told: a cell opened
                         // under the box would lose the focus to it and be refused again.
                         EditorClosing::afterwards([v, row, column, typed] { reopen(v.data(), row, column, typed); });
                     });
}

} // namespace ui
