/*
 * Assembles banded reports and lays them out into a Document as positioned bands per page, without
 * painting. The caller fills a Report with bands, items and groups. Paginator walks the rows,
 * compares group keys to decide which footers and headers to place, and starts a new page when a
 * band would cross the page-footer line. Each band is evaluated from formatted field values and
 * its beforePrint hook through a BandContext. Report::run lays out everything at once.
 * Report::start lays out page 1 and parks a PendingLayout in the Document, so that layoutMore()
 * can continue later.
 */
#include "reporting/report.h"

#include "core/numformat.h"
#include "reporting/document.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QVector>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace reporting {

// ---- bands -------------------------------------------------------------------------------------

Item& Band::add(ItemKind kind, const QString& name, const QRectF& rect) {
    // The returned reference stays valid only until the band gets another item, because push_back
    // may reallocate; chained calls such as text(...).bold() use it at once.
    Item it;
    it.kind = kind;
    it.name = name;
    it.rect = rect;
    items.push_back(std::move(it));
    return items.back();
}

Item& Band::text(const QString& name, double x, double y, double w, double h, const QString& caption) {
    Item& it = add(ItemKind::Text, name, {x, y, w, h});
    it.text = caption;
    return it;
}

Item& Band::field(const QString& name, double x, double y, double w, double h, const QString& column,
                  const QString& format) {
    Item& it = add(ItemKind::Field, name, {x, y, w, h});
    it.column = column;
    it.format = format;
    return it;
}

Item& Band::pageNumber(const QString& name, double x, double y, double w, double h, const QString& pattern) {
    Item& it = add(ItemKind::PageNumber, name, {x, y, w, h});
    it.text = pattern;
    return it;
}

// A rule is an item with zero height.
Item& Band::hline(const QString& name, double x, double y, double w) { return add(ItemKind::HLine, name, {x, y, w, 0}); }

Item& Band::frame(const QString& name, double x, double y, double w, double h) {
    return add(ItemKind::Frame, name, {x, y, w, h});
}

// A linear search in which the first item with the name wins when names repeat.
int Band::indexOf(const QString& itemName) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == itemName) return int(i);
    return -1;
}

// emplace replaces any earlier header band; a group named "g" gets a band named "gHeader".
Band& Group::setHeader(double height) { return header.emplace(BandKind::GroupHeader, name + "Header", height); }
Band& Group::setFooter(double height) { return footer.emplace(BandKind::GroupFooter, name + "Footer", height); }

// Each call replaces the band set before, so calling it a second time starts the band afresh.
Band& Report::title(double h) { return title_.emplace(BandKind::Title, "title", h); }
Band& Report::pageHeader(double h) { return pageHeader_.emplace(BandKind::PageHeader, "pageHeader", h); }
Band& Report::columnHeader(double h) { return columnHeader_.emplace(BandKind::ColumnHeader, "columnHeader", h); }
Band& Report::detail(double h) { return detail_.emplace(BandKind::Detail, "detail", h); }
Band& Report::summary(double h) { return summary_.emplace(BandKind::Summary, "summary", h); }
Band& Report::pageFooter(double h) { return pageFooter_.emplace(BandKind::PageFooter, "pageFooter", h); }

// groups_ is a deque, so the reference returned here stays valid when later groups are pushed.
Group& Report::group(const QString& name, const QString& keyColumn) {
    groups_.push_back(Group{});
    Group& g = groups_.back();
    g.name = name;
    g.keyColumn = keyColumn;
    return g;
}

// ---- values --------------------------------------------------------------------------------------

namespace {

// The program's date masks count months with "m" and minutes with "n"; Qt with "M" and "m".
QString qtDateMask(const QString& mask) {
    // For example "dd.mm.yyyy hh:nn" becomes "dd.MM.yyyy hh:mm".
    QString out;
    for (QChar c : mask) {
        if (c == 'm') out += 'M';
        else if (c == 'n') out += 'm';
        else out += c;
    }
    return out;
}

// Only numeric variant types count; a string holding digits is shown as text.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

} // namespace

// An invalid date gives an empty string; 5 March 2024 gives "5.3.2024".
QString dateText(const QDate& d) { return d.isValid() ? d.toString("d.M.yyyy") : QString(); }

