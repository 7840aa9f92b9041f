/*
 * Provides the table view used over dataset models, together with its item delegate and two helper
 * views. The delegate paints cells itself from cached QStaticText layouts. It uses one selection
 * colour whether or not the grid has the focus, and it guards editors against being committed or
 * closed twice when a message box takes the focus. DataGrid keeps the dataset's current record and
 * the view's current row in step. It remembers dragged column widths by field name and widens one
 * stretch column to fill the viewport. It paints its viewport in bands and draws grid lines as
 * filled rectangles. Column order, widths and visibility can be saved to and loaded from an INI
 * file.
 */
#include "ui/datagrid.h"

#include "core/inifile.h"
#include "db/datasetmodel.h"
#include "ui/editorclosing.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyle>

namespace ui {

void DataGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // bold_ comes from setBoldColumn through columnOf, so an unknown key gives -1 and no column is
    // bold.
    if (index.column() == bold_) option->font.setBold(true);
    if (option->state & QStyle::State_Selected) {
        // Same colours whether or not the grid has the focus: the user must see which row is taken.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            option->palette.setColor(group, QPalette::Highlight, DataGrid::selectedBackground());
            option->palette.setColor(group, QPalette::HighlightedText, Qt::black);
        }
    }
    // cellStyle runs last, so its colours win over the selection colours set above.
    if (cellStyle) cellStyle(option, index);
}

const QStaticText& DataGridDelegate::laidOut(const QString& text, const QFont& font) const {
    // The cache is one hash of texts per font, and fonts are matched by a linear search over
    // fonts_. Each index f of fonts_ has its hash at laidOut_[f].
    size_t f = 0;
    while (f < fonts_.size() && !(fonts_[f] == font)) ++f;
    if (f == fonts_.size()) {
        // When every slot of laidOut_ is taken, all the hashes are dropped and the new font takes
        // slot 0. The texts of the fonts in use are then laid out again as they are painted.
        if (fonts_.size() == std::size(laidOut_)) {
            // More fonts than a grid shows: start again.
            fonts_.clear();
            for (auto& h : laidOut_) h.clear();
            f = 0;
        }
        fonts_.push_back(font);
    }
    QHash<QString, QStaticText>& cache = laidOut_[f];
    auto it = cache.find(text);
    if (it == cache.end()) {
        // A hash holding more than 4000 texts is emptied before the insert. This bounds the memory
        // a long list uses, at the cost of laying those texts out again.
        if (cache.size() > 4000) cache.clear();
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        // Prepared for the font once, so drawStaticText does not lay the text out again on each
        // paint.
        st.prepare(QTransform(), font);
        it = cache.insert(text, st);
    }
    // The reference points into the hash, and a later call may clear the hash or insert into it.
    // Callers use it before calling again, as paintCell does by reassigning its pointer.
    return *it;
}

const QFont& DataGridDelegate::boldOf(const QFont& base) const {
    // The view hands every cell the same font: its bold variant is made once.
    if (!boldMade_ || !(boldBase_ == base)) {
        boldMade_ = true;
        boldBase_ = base;
        boldFont_ = base;
        boldFont_.setBold(true);
    }
    return boldFont_;
}

void DataGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A grid's own model gives only a text and an alignment per cell: the cell is painted from the
    // view's option as it is, without a full option built per cell.
    const auto* m = cellStyle ? nullptr : qobject_cast<const db::DatasetModel*>(index.model());
    // The cell with the focus also takes the full path, which draws the focus frame.
    if (m && !(option.state & QStyle::State_HasFocus)) {
        // An alignment of 0 from the model means it has none of its own, and the view's default is
        // used.
        const int a = m->alignment(index.row(), index.column());
        paintCell(p, option, true, index.column() == bold_ ? boldOf(option.font) : option.font,
                  m->displayText(index.row(), index.column()), a ? Qt::Alignment(a) : option.displayAlignment);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Cells with an icon or a check box are left to Qt's own painting, which lays those out; it
    // gets the view's unmodified option.
    if (opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator)) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    paintCell(p, opt, false, opt.font, opt.text, opt.displayAlignment);
    if (opt.state & QStyle::State_HasFocus) {
        const QWidget* w = opt.widget;
        const bool selected = opt.state & QStyle::State_Selected;
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        // The focus frame is drawn over the highlight colour on a selected cell and over the
        // window colour otherwise.
        focus.backgroundColor = opt.palette.color(groupOf(opt.state), selected ? QPalette::Highlight : QPalette::Window);
        (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, w);
    }
}

