/*
 * A search dialog over a model's rows. A field chooser, a text line and a partial-match box drive
 * a proxy that filters on the chosen column, ignoring case and diacritics, and sorts in Czech
 * order. Each change of field, text or checkbox refilters and selects the first match. "převzít"
 * or a double click maps the current match to a source row in found_ and accepts; with no match
 * the dialog stays open. The Dataset constructor builds and owns a DatasetModel with one column
 * for each field name.
 */
#include "ui/searchdialog.h"

#include "core/czechtext.h"
#include "db/datasetmodel.h"
#include "ui/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

// Matches without regard to case and diacritics and orders the matches in Czech.
class CzechSearchProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Folds the needle once, so each row test folds only the row's text. invalidateFilter runs
    // filterAcceptsRow again for every row.
    void setNeedle(const QString& text, bool anywhere) {
        needle_ = core::searchFolded(text);
        anywhere_ = anywhere;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        // An empty needle lists every row.
        if (needle_.isEmpty()) return true;
        const QString text =
            core::searchFolded(sourceModel()->index(row, filterKeyColumn(), parent).data().toString());
        // A prefix match by default; with anywhere set, a substring match.
        return anywhere_ ? text.contains(needle_) : text.startsWith(needle_);
    }
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        // Compares the display text of the column sort() was given; refilter always passes the
        // searched column.
        return collator_.compare(left.data().toString(), right.data().toString()) < 0;
    }

private:
    QCollator collator_ = core::czechCollator();
    QString needle_;
    bool anywhere_ = false;
};

SearchDialog::SearchDialog(QAbstractItemModel* model, QVector<Field> fields, int startField, bool partial,
                           QWidget* parent)
    : QDialog(parent), fields_(std::move(fields)) {
    build(model, partial, startField);
}