QString formatValue(const QVariant& v, const QString& format) {
    // Null or invalid values print as nothing, whatever the format.
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        return format.isEmpty() ? dateText(d) : QLocale().toString(d, qtDateMask(format));
    }
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!format.isEmpty()) return QLocale().toString(dt, qtDateMask(format));
        // A date-time at exactly midnight prints as a date alone, for example "5.3.2024" rather
        // than "5.3.2024 0:00:00".
        if (dt.time() == QTime(0, 0)) return dateText(dt.date());
        return dateText(dt.date()) + ' ' + dt.time().toString("h:mm:ss");
    }
    if (isNumber(v)) {
        if (!format.isEmpty()) return core::formatNumber(v.toDouble(), format);
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QString::number(v.toDouble(), 'g', 15).replace('.', ',');
        return v.toString();
    }
    return v.toString();
}

// ---- hook context --------------------------------------------------------------------------------

QVariant BandContext::value(const QString& column) const {
    // A band laid out without a row (row -1) or without data, and a column the source does not
    // know, both give a null value.
    if (row_ < 0 || !data_) return {};
    const int c = data_->columnIndex(column);
    return c < 0 ? QVariant() : data_->value(row_, c);
}

// Gives 0 for no row or an unknown column, so decimal() then yields a zero amount.
long long BandContext::units(const QString& column, int places) const {
    if (row_ < 0 || !data_) return 0;
    const int c = data_->columnIndex(column);
    return c < 0 ? 0 : data_->unitsAt(row_, c, places);
}

int BandContext::item(const QString& name) const {
    const int i = band_->indexOf(name);
    // A misspelt item name is a fault of the report, not of its data.
    if (i < 0) throw std::logic_error(("no item " + name + " in band " + band_->name).toStdString());
    return i;
}

QString BandContext::text(const QString& name) const {
    const int i = item(name);
    // A null entry means no field value and no setText() for this printing, so the item's own
    // caption shows.
    const QString& t = (*texts_)[i];
    return t.isNull() ? band_->items[i].text : t;
}

// A null text is stored as "" so that the item prints blank instead of falling back to its
// caption.
void BandContext::setText(const QString& name, const QString& text) {
    (*texts_)[item(name)] = text.isNull() ? QString("") : text;
}

void BandContext::setVisible(const QString& name, bool visible) {
    const int i = item(name);
    // The hidden list is created only when first needed; while it is empty every item is visible.
    if (hidden_->empty()) hidden_->assign(band_->items.size(), false);
    (*hidden_)[i] = !visible;
}

// ---- pagination ----------------------------------------------------------------------------------

class Paginator {
public:
    // Over a report and rows the caller keeps for the whole layout.
    Paginator(const Report& r, const DataSource& data) : r_(&r), data_(&data) {}
    // Over its own copy of the report and a share of the rows and of whatever the hooks use.
    Paginator(const Report& r, std::shared_ptr<const DataSource> data, std::shared_ptr<const void> owner)
        : ownReport_(r), ownData_(std::move(data)), owner_(std::move(owner)) {
        // ownReport_ and ownData_ are already built by the initializer list, so these pointers aim
        // into this object. That is why copying is deleted.
        r_ = &*ownReport_;
        data_ = ownData_.get();
    }

    Paginator(const Paginator&) = delete;
    Paginator& operator=(const Paginator&) = delete;

    std::shared_ptr<Document> run();
    // Starts the layout into `doc`; then step() lays out up to `rows` more rows and answers
    // whether the layout is complete.
    void begin(Document& doc);
    bool step(int rows);
    bool done() const { return done_; }

private:
    // Per registered band: where its copy sits in the document, plus what evaluate() needs without
    // searching again.
    struct BandRef {
        const Band* def;
        int index;                    // in doc->bands
        std::vector<int> columns;     // per item, the data column of a field
        std::vector<int> pageNumbers; // items that print the page number
        bool wraps = false;
    };

    // refs_ is keyed by the address of the band inside *r_, so only bands of the report being laid
    // out are found. at() throws for one that was never registered.
    BandRef* ref(const std::optional<Band>& b) { return b ? &refs_.at(&*b) : nullptr; }
    void registerBand(const std::optional<Band>& b);
    // Lays the band out for the row; false when its hook left it out.
    bool evaluate(BandRef& br, int row, PlacedBand& out);
    void place(BandRef* br, int row);
    void startPage(int row);
    void finishPage();
    double limit() const;
    QVariant keyOf(const Group& g, int gi, int row) const;