// Disabled wins over active: a disabled grid in the active window still paints with the Disabled
// group.
QPalette::ColorGroup DataGridDelegate::groupOf(QStyle::State state) {
    return !(state & QStyle::State_Enabled) ? QPalette::Disabled
           : (state & QStyle::State_Active) ? QPalette::Normal
                                            : QPalette::Inactive;
}

void DataGridDelegate::paintCell(QPainter* p, const QStyleOptionViewItem& opt, bool viewOption, const QFont& font,
                                 QString text, Qt::Alignment alignment) const {
    const QWidget* w = opt.widget;
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = groupOf(opt.state);
    // The view's own option still has its palette: the selected row's colours as initStyleOption sets them.
    const bool ownColours = viewOption && selected && group != QPalette::Disabled;
    if (selected) {
        if (ownColours) p->fillRect(opt.rect, DataGrid::selectedBackground());
        else p->fillRect(opt.rect, opt.palette.brush(group, QPalette::Highlight));
    } else if (!viewOption && opt.backgroundBrush.style() != Qt::NoBrush) {
        p->fillRect(opt.rect, opt.backgroundBrush);
    }
    // An empty cell still gets its background above; only the text is skipped.
    if (text.isEmpty()) return;
    // The margin is cached per style, and margin_ below 0 means it has not been computed yet.
    // Example: a PM_FocusFrameHMargin of 2 gives a margin of 3 pixels on each side.
    if (margin_ < 0 || marginStyle_ != (w ? w->style() : nullptr)) {
        marginStyle_ = w ? w->style() : nullptr;
        margin_ = (w ? w->style() : QApplication::style())->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    }
    const QRect room = opt.rect.adjusted(margin_, 0, -margin_, 0);
    // Line breaks become spaces, so a multi-line value stays on the cell's single line.
    text.replace('\n', ' ');
    const QStaticText* st = &laidOut(text, font);
    bool cut = false;
    if (st->size().width() > room.width()) {
        // Cut with "…" as the grid always showed a text too long for its column.
        st = &laidOut(QFontMetrics(font).elidedText(text, opt.textElideMode, room.width()), font);
        cut = true;
    }
    const QSizeF size = st->size();
    qreal x = room.left();
    // Example: room from x 3 with a width of 100 (right edge 102) and a text 40 wide. Right
    // alignment puts the text at 102 + 1 − 40 = 63; centring puts it at 3 + 60/2 = 33.
    if (alignment & Qt::AlignRight) x = room.right() + 1 - size.width();
    else if (alignment & Qt::AlignHCenter) x = room.left() + (room.width() - size.width()) / 2;
    qreal y = room.top() + (room.height() - size.height()) / 2;
    if (alignment & Qt::AlignTop) y = room.top();
    else if (alignment & Qt::AlignBottom) y = room.bottom() + 1 - size.height();
    // A text inside its cell needs no clipping, and the view sets its own pen for what it paints
    // after the cells.
    const bool inside = !cut && x >= opt.rect.left() && y >= opt.rect.top() &&
                        x + size.width() <= opt.rect.right() + 1 && y + size.height() <= opt.rect.bottom() + 1;
    if (!inside) {
        p->save();
        p->setClipRect(opt.rect);
    }
    p->setFont(font);
    // The fast path's selected cells get black text, matching the colours initStyleOption sets on
    // the full path.
    p->setPen(ownColours ? QColor(Qt::black) : opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawStaticText(QPointF(x, y), *st);
    if (!inside) p->restore();
}

QWidget* DataGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!editor) return editor;
    // open_ holds each live editor. It is cleared by destroyEditor or, for an editor deleted some
    // other way, by the destroyed connection.
    open_.insert(editor);
    connect(editor, &QObject::destroyed, this, [this, editor] { open_.remove(editor); });
    if (editorCreated) editorCreated(editor, index);
    return editor;
}

void DataGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    open_.remove(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool DataGridDelegate::isEditing(QWidget* editor) const {
    // An editor counts as still editing only while it is open and not already being finished.
    return editor && open_.contains(editor) && !finishing_.contains(editor);
}

void DataGridDelegate::finishEditing(QWidget* editor, bool commit, QAbstractItemDelegate::EndEditHint hint) {
    if (!isEditing(editor)) return;
    EditorClosing messagesWait;
    // finishing_ marks the editor while its commit and close run, so the event filter and any
    // nested call do not start a second close when a message box takes the focus meanwhile.
    finishing_.insert(editor);
    if (commit) emit commitData(editor);
    // The commit can close the editor by itself, so the close is sent only if the editor is still
    // open.
    if (open_.contains(editor)) emit closeEditor(editor, hint);
    finishing_.remove(editor);
}

bool DataGridDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::FocusOut:
    case QEvent::Hide: break;
    default: return QStyledItemDelegate::eventFilter(watched, event);
    }
    // Being closed (a box of a question took the focus meanwhile): not a second time.
    if (!editor || !open_.contains(editor)) return false;
    // While the editor is being finished, key presses and focus-out events are swallowed, but Hide
    // is let through so the editor can still hide.
    if (finishing_.contains(editor)) return event->type() != QEvent::Hide;
    EditorClosing messagesWait;
    finishing_.insert(editor);
    // The base filter handles Tab, Enter and Escape and the commit on focus-out. Marking the
    // editor finishing keeps any re-entry out while it runs.
    const bool handled = QStyledItemDelegate::eventFilter(watched, event);
    finishing_.remove(editor);
    return handled;
}

QStyleOptionViewItem DataGridDelegate::optionFor(const QStyleOptionViewItem& base, const QModelIndex& index) const {
    QStyleOptionViewItem o = base;
    initStyleOption(&o, index);
    return o;
}