SearchDialog::SearchDialog(db::Dataset& ds, const QStringList& fieldNames, const QString& startField, bool partial,
                           QWidget* parent)
    : QDialog(parent), ownModel_(std::make_unique<db::DatasetModel>(ds)) {
    QVector<db::DatasetModel::Column> cols;
    int start = 0;
    for (int i = 0; i < fieldNames.size(); ++i) {
        cols.push_back({fieldNames[i], fieldNames[i], {}, false, 0, {}});
        // Field i is column i of the owned model, so fields_ maps one-to-one onto its columns.
        fields_.push_back({i, fieldNames[i]});
        // The start field is matched by name, ignoring case. With no match the first field stays;
        // with duplicate names the last one wins.
        if (fieldNames[i].compare(startField, Qt::CaseInsensitive) == 0) start = i;
    }
    ownModel_->setColumns(cols);
    build(ownModel_.get(), partial, start);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::build(QAbstractItemModel* model, bool partial, int startField) {
    source_ = model;
    setWindowTitle("Hledat");
    setObjectName("Hledat");

    fieldBox_ = new QComboBox(this);
    fieldBox_->setObjectName("ComboBox1");
    for (const auto& f : fields_) fieldBox_->addItem(f.caption);
    text_ = new QLineEdit(this);
    text_->setObjectName("Edit1");
    partialBox_ = new QCheckBox("hledat v části textu", this);
    partialBox_->setObjectName("CheckBox1");
    partialBox_->setChecked(partial);

    proxy_ = new CzechSearchProxy(this);
    proxy_->setSourceModel(model);
    list_ = new QTableView(this);
    list_->setObjectName("DBGrid1");
    list_->setModel(proxy_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->setWordWrap(false);
    list_->horizontalHeader()->setStretchLastSection(true);
    // Only the offered fields are listed, each as wide as its grid shows it.
    const auto* dsModel = qobject_cast<const db::DatasetModel*>(model);
    // Columns the fields do not name stay in the model but are hidden in the list.
    for (int c = 0; c < model->columnCount(); ++c) {
        bool offered = false;
        for (const auto& f : fields_) offered |= f.column == c;
        list_->setColumnHidden(c, !offered);
        // A fitted width only when the model is a DatasetModel; other models keep the default
        // widths.
        if (offered && dsModel) list_->setColumnWidth(c, DataGrid::fittingWidth(list_, *dsModel, c, true));
    }

    takeButton_ = new QPushButton("převzít", this);
    takeButton_->setObjectName("Button1");
    // The default button, so Enter in the text line takes the current match.
    takeButton_->setDefault(true);
    cancelButton_ = new QPushButton("storno", this);
    cancelButton_->setObjectName("Button2");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Hledat v:", this));
    top->addWidget(fieldBox_);
    top->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(partialBox_);
    buttons->addStretch();
    buttons->addWidget(takeButton_);
    buttons->addWidget(cancelButton_);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(list_, 1);
    lay->addLayout(buttons);
    resize(520, 420);

    // Connected before the start field is set. Setting index 0, which the combo already has, emits
    // no signal, so refilter is called explicitly below.
    connect(fieldBox_, &QComboBox::currentIndexChanged, this, [this] { refilter(); });
    connect(text_, &QLineEdit::textChanged, this, [this] { refilter(); });
    connect(partialBox_, &QCheckBox::toggled, this, [this] { refilter(); });
    connect(takeButton_, &QPushButton::clicked, this, &SearchDialog::prevzit);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTableView::doubleClicked, this, &SearchDialog::prevzit);

    // Clamped into the list; for example, 3 fields and startField 7 give 2. With no fields the
    // combo stays at -1 and refilter returns at once.
    fieldBox_->setCurrentIndex(std::clamp(startField, 0, std::max(int(fields_.size()) - 1, 0)));
    refilter();
    text_->setFocus();
}

void SearchDialog::refilter() {
    const int f = fieldBox_->currentIndex();
    // The combo is at -1 when there are no fields.
    if (f < 0 || f >= fields_.size()) return;
    proxy_->setFilterKeyColumn(fields_[f].column);
    proxy_->setNeedle(text_->text(), partialBox_->isChecked());
    // Sorted again on each change, because the key column may have changed with the field.
    proxy_->sort(fields_[f].column, Qt::AscendingOrder);
    if (proxy_->rowCount() > 0) selectMatch(0);
}

void SearchDialog::setSearchText(const QString& text) {
    text_->setText(text);
    // Marks the text as typed by the user, so setVisible keeps the caret after it instead of
    // selecting it.
    typedStart_ = true;
}

void SearchDialog::setVisible(bool visible) {
    QDialog::setVisible(visible);
    // Showing a dialog focuses its field as Tab would, which selects the whole text: the next key
    // would replace the letter that opened the search.
    if (visible && typedStart_) {
        text_->deselect();
        // The caret goes to the end with nothing selected, so further keys extend the text.
        text_->end(false);
    }
}
QString SearchDialog::searchText() const { return text_->text(); }
void SearchDialog::setField(int index) { fieldBox_->setCurrentIndex(index); }
int SearchDialog::field() const { return fieldBox_->currentIndex(); }
void SearchDialog::setPartial(bool on) { partialBox_->setChecked(on); }
bool SearchDialog::partial() const { return partialBox_->isChecked(); }
int SearchDialog::matchCount() const { return proxy_->rowCount(); }

QString SearchDialog::matchText(int match) const {
    // The match's text in the searched column, counted in the proxy's filtered and sorted order.
    return proxy_->data(proxy_->index(match, proxy_->filterKeyColumn())).toString();
}

void SearchDialog::selectMatch(int match) {
    if (match < 0 || match >= proxy_->rowCount()) return;
    list_->selectRow(match);
    // The current index is set as well, because prevzit reads the current row, not the selection.
    list_->setCurrentIndex(proxy_->index(match, proxy_->filterKeyColumn()));
}

int SearchDialog::sourceRowOf(int match) const {
    if (match < 0 || match >= proxy_->rowCount()) return -1;
    // Column 0 is enough to find the row. The match is a proxy row; the result is a source-model
    // row.
    return proxy_->mapToSource(proxy_->index(match, 0)).row();
}

void SearchDialog::prevzit() {
    const QModelIndex cur = list_->currentIndex();
    // Without a current row the first match is taken, and -1 results when nothing matches.
    const int match = cur.isValid() ? cur.row() : (proxy_->rowCount() > 0 ? 0 : -1);
    found_ = sourceRowOf(match);
    if (found_ < 0) return;   // nothing matches: the dialog stays for another text
    accept();
}

} // namespace ui