    std::optional<Report> ownReport_;
    std::shared_ptr<const DataSource> ownData_;
    std::shared_ptr<const void> owner_;
    const Report* r_ = nullptr;
    const DataSource* data_ = nullptr;
    Document* doc_ = nullptr;
    std::unordered_map<const Band*, BandRef> refs_;
    std::vector<int> groupKeyColumns_;
    // The current key of each group, compared with each new row's key to detect a break.
    std::vector<QVariant> keys_;
    std::vector<QString> texts_;   // the band being laid out, before it is placed
    int row_ = 0;
    bool done_ = false;
    // Millimetres from the top of the printable area on the open page where the next band goes.
    double y_ = 0;
    // The first body band on a page is placed even when it is too tall, so one oversized band
    // cannot start empty page after empty page.
    bool bodyOnPage_ = false;
    // The row of the last body band placed; the page footer is evaluated with it.
    int lastRow_ = -1;
    int line_ = 0;   // shading counter
};

// The document keeps a copy of the band without its hook, so hooks run only during layout. Field
// columns are resolved once here: -1 for non-fields and for names the source does not know.
void Paginator::registerBand(const std::optional<Band>& b) {
    if (!b) return;
    BandRef br;
    br.def = &*b;
    br.index = int(doc_->bands.size());
    Band copy = *b;
    copy.beforePrint = nullptr;
    doc_->bands.push_back(std::move(copy));
    for (const Item& it : b->items) {
        br.columns.push_back(it.kind == ItemKind::Field ? data_->columnIndex(it.column) : -1);
        if (it.kind == ItemKind::PageNumber) br.pageNumbers.push_back(int(br.columns.size()) - 1);
        if (it.wrap) br.wraps = true;
    }
    refs_.emplace(&*b, std::move(br));
}

// A key function takes precedence over the key column. With an unknown column every row has the
// same null key, so the group never breaks.
QVariant Paginator::keyOf(const Group& g, int gi, int row) const {
    if (g.key) return g.key(*data_, row);
    const int c = groupKeyColumns_[gi];
    return c < 0 ? QVariant() : data_->value(row, c);
}

// With the defaults (297 mm high, 10 mm top and bottom) and an 8 mm page footer, bands may reach
// 277 − 8 = 269 mm.
double Paginator::limit() const {
    return r_->page.printableHeight() - (r_->pageFooter_ ? r_->pageFooter_->height : 0.0);
}