namespace {
// Titles that do not show the selection: a move of the cursor does not repaint them.
class GridTitles : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    QRegion visualRegionForSelection(const QItemSelection& selection) const override {
        // The constructor turns highlightSections off, so a selection change marks no region of
        // the titles to repaint.
        return highlightSections() ? QHeaderView::visualRegionForSelection(selection) : QRegion();
    }
};
// A scroll bar that a move repaints only when it looks different: a long list moved by a row
// mostly leaves the slider on the same pixels. It paints all of its rectangle: a moved bar does not
// repaint the window behind it.
class GridScrollBar : public QScrollBar {
public:
    // The bar paints its whole rectangle, so Qt need not fill what lies behind it first.
    explicit GridScrollBar(Qt::Orientation o) : QScrollBar(o) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void sliderChange(SliderChange change) override {
        // A value change is skipped when the slider rectangle and both end flags equal what was
        // last painted. The end flags are compared too because reaching an end can change how the
        // bar is drawn. Until the first paint, every change goes through.
        if (change == SliderValueChange && painted_ && look() == shown_) return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* event) override {
        shown_ = look();
        painted_ = true;
        QScrollBar::paintEvent(event);
    }

private:
    struct Look {
        QRect slider;
        bool atMinimum, atMaximum;
        bool operator==(const Look&) const = default;
    };
    // Computed from the style's own slider rectangle for the current value, the same geometry the
    // paint uses.
    Look look() const {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }
    Look shown_{};
    bool painted_ = false;
};
} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), delegate_(new DataGridDelegate(this)) {
    auto* titles = new GridTitles(Qt::Horizontal, this);
    titles->setSectionsClickable(true);
    setHorizontalHeader(titles);
    setItemDelegate(delegate_);
    // The bars are replaced before the view's reactions are connected below.
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal));
    // The view's own reactions to its bars, as it made them for the bars it created.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        const bool vertical = bar == verticalScrollBar();
        // UniqueConnection keeps out a second connection if setting the bar already made one.
        connect(bar, &QScrollBar::actionTriggered, this,
                vertical ? &DataGrid::verticalScrollbarAction : &DataGrid::horizontalScrollbarAction, Qt::UniqueConnection);
        connect(bar, &QScrollBar::valueChanged, this,
                vertical ? &DataGrid::verticalScrollbarValueChanged : &DataGrid::horizontalScrollbarValueChanged,
                Qt::UniqueConnection);
    }
    // The cells' background is filled by paintEvent, band by band.
    viewport()->setAutoFillBackground(false);
    // Opaque because paintEvent fills each band itself, so Qt does not clear the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The grid's lines are drawn by paintGridLines.
    setGridStyle(Qt::NoPen);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time by default; a window can widen this, as Tfvydejka does with
    // ExtendedSelection.
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No edit triggers: an editor opens only when code asks for one.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    // Rows are the font's height plus 6 pixels; a 16-pixel font gives 22-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(12);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    // Paired with GridTitles: titles that are not highlighted need no repaint when the selection
    // moves.
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->viewport()->setMouseTracking(true);
    // The header's viewport is filtered so that eventFilter can show a pointing hand over
    // clickable titles.
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QString key = columnKey(section);
        // titleClicked is emitted only for titles listed in clickable_, compared without case.
        if (clickable_.contains(key, Qt::CaseInsensitive)) emit titleClicked(key);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) emit rowDoubleClicked(i.row());
    });
    // A width the user dragged is kept over reloads; the stretching column gives way to it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // sizing_ is raised while code sets widths, so only widths the user drags are recorded.
        if (sizing_) return;
        const QString key = columnKey(section).toLower();
        // Keyed by the lower-case field name, so the choice survives a reset and a reordering of
        // the columns.
        if (!key.isEmpty()) chosenWidths_[key] = size;
        fitStretch();
    });
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter is taken for rowEntered only when something is connected to that signal, no editor is
    // open and a row is current. Otherwise QTableView handles it as usual.
    if (enter && state() != EditingState && currentIndex().isValid() &&
        isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowEntered))) {
        event->accept();
        emit rowEntered(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::setDatasetModel(db::DatasetModel* model) {
    dsModel_ = model;
    setModel(model);
    // Connected after setModel, because setModel gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { currentRowMoved(current); });
    // The header forgets its widths when the columns are set anew; the sizes are put back.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { sizing_ = true; });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { applyWidths(); });
    applyWidths();
    // The widths are applied before the sync, so scrollTo works on the final column sizes.
    syncToDataset();
}

int DataGrid::defaultWidth(int column) const {
    // Any column the dataset model cannot describe gets the header's default width.
    if (!dsModel_ || column < 0 || column >= dsModel_->columnCount()) return horizontalHeader()->defaultSectionSize();
    const QString field = dsModel_->columns()[column].field;
    return fittingWidth(this, *dsModel_, column,
                        !stretch_.isEmpty() && field.compare(stretch_, Qt::CaseInsensitive) == 0);
}

int DataGrid::fittingWidth(const QWidget* view, const db::DatasetModel& model, int column, bool described) {
    const auto& col = model.columns()[column];
    // A width set on the column itself wins over any measurement.
    if (col.width > 0) return col.width;
    const QFontMetrics fm = view->fontMetrics();
    // Both focus margins plus 8 pixels; a margin metric of 2 gives 2 × 3 + 8 = 14 pixels.
    const int padding = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 8;
    int content = 0;
    const auto& ds = model.dataset();
    const int fi = ds.fieldIndex(col.field);
    const db::Field* f = fi >= 0 && fi < ds.fields().size() ? &ds.fields()[fi] : nullptr;
    auto digits = [&](int n) { return fm.horizontalAdvance(QString(std::max(n, 1), QChar('8'))); };
    if (!col.format.isEmpty()) {
        // As wide as the pattern, with one digit more for the odd larger value.
        QString sample = "8" + col.format;
        for (QChar& ch : sample)
            if (ch == '#' || ch == '0') ch = '8';
        content = fm.horizontalAdvance(sample);
    } else if (f && (f->kind == db::FieldKind::Date || f->kind == db::FieldKind::DateTime)) {
        content = fm.horizontalAdvance("88.88.8888");
    } else if (f && f->kind == db::FieldKind::Integer) {
        // Integer fields are measured as 1 to 11 digits and decimal fields as 1 to 14, whatever
        // length the field declares.
        content = digits(std::clamp(f->length, 1, 11));
    } else if (f && f->kind == db::FieldKind::Decimal) {
        content = digits(std::clamp(f->length, 1, 14));
    } else {
        // Text: as long as the field holds, up to a long article name for the description
        // column and a shorter one for the others, so that the description keeps its room.
        const int chars = f && f->length > 0 ? std::min(f->length, described ? 42 : 16) : 12;
        content = fm.horizontalAdvance(QString(chars, QChar('o')));
    }
    QFont bold = view->font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(col.caption) +
                        2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    // The wider of the padded content and the bold caption with its header margins.
    return std::max(content + padding, caption);
}

void DataGrid::applyWidths() {
    if (!model()) return;
    sizing_ = true;
    for (int c = 0; c < model()->columnCount(); ++c)
        setColumnWidth(c, chosenWidths_.value(columnKey(c).toLower(), defaultWidth(c)));
    sizing_ = false;
    // fitStretch runs only after sizing_ is lowered, because it returns at once while sizing_ is
    // set.
    fitStretch();
}

void DataGrid::setStretchColumn(const QString& key) {
    stretch_ = key;
    // Qt's last-section stretch is turned off; fitStretch does the stretching instead.
    horizontalHeader()->setStretchLastSection(false);
    applyWidths();
}

void DataGrid::fitStretch() {
    const int col = stretch_.isEmpty() ? -1 : columnOf(stretch_);
    // Nothing is done without a stretch column that the model has, or while widths are being set.
    if (col < 0 || sizing_) return;
    int others = 0;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (c != col && !isColumnHidden(c)) others += columnWidth(c);
    const int own = chosenWidths_.value(stretch_.toLower(), defaultWidth(col));
    const int room = viewport()->width() - others;
    sizing_ = true;
    // Example: a viewport 800 pixels wide, other columns 600 and the column's own width 150 give
    // 200. With other columns at 700 the column keeps 150 and the grid scrolls.
    setColumnWidth(col, std::max(own, room));
    sizing_ = false;
}

int DataGrid::fullWidth() const {
    // The width the grid needs to show every visible column without scrolling. It counts the
    // frame, the row header and a scroll bar. The columns count at their chosen or default widths,
    // so a stretch column's extra room is not included.
    int w = 2 * frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->sizeHint().width() : 0) +
            style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (!model()) return w;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isColumnHidden(c)) w += chosenWidths_.value(columnKey(c).toLower(), defaultWidth(c));
    return w;
}

