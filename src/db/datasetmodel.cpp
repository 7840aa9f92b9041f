/*
 * Presents a Dataset's visible rows to Qt views as a table of chosen columns, and carries cell
 * edits back through Dataset::store. Grid columns are tied to dataset fields by name, and fieldOf
 * caches those indexes until the dataset's reading counter or the column count changes. The model
 * keeps no rows of its own, so reload or rowsReplaced must follow every new reading or filter to
 * tell views what changed. setData checks a typed value against its field, nonNegative and follows
 * before anything is sent, and hands refusals to storeError or conversionError, or throws them
 * when no handler is set.
 */
#include "db/datasetmodel.h"

#include "core/cp1250.h"
#include "core/numformat.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

namespace db {

// Clearing fieldOf_ makes its size differ from the new columns, so the next fieldOf rebuilds the
// cache even within the same reading.
void DatasetModel::setColumns(QVector<Column> columns) {
    beginResetModel();
    cols_ = std::move(columns);
    fieldOf_.clear();
    endResetModel();
}

int DatasetModel::columnOf(const QString& field) const {
    for (int i = 0; i < cols_.size(); ++i)
        if (cols_[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace {
// rowsReplaced compares these names with fieldsShown_ to tell a reading with the same columns from
// one that needs a full reset.
QStringList fieldNames(const Dataset& ds) {
    QStringList out;
    for (const auto& f : ds.fields()) out << f.name;
    return out;
}
} // namespace

void DatasetModel::reload() {
    beginResetModel();
    fieldsShown_ = fieldNames(*ds_);
    endResetModel();
}

void DatasetModel::rowsReplaced(int before) {
    if (fieldNames(*ds_) != fieldsShown_ || before < 0) {
        reload();
        return;
    }
    const int after = ds_->rowCount();
    if (after > before) {
        // While rows are announced, rowCount must still give the count the view knows, although
        // the dataset already holds the new rows. Example: before 3, after 5 announces rows 3 and
        // 4 while rowCount stays 3.
        announced_ = before;
        beginInsertRows({}, before, after - 1);
        announced_ = -1;
        endInsertRows();
    } else if (after < before) {
        // With before 5 and after 2, rows 2 to 4 are removed and rowCount keeps giving 5 until the
        // removal ends.
        announced_ = before;
        beginRemoveRows({}, after, before - 1);
        announced_ = -1;
        endRemoveRows();
    }
    // Rows both readings share may hold new values, so they are repainted rather than announced;
    // nothing is emitted when either side is empty or no columns are set.
    if (const int kept = std::min(before, after); kept > 0 && !cols_.isEmpty())
        emit dataChanged(index(0, 0), index(kept - 1, int(cols_.size()) - 1));
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // announced_ is non-negative only between the begin and end calls of rowsReplaced.
    return announced_ >= 0 ? announced_ : ds_->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cols_.size()); }

int DatasetModel::fieldOf(int column) const {
    // A grid asks for every cell several times a paint: the field is looked up by name once per
    // reading of the dataset (a new reading has a new field list).
    if (ds_->reading() != readingSeen_ || fieldOf_.size() != cols_.size()) {
        fieldOf_.resize(cols_.size());
        for (int i = 0; i < cols_.size(); ++i) fieldOf_[i] = ds_->fieldIndex(cols_[i].field);
        readingSeen_ = ds_->reading();
    }
    return fieldOf_[column];
}

QVariant DatasetModel::cellValue(int row, int column) const {
    const int f = fieldOf(column);
    // A column the statement does not give fails as it did when looked up by name.
    return f >= 0 ? ds_->valueAt(row, f) : ds_->valueAt(row, cols_[column].field);
}

QString DatasetModel::displayText(int row, int column) const {
    const Column& c = cols_[column];
    const QVariant v = cellValue(row, column);
    if (v.isNull()) return {};
    switch (v.typeId()) {
    // Without a column format a double shows at most four places; a LongLong shows plain digits
    // unless a format is set.
    case QMetaType::Double: return c.format.isEmpty() ? core::formatNumber(v.toDouble(), "0.####") : core::formatNumber(v.toDouble(), c.format);
    case QMetaType::LongLong: return c.format.isEmpty() ? v.toString() : core::formatNumber(v.toDouble(), c.format);
    case QMetaType::QDate: return v.toDate().toString("dd.MM.yyyy");
    // A date-time shows only its date.
    case QMetaType::QDateTime: return v.toDateTime().date().toString("dd.MM.yyyy");
    default: return v.toString();
    }
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= cols_.size()) return {};
    if (role == Qt::DisplayRole) return displayText(index.row(), index.column());
    if (role == Qt::EditRole) {
        const QVariant v = cellValue(index.row(), index.column());
        // The editor gets the number with up to six places, more than the display default, so
        // editing does not lose digits the grid hides.
        if (v.typeId() == QMetaType::Double) return core::formatNumber(v.toDouble(), "0.######");
        return v;
    }
    if (role == Qt::TextAlignmentRole) {
        // An alignment of 0 leaves an empty value, so the view uses its default.
        if (const int a = alignment(index.row(), index.column())) return a;
    }
    return {};
}

int DatasetModel::alignment(int row, int column) const {
    // A column's own alignment wins; otherwise only numeric cells with a value align right.
    if (cols_[column].alignment) return int(cols_[column].alignment);
    const int f = fieldOf(column);
    const FieldKind kind = f >= 0 ? ds_->fields()[f].kind : FieldKind::Text;
    if ((kind == FieldKind::Decimal || kind == FieldKind::Integer) && !cellValue(row, column).isNull())
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return 0;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const Column& c = cols_[index.column()];
    const int fi = ds_->fieldIndex(c.field);
    if (fi < 0) return false;
    QVariant v = value;
    const FieldKind kind = ds_->fields()[fi].kind;
    if (kind == FieldKind::Decimal || kind == FieldKind::Integer) {
        const auto n = core::parseNumber(value.toString());
        // No number, a negative in a nonNegative column, or a value this field or a following
        // column cannot hold all become one ConversionError.
        if (!n || (c.nonNegative && *n < 0) || !fits(index.row(), fi, *n)) {
            const ConversionError e(ds_->fields()[fi].name, value.toString());
            // Without a handler the error leaves setData; with one, editRejected tells the view
            // and the dataset stays untouched.
            if (!conversionError) throw e;
            conversionError(e);
            emit editRejected(index, value);
            return false;
        }
        v = *n;
    } else if (kind == FieldKind::Text) {
        // What the database cannot hold is turned down here, not stored as "?"; characters it has
        // an equal of are stored as that.
        const QString text = core::storableCp1250(value.toString());
        // UnstorableText derives from Error, so it goes to storeError like a server refusal and is
        // thrown when none is set.
        if (const QStringList bad = core::unstorableCp1250(text); !bad.isEmpty()) {
            const UnstorableText e(bad);
            if (!storeError) throw e;
            storeError(e);
            emit editRejected(index, value);
            return false;
        }
        v = text;
    }
    try {
        ds_->store(index.row(), c.field, v);
    } catch (const Error& e) {
        // A server refusal goes to storeError when it is set; otherwise it is rethrown unchanged.
        if (storeError) {
            storeError(e);
            emit editRejected(index, value);
            return false;
        }
        throw;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

bool DatasetModel::fits(int row, int field, double value) const {
    if (!ds_->fields()[field].holds(value)) return false;
    if (!follows) return true;
    // Each value follows derives for this edit must fit its own column; columns the dataset lacks
    // are not checked.
    for (const auto& [column, derived] : follows(row, ds_->fields()[field].name, value)) {
        const int f = ds_->fieldIndex(column);
        if (f >= 0 && !ds_->fields()[f].holds(derived)) return false;
    }
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < cols_.size()) return cols_[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    // Only columns marked editable become editable in the view; setData itself does not check the
    // flag.
    if (index.isValid() && cols_[index.column()].editable) f |= Qt::ItemIsEditable;
    return f;
}

} // namespace db