// One point is 25.4/72 mm, that is 2540/72 hundredths. A 9 pt font gets qRound(317.5) = 318
// pixels, and never fewer than 1.
QFont qtFont(const Font& f) {
    QFont q(f.family);
    q.setPixelSize(qMax(1, qRound(f.size * 2540.0 / 72.0)));   // one pixel is 1/100 mm
    q.setBold(f.bold);
    q.setItalic(f.italic);
    // Unhinted, so that a text measures the same at every zoom and on paper.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

namespace {

// Height in mm that a wrapped text needs at the item's width.
double wrappedHeight(const Item& it, const QString& text) {
    // The width goes into 1/100 mm units, the 1e7 height leaves room for any number of lines, and
    // the result comes back in mm.
    QFontMetricsF fm(qtFont(it.font));
    const QRectF r = fm.boundingRect(QRectF(0, 0, it.rect.width() * 100, 1e7), int(it.align) | Qt::TextWordWrap, text);
    return r.height() / 100.0;
}

} // namespace

// texts_ is a buffer reused for every band; out.setTexts() takes the final texts at the end.
bool Paginator::evaluate(BandRef& br, int row, PlacedBand& out) {
    const Band& b = *br.def;
    out.band = br.index;
    out.height = b.height;
    std::vector<QString>& texts = texts_;
    // Items start as null texts, which means "show the caption". A field without a row or without
    // a known column gets "" instead, so it prints blank.
    texts.assign(b.items.size(), QString());
    out.hidden.clear();
    out.background = b.background;
    for (size_t i = 0; i < b.items.size(); ++i) {
        const int c = br.columns[i];
        if (c >= 0 && row >= 0) texts[i] = formatValue(data_->value(row, c), b.items[i].format);
        else if (b.items[i].kind == ItemKind::Field) texts[i] = QString("");
    }
    const bool detail = b.kind == BandKind::Detail;
    if (b.beforePrint) {
        BandContext ctx;
        ctx.band_ = &b;
        ctx.data_ = data_;
        ctx.row_ = row;
        ctx.page_ = doc_->pageCount();
        // A detail hook sees the number this line will get; the other bands see the count so far.
        ctx.line_ = detail ? line_ + 1 : line_;
        ctx.texts_ = &texts;
        ctx.hidden_ = &out.hidden;
        const bool alternate = b.alternate && detail;
        // The first line after a restart (line_ 0, number 1) is grey, the second white, and so on.
        if (alternate) ctx.background_ = (line_ + 1) % 2 ? kShadeGrey : QColor(Qt::white);
        // A skipped band returns before line_ is increased, so hidden detail lines do not shift
        // the shading.
        if (!b.beforePrint(ctx)) return false;
        if (ctx.height_) out.height = *ctx.height_;
        if (ctx.background_) out.background = ctx.background_;
        else if (alternate) out.background.reset();
    } else if (b.alternate && detail) {
        out.background = (line_ + 1) % 2 ? kShadeGrey : QColor(Qt::white);
    }
    if (detail) ++line_;
    // The band grows by the largest overflow among its visible wrapped items. For example, a 5 mm
    // item whose text needs 12 mm adds 7 mm, and bands placed after the item's bottom move down by
    // that much.
    if (br.wraps) {
        for (size_t i = 0; i < b.items.size(); ++i) {
            const Item& it = b.items[i];
            if (!it.wrap || (!out.hidden.empty() && out.hidden[i])) continue;
            const QString t = texts[i].isNull() ? it.text : texts[i];
            const double grow = wrappedHeight(it, t) - it.rect.height();
            if (grow > out.shift) {
                out.shift = grow;
                out.shiftFrom = it.rect.bottom() - 0.001;
            }
        }
        out.height += out.shift;
    }
    out.setTexts(texts);
    return true;
}

// Headers are evaluated with the row that opens the page. The title follows the page header and
// appears only on page 1.
void Paginator::startPage(int row) {
    doc_->newPage();
    y_ = 0;
    bodyOnPage_ = false;
    auto header = [&](const std::optional<Band>& b) {
        if (!b) return;
        PlacedBand pb;
        if (!evaluate(*ref(b), row, pb)) return;
        pb.y = y_;
        // The new page is already counted, so on page 3 "Strana %1" becomes "Strana 3".
        for (int i : ref(b)->pageNumbers) pb.setText(i, b->items[i].text.arg(doc_->pageCount()));
        y_ += pb.height;
        doc_->openPage().bands.push_back(std::move(pb));
    };
    header(r_->pageHeader_);
    if (doc_->pageCount() == 1) header(r_->title_);
    header(r_->columnHeader_);
}

// The footer is anchored to the bottom of the printable area, not to y_, and shows the last row
// placed.
void Paginator::finishPage() {
    if (!r_->pageFooter_) return;
    PlacedBand pb;
    if (!evaluate(*ref(r_->pageFooter_), lastRow_, pb)) return;
    pb.y = r_->page.printableHeight() - pb.height;
    for (int i : ref(r_->pageFooter_)->pageNumbers) pb.setText(i, r_->pageFooter_->items[i].text.arg(doc_->pageCount()));
    doc_->openPage().bands.push_back(std::move(pb));
}

// The page break comes after evaluate(), because a hook can change the height. A band that the
// hook leaves out therefore never causes a break.
void Paginator::place(BandRef* br, int row) {
    if (!br) return;
    PlacedBand pb;
    if (!evaluate(*br, row, pb)) return;
    // The 1e-9 tolerance keeps a band that ends exactly at the limit, despite floating rounding,
    // on the current page.
    if (bodyOnPage_ && y_ + pb.height > limit() + 1e-9) {
        finishPage();
        startPage(row);
    }
    pb.y = y_;
    // Page numbers are filled in after any break, so the band shows the page it actually lands on.
    for (int i : br->pageNumbers) pb.setText(i, br->def->items[i].text.arg(doc_->pageCount()));
    y_ += pb.height;
    bodyOnPage_ = true;
    lastRow_ = row;
    doc_->openPage().bands.push_back(std::move(pb));
}

// Must run once before step(). Bands are copied into doc->bands in a fixed order, fixed bands
// first and then each group's header and footer.
void Paginator::begin(Document& doc) {
    doc_ = &doc;
    doc_->name = r_->name;
    doc_->fileTitle = r_->fileTitle;
    doc_->page = r_->page;
    for (const auto* b : {&r_->title_, &r_->pageHeader_, &r_->columnHeader_, &r_->detail_, &r_->summary_, &r_->pageFooter_})
        registerBand(*b);
    for (const Group& g : r_->groups_) {
        registerBand(g.header);
        registerBand(g.footer);
        groupKeyColumns_.push_back(g.key ? -1 : data_->columnIndex(g.keyColumn));
    }
    // beforeReport runs once, before any band is evaluated.
    if (r_->beforeReport) r_->beforeReport();
    const bool any = data_->hasRow(0);
    // With no rows and printIfEmpty false, the document gets no pages at all.
    if (!any && !r_->printIfEmpty) {
        done_ = true;
        return;
    }
    // With printIfEmpty and no rows, the page is built for row -1, so fields print blank.
    startPage(any ? 0 : -1);
    lastRow_ = any ? 0 : -1;
    keys_.assign(r_->groups_.size(), QVariant());
}

// Lays out at least one row per call, even when asked for 0 or fewer.
bool Paginator::step(int rows) {
    if (done_) return true;
    const int groups = int(r_->groups_.size());
    // Rows arrive as they are asked for: a stream is read only as far as the layout goes.
    for (int left = std::max(rows, 1); left > 0 && data_->hasRow(row_); --left, ++row_) {
        const int row = row_;
        int level = 0;
        // Level is the outermost group whose key changed, and every group inside it breaks too.
        // Footers close innermost first with the previous row, and headers open outermost first
        // with the current row. Example with groups A and B and keys (1,x) then (1,y): level 1, so
        // B's footer prints, then B's header. On row 0, level stays 0 and every header prints.
        if (row > 0) {
            level = groups;
            for (int g = 0; g < groups; ++g) {
                if (keyOf(r_->groups_[g], g, row) != keys_[g]) {
                    level = g;
                    break;
                }
            }
            for (int g = groups - 1; g >= level; --g) place(ref(r_->groups_[g].footer), row - 1);
        }
        for (int g = level; g < groups; ++g) {
            keys_[g] = keyOf(r_->groups_[g], g, row);
            // A restarting group resets the count before its header, so its first detail line is
            // grey again.
            if (r_->groups_[g].restartShading) line_ = 0;
            place(ref(r_->groups_[g].header), row);
        }
        place(ref(r_->detail_), row);
        // The footers to come print the previous row, the page footer the last one placed.
        if (row % 1024 == 0) data_->keepFrom(std::min(lastRow_, row));
    }
    // More rows remain: only the end of the source closes groups, summary and page.
    if (data_->hasRow(row_)) return false;
    const int n = row_;
    if (n > 0)
        for (int g = groups - 1; g >= 0; --g) place(ref(r_->groups_[g].footer), n - 1);
    // The summary shows the last row's data, or no row (-1) when the source was empty.
    place(ref(r_->summary_), n > 0 ? n - 1 : -1);
    finishPage();
    doc_->finishPages();
    done_ = true;
    return true;
}

std::shared_ptr<Document> Paginator::run() {
    auto doc = std::make_shared<Document>();
    begin(*doc);
    // Asks for a huge number of rows so the loop normally ends in one step.
    while (!step(1 << 30)) {
    }
    return doc;
}

// The paginator only points to the caller's report and data, which need to outlive this call only
// because the whole layout finishes before it returns.
std::shared_ptr<Document> Report::run(const DataSource& data) const { return Paginator(*this, data).run(); }

// ---- layout in steps -------------------------------------------------------------------------------

struct PendingLayout {
    PendingLayout(const Report& r, std::shared_ptr<const DataSource> data, std::shared_ptr<const void> owner)
        : paginator(r, std::move(data), std::move(owner)) {}
    // It sits behind a shared_ptr, so its address never changes while the paginator's r_ and data_
    // point into its own copies.
    Paginator paginator;   // points into itself: never moved
};

std::shared_ptr<Document> Report::start(std::shared_ptr<const DataSource> data, std::shared_ptr<const void> owner) const {
    auto doc = std::make_shared<Document>();
    auto pending = std::make_shared<PendingLayout>(*this, std::move(data), std::move(owner));
    pending->paginator.begin(*doc);
    // When begin() already finished (an empty source that is not printed), no pending layout is
    // kept.
    if (!pending->paginator.done()) doc->pending_ = pending;
    // Page 1 is laid out once a second one begins (or the rows end).
    while (doc->pending_ && doc->pageCount() < 2) doc->layoutMore(64);
    return doc;
}

// Returns true once the layout is complete. Resetting pending_ releases the paginator together
// with its copies of the report, the rows and the owner.
bool Document::layoutMore(int rows) const {
    if (!pending_) return true;
    if (pending_->paginator.step(rows)) pending_.reset();
    return !pending_;
}

// Finishes whatever remains, for printing or exporting the whole document.
void Document::completeLayout() const {
    while (!layoutMore(1 << 30)) {
    }
}

} // namespace reporting