void DataGrid::paintEvent(QPaintEvent* event) {
    // Qt's raster engine hands a fill or a line taller than about 96 pixels to its thread pool,
    // and waking the threads costs more than the few pixels of a grid: the viewport is painted in
    // bands of whole rows, each band's background first, as the viewport's own fill did it.
    constexpr int kBand = 64;
    const QRegion region = event->region();
    const QRect all = region.boundingRect();
    const QBrush base = viewport()->palette().brush(viewport()->backgroundRole());
    for (int y = all.top(); y <= all.bottom();) {
        // Example with 22-pixel rows from 0 and y = 0: end is 63, which falls in row 2 (44–65).
        // That row starts after y, so the band ends at 43 and holds rows 0 and 1. The next band
        // starts at 44.
        int end = std::min(y + kBand - 1, all.bottom());
        if (const int row = rowAt(end); row >= 0 && end < all.bottom()) {
            // The band ends with the last whole row in it: every cell is painted once.
            const int top = rowViewportPosition(row);
            // When a row starts at or above y (a row taller than the band), the band runs to that
            // row's bottom instead, without passing the region's bottom.
            if (top + rowHeight(row) - 1 != end) end = top > y ? top - 1 : std::min(top + rowHeight(row) - 1, all.bottom());
        }
        // Only the dirty part of the band is filled and painted.
        const QRegion band = region & QRect(all.left(), y, all.width(), end - y + 1);
        if (!band.isEmpty()) {
            {
                // The fill's painter ends with its scope, before QTableView paints the same
                // viewport with a painter of its own.
                QPainter p(viewport());
                for (const QRect& r : band) p.fillRect(r, base);
            }
            QPaintEvent part(band);
            QTableView::paintEvent(&part);
            // Grid lines go on after the cells, so the cells' backgrounds do not cover them.
            paintGridLines(band);
        }
        y = end + 1;
    }
}

