#pragma once

#include "db/dataset.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

namespace db {

// A grid's view of a Dataset: the chosen columns with their captions and display formats.
// Editing a cell stores the row by its key. A value that is not a number in a numeric column, or
// a number the column (or a column the edit changes with it) cannot hold, throws
// db::ConversionError (the handler of unexpected errors only warns about it) before any statement
// is sent; a row the server refuses, and a text with characters the database cannot hold
// (db::UnstorableText), go to storeError and the edit is not taken.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
        QString format;          // display pattern for numbers, e.g. "## ##0.0000"
        bool editable = false;
        int width = 0;           // pixels, 0 = the grid decides
        Qt::Alignment alignment = {};
        bool nonNegative = false;   // a negative number is turned down like a value that is no number
    };

    explicit DatasetModel(Dataset& ds, QObject* parent = nullptr) : QAbstractTableModel(parent), ds_(&ds) {}

    Dataset& dataset() const { return *ds_; }
    void setColumns(QVector<Column> columns);
    const QVector<Column>& columns() const { return cols_; }
    int columnOf(const QString& field) const;
    // Columns of all fields, captions = field names (for quick grids).

    // Call after the dataset was opened, refreshed or filtered.
    void reload();
    // The same after a reading with the same columns, where the view knew `before` rows: only the
    // rows added or removed are announced and the rest repainted, the columns keep their widths.
    // A reading with other fields is a reload.
    void rowsReplaced(int before);

    std::function<void(const Error&)> storeError;
    // When set, a value that is not a number goes here instead of being thrown (a grid hands it
    // on without unwinding through the view), and the edit is not taken.
    std::function<void(const ConversionError&)> conversionError;
    // The numbers an edit of a row's field brings into other columns of the row (a line's value
    // from its quantity and price), as {column, value}: each must fit its column too.
    std::function<QVector<QPair<QString, double>>(int row, const QString& field, double value)> follows;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text a cell shows, and how it is aligned (0: the view's default).
    QString displayText(int row, int column) const;
    int alignment(int row, int column) const;

signals:
    // An edit that storeError or conversionError turned down, with the value typed.
    void editRejected(const QModelIndex& index, const QVariant& value);

private:
    int fieldOf(int column) const;   // the dataset's field of a grid column, -1 when missing
    bool fits(int row, int field, double value) const;
    QVariant cellValue(int row, int column) const;

    Dataset* ds_;
    QVector<Column> cols_;
    mutable QVector<int> fieldOf_;
    mutable int readingSeen_ = -1;
    QStringList fieldsShown_;   // the dataset's fields at the last reload
    int announced_ = -1;        // the row count told to the views while rows come or go
};

} // namespace db
