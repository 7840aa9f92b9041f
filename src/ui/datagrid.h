#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStaticText>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

namespace db {
class DatasetModel;
}

namespace ui {

// Paints the selected row light green with black text and one column in bold.
class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setBoldColumn(int column) { bold_ = column; }
    int boldColumn() const { return bold_; }
    // The option a cell is painted with (colours and font as the user sees them).
    QStyleOptionViewItem optionFor(const QStyleOptionViewItem& base, const QModelIndex& index) const;
    // A window's own colours for a cell, applied last (the shortage lines).
    std::function<void(QStyleOptionViewItem*, const QModelIndex&)> cellStyle;
    // A window's own settings of a cell editor (a validator for a number column).
    std::function<void(QWidget* editor, const QModelIndex&)> editorCreated;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The background and the text of a cell, each text laid out once and kept: a grid repaints its
    // cells at every cursor move, and laying the same texts out again is most of that work.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Ends the editing of a cell once, whoever asks first (a key, the focus leaving, a command):
    // the value goes into the model unless `commit` is false, then the editor closes. Messages
    // about the value wait until the editor is gone (EditorClosing).
    void finishEditing(QWidget* editor, bool commit = true,
                       QAbstractItemDelegate::EndEditHint hint = QAbstractItemDelegate::NoHint);
    // An editor of this delegate that is open and not being closed.
    bool isEditing(QWidget* editor) const;
    bool isOpen(QWidget* editor) const { return open_.contains(editor); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // Qt's own ends of editing (Enter, Tab, Esc, the focus leaving) go the same way.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;
    const QFont& boldOf(const QFont& base) const;
    static QPalette::ColorGroup groupOf(QStyle::State state);
    // `viewOption`: the view's option, not built for the cell (no background, the selected
    // row's colours not in its palette).
    void paintCell(QPainter* p, const QStyleOptionViewItem& opt, bool viewOption, const QFont& font, QString text,
                   Qt::Alignment alignment) const;
    int bold_ = -1;
    mutable QFont boldBase_, boldFont_;
    mutable bool boldMade_ = false;
    mutable int margin_ = -1;
    mutable const QStyle* marginStyle_ = nullptr;
    mutable std::vector<QFont> fonts_;                  // the fonts the texts below were laid out in
    mutable QHash<QString, QStaticText> laidOut_[4];    // per font
    mutable QSet<const QWidget*> open_;
    QSet<const QWidget*> finishing_;
};

// The grid of every window: whole rows selected in light green, an optional bold column, titles
// that can be clicked, the column layout saved into and loaded from a small file, and, bound to a
// db::DatasetModel, the dataset's cursor following the selected row and back.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    static QColor selectedBackground() { return QColor(0x90, 0xEE, 0x90); }

    explicit DataGrid(QWidget* parent = nullptr);

    // Shows the model and ties the selected row to its dataset's cursor.
    void setDatasetModel(db::DatasetModel* model);
    db::DatasetModel* datasetModel() const { return dsModel_; }
    // Selects the dataset's current row (after the dataset moved or was reloaded).
    void syncToDataset();
    // Whether the dataset is following a move of this grid's cursor (the lists that depend on it
    // are being read).
    bool followingMove() const { return following_; }
    // The dataset was read again with the same columns: only what changed is repainted.
    void rowsReplaced();

    // Commits and closes the open cell editor, if any (a command keeps what was typed).
    void finishEditing();

    // A column by its field name (DatasetModel) or its title.
    int columnOf(const QString& key) const;
    QString columnKey(int column) const;

    void setBoldColumn(const QString& key);
    DataGridDelegate* gridDelegate() const { return delegate_; }

    // Titles that react to a click (titleClicked) and show a hand cursor.
    void setClickableTitles(const QStringList& keys);
    const QStringList& clickableTitles() const { return clickable_; }

    // The column layout: order, widths and hidden columns, by column key. Loading ignores
    // columns the file does not know and entries the grid does not have. Widths from a layout
    // file or from the user's dragging win over the default widths.
    bool saveLayout(const QString& path) const;
    bool loadLayout(const QString& path);

    // The width a column gets unless the user chose another: the model's width when it names
    // one, else enough for its caption and for its field (text by its length, numbers by their
    // display pattern, dates).
    int defaultWidth(int column) const;
    // The same for any view of a dataset; `described` gives a text column the room of a long name.
    static int fittingWidth(const QWidget* view, const db::DatasetModel& model, int column, bool described);
    // The column that takes the room the others leave (never narrower than its own width).
    void setStretchColumn(const QString& key);
    // The width that shows every column at its own width without scrolling.
    int fullWidth() const;

signals:
    void titleClicked(const QString& key);
    void rowDoubleClicked(int row);
    // Enter on a row while no cell is edited; taken only when something listens.
    void rowEntered(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The view's own ends of editing (the current cell moved) keep messages until the editor is
    // gone, and an editor already closed is not closed again.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void currentRowMoved(const QModelIndex& current);
    void applyWidths();
    void paintGridLines(const QRegion& region);
    void fitStretch();

    DataGridDelegate* delegate_;
    db::DatasetModel* dsModel_ = nullptr;
    QStringList clickable_;
    bool syncing_ = false;
    bool following_ = false;   // the dataset follows the user's move of the cursor
    QString stretch_;
    QHash<QString, int> chosenWidths_;   // by lower-case column key
    bool sizing_ = false;
    QSet<const QWidget*> committing_;
};

} // namespace ui