void DataGrid::paintGridLines(const QRegion& region) {
    // Where QTableView draws its lines, as filled rectangles: its pen draws a line pixel by pixel.
    if (!showGrid()) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool leftTop = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const QHeaderView* vh = verticalHeader();
    const QHeaderView* hh = horizontalHeader();
    const bool rightToLeft = isRightToLeft();
    // x and y are the last pixel of the last column and of the last row in viewport coordinates.
    // Clipping each dirty rectangle to them keeps lines off the empty area below and beside the
    // content.
    const int x = hh->length() - hh->offset() - (rightToLeft ? 0 : 1);
    const int y = vh->length() - vh->offset() - 1;
    QPainter p(viewport());
    for (QRect dirty : region) {
        dirty.setBottom(std::min(dirty.bottom(), y));
        if (rightToLeft) dirty.setLeft(std::max(dirty.left(), viewport()->width() - x));
        else dirty.setRight(std::min(dirty.right(), x));
        if (!dirty.isValid()) continue;
        int left = hh->visualIndexAt(dirty.left()), right = hh->visualIndexAt(dirty.right());
        if (rightToLeft) std::swap(left, right);
        // A visual index of -1 lies beyond the columns or rows, and it is replaced by the first or
        // last one.
        if (left == -1) left = 0;
        if (right == -1) right = hh->count() - 1;
        int bottom = vh->visualIndexAt(dirty.bottom());
        if (bottom == -1) bottom = vh->count() - 1;
        const int top = vh->visualIndexAt(dirty.top());
        // A dirty rectangle that starts below the last row has no row lines to draw.
        if (top == -1 || top > bottom) continue;
        while (bottom > 0 && vh->isSectionHidden(vh->logicalIndex(bottom))) --bottom;
        for (int v = top; v <= bottom; ++v) {
            const int row = vh->logicalIndex(v);
            if (vh->isSectionHidden(row)) continue;
            // Each row's line lies on that row's last pixel row, where QTableView puts it.
            const int lineY = rowViewportPosition(row) + rowHeight(row) - 1;
            p.fillRect(QRect(dirty.left(), lineY, dirty.width(), 1), colour);
        }
        for (int h = left; h <= right; ++h) {
            const int col = hh->logicalIndex(h);
            if (hh->isSectionHidden(col)) continue;
            // Each column's line lies on its last pixel column, or on its first in right-to-left
            // layouts.
            const int lineX = columnViewportPosition(col) + (rightToLeft ? 0 : columnWidth(col) - 1);
            p.fillRect(QRect(lineX, dirty.top(), 1, dirty.height()), colour);
        }
        // Top and left lines are drawn only when the header on that side is hidden and the style
        // asks for them.
        if (leftTop && hh->isHidden()) {
            const int row = vh->logicalIndex(top);
            if (!vh->isSectionHidden(row) && rowViewportPosition(row) == dirty.top())
                p.fillRect(QRect(dirty.left(), dirty.top(), dirty.width(), 1), colour);
        }
        if (leftTop && vh->isHidden()) {
            const int col = hh->logicalIndex(left);
            if (!hh->isSectionHidden(col) && columnViewportPosition(col) - 1 == dirty.left())
                p.fillRect(QRect(dirty.left(), dirty.top(), 1, dirty.height()), colour);
        }
    }
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // After a resize the stretch column refills the new viewport width.
    fitStretch();
}

void DataGrid::finishEditing() {
    auto* d = qobject_cast<DataGridDelegate*>(itemDelegate());
    QWidget* editor = indexWidget(currentIndex());
    // Commits and closes the editor of the current cell; nothing happens when that cell has no
    // open editor.
    if (d && editor) d->finishEditing(editor, true);
}

void DataGrid::commitData(QWidget* editor) {
    auto* d = qobject_cast<DataGridDelegate*>(itemDelegate());
    // Closed already, or being committed when a question's box took its focus: not again.
    if ((d && !d->isOpen(editor)) || committing_.contains(editor)) return;
    // committing_ marks the editor for the duration of the commit, so a commit re-entered from
    // inside it returns at once.
    committing_.insert(editor);
    {
        EditorClosing messagesWait;
        QTableView::commitData(editor);
    }
    committing_.remove(editor);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Closed already: Qt would only warn that it does not know the editor.
    if (auto* d = qobject_cast<DataGridDelegate*>(itemDelegate()); d && !d->isOpen(editor)) return;
    EditorClosing messagesWait;
    QTableView::closeEditor(editor, hint);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    EditorClosing messagesWait;
    QTableView::currentChanged(current, previous);
}

void DataGrid::currentRowMoved(const QModelIndex& current) {
    // syncToDataset raises syncing_, so row moves it causes are not written back to the dataset.
    if (syncing_ || !dsModel_ || !current.isValid()) return;
    auto& ds = dsModel_->dataset();
    if (ds.recNo() == current.row()) return;
    following_ = true;
    // following_ stays raised for the whole of setRecNo, and the guard lowers it on every exit.
    const auto done = qScopeGuard([this] { following_ = false; });
    ds.setRecNo(current.row());
}

void DataGrid::rowsReplaced() {
    if (!dsModel_) return;
    // The rows this view knows: its header has a section for each.
    dsModel_->rowsReplaced(verticalHeader()->count());
}

void DataGrid::syncToDataset() {
    if (!dsModel_) return;
    const int row = dsModel_->dataset().recNo();
    syncing_ = true;
    if (row >= 0 && row < model()->rowCount()) {
        // The current column is kept and clamped to the last column; with no current cell, column
        // 0 is used.
        const int col = std::max(currentIndex().column(), 0);
        const QModelIndex idx = model()->index(row, std::min(col, std::max(model()->columnCount() - 1, 0)));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        // A record outside the model's rows leaves nothing current or selected.
        selectionModel()->clear();
    }
    syncing_ = false;
}

int DataGrid::columnOf(const QString& key) const {
    if (!model()) return -1;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (columnKey(c).compare(key, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QString DataGrid::columnKey(int column) const {
    if (!model() || column < 0 || column >= model()->columnCount()) return {};
    // The dataset model's columns are keyed by their field; any other model's columns by their
    // header text.
    if (dsModel_ && model() == dsModel_) return dsModel_->columns()[column].field;
    return model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void DataGrid::setBoldColumn(const QString& key) {
    // The column is looked up now and stored as an index.
    delegate_->setBoldColumn(columnOf(key));
    viewport()->update();
}

void DataGrid::setClickableTitles(const QStringList& keys) { clickable_ = keys; }

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const int section = horizontalHeader()->logicalIndexAt(me->position().toPoint());
            if (clickable_.contains(columnKey(section), Qt::CaseInsensitive))
                horizontalHeader()->viewport()->setCursor(Qt::PointingHandCursor);
            else
                horizontalHeader()->viewport()->unsetCursor();
        } else if (event->type() == QEvent::Leave) {
            horizontalHeader()->viewport()->unsetCursor();
        }
    }
    return QTableView::eventFilter(watched, event);
}

// The layout file: section "Columns", one key per column, "visual position,width,hidden".
bool DataGrid::saveLayout(const QString& path) const {
    if (!model()) return false;
    core::IniFile ini(path);
    const auto* h = horizontalHeader();
    // One key per column, named by its columnKey. Example: a value of "2,120,0" puts the column at
    // visual position 2, 120 pixels wide, shown.
    for (int c = 0; c < model()->columnCount(); ++c)
        ini.writeString("Columns", columnKey(c),
                        QString("%1,%2,%3").arg(h->visualIndex(c)).arg(columnWidth(c)).arg(isColumnHidden(c) ? 1 : 0));
    return ini.save();
}

bool DataGrid::loadLayout(const QString& path) {
    if (!model()) return false;
    core::IniFile ini(path);
    ini.load();
    if (!ini.sectionExists("Columns")) return false;
    struct Entry {
        int column, visual, width;
        bool hidden;
    };
    QVector<Entry> entries;
    for (int c = 0; c < model()->columnCount(); ++c) {
        const QStringList parts = ini.readString("Columns", columnKey(c)).split(',');
        // Entries that are missing or malformed are skipped, and those columns keep their current
        // state.
        if (parts.size() != 3) continue;
        bool ok1, ok2, ok3;
        const int visual = parts[0].toInt(&ok1), width = parts[1].toInt(&ok2), hidden = parts[2].toInt(&ok3);
        if (!ok1 || !ok2 || !ok3) continue;
        entries.push_back({c, visual, width, hidden != 0});
    }
    // The moves are applied in ascending target order, so each column lands at its saved position
    // after the columns placed before it.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.visual < b.visual; });
    auto* h = horizontalHeader();
    for (const auto& e : entries) {
        // A width is applied only when it is between 1 and 4999 pixels.
        if (e.width > 0 && e.width < 5000) setColumnWidth(e.column, e.width);
        setColumnHidden(e.column, e.hidden);
        // Clamped to the model's columns, so a saved position beyond the last column moves the
        // column to the end.
        const int target = std::clamp(e.visual, 0, model()->columnCount() - 1);
        h->moveSection(h->visualIndex(e.column), target);
    }
    // True when at least one column had a valid entry.
    return !entries.isEmpty();
}

} // namespace ui
