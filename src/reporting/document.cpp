/*
 * Holds the laid-out pages of a report and turns them into paint, PDF, JPEG and text. Each
 * PlacedBand packs its item texts into one string with an end offset per item, whose high bit
 * marks a null text, and can write itself to bytes and read itself back. PageStore keeps finished
 * pages in memory until their estimated size would pass pageMemoryLimit(), then appends every
 * later page to a temporary file and reads it back on demand, caching the last four read. Document
 * forwards page access to the store; painting, the exports and the dumps take each item's text
 * from textOf and its position from itemRect, and savePdf, dump and lines complete any pending
 * layout first.
 */
#include "reporting/document.h"

#include "core/safefile.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>

namespace reporting {

namespace {

// Every mm length is multiplied by this before drawing, and the painter is scaled by pixelsPerMm /
// kUnits, so one painter unit is 1/100 mm and fonts and pens keep sub-pixel precision.
constexpr double kUnits = 100;   // painting works in 1/100 mm (see qtFont)

// Keeps each item on one output line for dump and lines: a text "a" newline "b" becomes "a\nb"
// with a literal backslash and n.
QString oneLine(QString s) { return s.replace('\n', "\\n"); }

// Rules and frames carry no text; lineOf skips them when it joins a band's texts.
bool isText(const Item& it) { return it.kind != ItemKind::HLine && it.kind != ItemKind::Frame; }

} // namespace

namespace {
// Flag in an entry of ends_ for a null text, so the offsets themselves must stay below 2^31
// characters.
constexpr quint32 kNullText = 0x80000000u;
}

// One allocation of the summed length, then each entry records the running end: texts "ab", null,
// "c" give joined_ "abc" and ends 2, 2|kNullText, 3.
void PlacedBand::setTexts(const std::vector<QString>& texts) {
    qsizetype total = 0;
    for (const QString& t : texts) total += t.size();
    joined_.clear();
    joined_.reserve(total);
    ends_.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        joined_ += texts[i];
        ends_[i] = quint32(joined_.size()) | (texts[i].isNull() ? kNullText : 0);
    }
    // Drops spare capacity, since a long report holds a great many bands.
    joined_.squeeze();
}

// A text starts where the previous entry ends, with its flag masked off. With ends 2, 2|kNullText,
// 3, item 2 runs from 2 to 3 and gives "c", item 1 gives null, and an index out of range also
// gives null.
QString PlacedBand::text(int item) const {
    if (item < 0 || item >= int(ends_.size())) return {};
    if (ends_[size_t(item)] & kNullText) return {};
    const quint32 start = item == 0 ? 0 : (ends_[size_t(item) - 1] & ~kNullText);
    const quint32 end = ends_[size_t(item)] & ~kNullText;
    // An empty text stays empty, not null: it does not take the caption.
    return end == start ? QString("") : joined_.mid(start, end - start);
}

// Unpacks and repacks every text of the band, so one change costs the size of them all. A null
// argument is stored as empty, so it blanks the item instead of bringing back its caption; an
// index out of range changes nothing.
void PlacedBand::setText(int item, const QString& t) {
    std::vector<QString> texts(ends_.size());
    for (size_t i = 0; i < ends_.size(); ++i) texts[i] = text(int(i));
    if (item >= 0 && item < int(texts.size())) texts[size_t(item)] = t.isNull() ? QString("") : t;
    setTexts(texts);
}

namespace {

// Appends the raw bytes of v in host byte order; they are read back only by take in PageStore::at.
template <typename T> void put(QByteArray& out, const T& v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }

// memcpy needs no alignment of p; p is advanced past the value.
template <typename T> T take(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

} // namespace

// Field order: band, the four doubles, a background flag and its rgba (0 when none), the hidden
// flags one byte each after their count, the ends_ array after its count, then joined_ as UTF-16
// units after its length. read() must take them in exactly this order.
void PlacedBand::write(QByteArray& out) const {
    put(out, qint32(band));
    for (double d : {y, height, shiftFrom, shift}) put(out, d);
    put(out, quint8(background.has_value()));
    put(out, quint32(background ? background->rgba() : 0));
    put(out, quint32(hidden.size()));
    for (bool h : hidden) put(out, quint8(h));
    put(out, quint32(ends_.size()));
    out.append(reinterpret_cast<const char*>(ends_.data()), qsizetype(ends_.size() * sizeof(quint32)));
    put(out, quint32(joined_.size()));
    out.append(reinterpret_cast<const char*>(joined_.constData()), joined_.size() * qsizetype(sizeof(QChar)));
}

// Mirrors write field by field, including the rgba written even without a background, and leaves p
// just past this band so the next band reads from there.
PlacedBand PlacedBand::read(const char*& p) {
    PlacedBand pb;
    pb.band = take<qint32>(p);
    pb.y = take<double>(p);
    pb.height = take<double>(p);
    pb.shiftFrom = take<double>(p);
    pb.shift = take<double>(p);
    const bool hasBackground = take<quint8>(p);
    const quint32 rgba = take<quint32>(p);
    if (hasBackground) pb.background = QColor::fromRgba(rgba);
    pb.hidden.resize(take<quint32>(p));
    for (size_t i = 0; i < pb.hidden.size(); ++i) pb.hidden[i] = take<quint8>(p) != 0;
    pb.ends_.resize(take<quint32>(p));
    std::memcpy(pb.ends_.data(), p, pb.ends_.size() * sizeof(quint32));
    p += pb.ends_.size() * sizeof(quint32);
    const quint32 chars = take<quint32>(p);
    pb.joined_ = QString(reinterpret_cast<const QChar*>(p), qsizetype(chars));
    p += chars * sizeof(QChar);
    return pb;
}

// The estimate is what PageStore::finish weighs against pageMemoryLimit().
qsizetype PlacedBand::memory() const {
    // The object, its texts, their ends, the hidden flags and what the allocator adds to each.
    return qsizetype(sizeof(PlacedBand)) + joined_.size() * 2 + qsizetype(ends_.size() * 4 + hidden.size() / 8) + 96;
}

namespace {
// 32 << 20 = 33,554,432 bytes by default, shared by every PageStore and read each time a page is
// finished.
qint64 memoryLimit = qint64(32) << 20;
} // namespace

qint64 pageMemoryLimit() { return memoryLimit; }
// Only pages finished after the call are measured against the new limit; pages already kept or
// spilled stay where they are.
void setPageMemoryLimit(qint64 bytes) { memoryLimit = bytes; }

// The pages of a document: the first ones in memory up to pageMemoryLimit(), every page after them
// in a temporary file, and the page the layout is filling.
class PageStore {
public:
    // Index order is kept pages, then spilled pages, then the open page, which is how at() maps an
    // index.
    int count() const { return int(kept_.size() + offsets_.size()) + (open_ ? 1 : 0); }
    // Needs a page open, that is next() called since the last finish().
    Page& open() { return *open_; }
    // Finishing the current page first keeps at most one page open at a time.
    Page& next() {
        finish();
        open_ = std::make_shared<Page>();
        return *open_;
    }
    void finish();
    std::shared_ptr<const Page> at(int index) const;

private:
    void spill(const Page& page);
    std::vector<std::shared_ptr<const Page>> kept_;
    qint64 keptBytes_ = 0;
    std::unique_ptr<QTemporaryFile> file_;
    std::vector<qint64> offsets_;   // where each page in the file starts; the next one's start ends it
    qint64 fileEnd_ = 0;
    std::shared_ptr<Page> open_;
    // The pages read back last: the preview paints one page several times, a dump reads them in turn.
    mutable std::deque<std::pair<int, std::shared_ptr<const Page>>> recent_;
};

// Memory is tried only while nothing has been spilled, so kept pages always form a prefix. The
// first page is kept even if it alone passes the limit. With 31 MiB kept and a 2 MiB page under a
// 32 MiB limit, that page goes to the file, and so does every page after it.
void PageStore::finish() {
    if (!open_) return;
    std::shared_ptr<Page> page = std::move(open_);
    open_.reset();
    if (offsets_.empty()) {
        qint64 bytes = qint64(sizeof(Page));
        for (const PlacedBand& pb : page->bands) bytes += pb.memory();
        if (keptBytes_ + bytes <= pageMemoryLimit() || kept_.empty()) {
            keptBytes_ += bytes;
            kept_.push_back(std::move(page));
            return;
        }
    }
    spill(*page);
}

// The file is opened on the first spill; each page is appended as its band count followed by each
// band's write() bytes.
void PageStore::spill(const Page& page) {
    if (!file_) {
        // Nameless where the system allows it: nothing is left behind, not even after a crash.
        file_ = std::make_unique<QTemporaryFile>();
        if (!file_->open()) throw std::runtime_error("no room for the pages of the report: " + file_->errorString().toStdString());
    }
    QByteArray out;
    put(out, quint32(page.bands.size()));
    for (const PlacedBand& pb : page.bands) pb.write(out);
    // The seek is needed because at() moves the file position when it reads a page back.
    if (!file_->seek(fileEnd_) || file_->write(out) != out.size())
        throw std::runtime_error("no room for the pages of the report: " + file_->errorString().toStdString());
    // The offset is recorded only after the whole page was written, so offsets_ lists complete
    // pages only.
    offsets_.push_back(fileEnd_);
    fileEnd_ += out.size();
}

// With 3 kept pages, 5 spilled and one open, index 1 comes from memory, index 4 is spilled page 1
// read from the file, and index 8 is the open page, returned while the layout still fills it.
std::shared_ptr<const Page> PageStore::at(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    if (index < int(kept_.size())) return kept_[size_t(index)];
    const size_t spilled = size_t(index) - kept_.size();
    if (spilled >= offsets_.size()) return open_;
    for (const auto& [i, page] : recent_)
        if (i == index) return page;
    const qint64 from = offsets_[spilled];
    const qint64 to = spilled + 1 < offsets_.size() ? offsets_[spilled + 1] : fileEnd_;
    // Bytes of the last write still in the device's buffer must reach the file before they are
    // read.
    file_->flush();
    if (!file_->seek(from)) throw std::runtime_error("the pages of the report cannot be read back");
    const QByteArray bytes = file_->read(to - from);
    if (bytes.size() != to - from) throw std::runtime_error("the pages of the report cannot be read back");
    auto page = std::make_shared<Page>();
    const char* p = bytes.constData();
    page->bands.resize(take<quint32>(p));
    for (PlacedBand& pb : page->bands) pb = PlacedBand::read(p);
    // Most recently read first; beyond four the oldest is dropped, while any caller holding its
    // shared pointer keeps the page alive.
    recent_.emplace_front(index, page);
    if (recent_.size() > 4) recent_.pop_back();
    return page;
}

Document::Document() : store_(std::make_unique<PageStore>()) {}
Document::~Document() = default;

int Document::pageCount() const { return store_->count(); }
std::shared_ptr<const Page> Document::pageAt(int index) const { return store_->at(index); }
Page& Document::newPage() { return store_->next(); }
Page& Document::openPage() { return store_->open(); }
void Document::finishPages() { store_->finish(); }

// A hidden item gives null, a null packed text gives the item's caption from the band definition,
// and an empty one gives "" and prints nothing.
QString Document::textOf(const PlacedBand& pb, int i) const {
    if (i < 0 || i >= pb.textCount()) return {};
    if (!pb.hidden.empty() && pb.hidden[i]) return {};
    const QString t = pb.text(i);
    return t.isNull() ? bands[pb.band].items[i].text : t;
}

QString Document::textOf(const PlacedBand& pb, const QString& item) const {
    return textOf(pb, bands[pb.band].indexOf(item));
}

// Item rects are in mm relative to the band. With shiftFrom 10 and shift 4, an item at 12–14 moves
// to 16–18, one spanning 5–15 grows to 5–19, and one at 2–8 stays.
QRectF Document::itemRect(const PlacedBand& pb, int i) const {
    const Item& it = bands[pb.band].items[i];
    QRectF r = it.rect.translated(page.left, page.top + pb.y);
    // Below the growing text an item moves down; one that reaches across it (its frame) grows.
    if (it.rect.top() >= pb.shiftFrom) r.translate(0, pb.shift);
    else if (it.rect.bottom() > pb.shiftFrom) r.setHeight(r.height() + pb.shift);
    // A frame of no height of its own stretches down to the bottom of the placed band.
    if (it.kind == ItemKind::Frame && it.rect.height() <= 0) r.setBottom(page.top + pb.y + pb.height);
    return r;
}

// save/restore leaves the caller's painter as it was; an index out of range paints nothing, not
// even the white page.
void Document::paintPage(QPainter& p, int index, double pixelsPerMm) const {
    if (index < 0 || index >= pageCount()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.scale(pixelsPerMm / kUnits, pixelsPerMm / kUnits);
    p.fillRect(QRectF(0, 0, page.width * kUnits, page.height * kUnits), Qt::white);
    const double width = page.printableWidth() * kUnits;
    // May read the page back from the temporary file; holding the pointer keeps it alive while
    // painting.
    const auto shown = pageAt(index);
    for (const PlacedBand& pb : shown->bands) {
        const Band& b = bands[pb.band];
        // The shading spans the printable width at the band's height, whatever its items cover.
        if (pb.background)
            p.fillRect(QRectF(page.left * kUnits, (page.top + pb.y) * kUnits, width, pb.height * kUnits), *pb.background);
        for (size_t i = 0; i < b.items.size(); ++i) {
            if (!pb.hidden.empty() && pb.hidden[i]) continue;
            const Item& it = b.items[i];
            const QRectF mm = itemRect(pb, int(i));
            const QRectF r(mm.x() * kUnits, mm.y() * kUnits, mm.width() * kUnits, mm.height() * kUnits);
            if (it.kind == ItemKind::HLine || it.kind == ItemKind::Frame) {
                QPen pen(Qt::black);
                pen.setWidthF(it.lineWidth * kUnits);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                if (it.kind == ItemKind::HLine) p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
                else p.drawRect(r);
                continue;
            }
            const QString t = textOf(pb, int(i));
            if (t.isEmpty()) continue;
            p.setPen(Qt::black);
            p.setFont(qtFont(it.font));
            p.drawText(r, int(it.align) | (it.wrap ? Qt::TextWordWrap : Qt::TextSingleLine), t);
        }
    }
    p.restore();
}

// At 150 dpi that is 5.906 px per mm, so an A4 page of 210×297 mm gives 1240×1754 pixels and 5906
// dots per metre.
QImage Document::renderPage(int index, double dpi) const {
    const double pxPerMm = dpi / 25.4;
    QImage img(qRound(page.width * pxPerMm), qRound(page.height * pxPerMm), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, index, pxPerMm);
    return img;
}

// Returns false without calling commit() when the file or the painter cannot be opened, otherwise
// only if painting ends and commit() both succeed.
bool Document::savePdf(const QString& path) const {
    completeLayout();
    core::SafeFile file(path);
    if (!file.open()) return false;
    QPdfWriter w(&file.device());
    w.setPageSize(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 600 dpi each mm is about 23.62 device pixels.
    w.setResolution(600);
    w.setTitle(name);
    w.setCreator("Talírka");
    QPainter p;
    if (!p.begin(&w)) return false;
    const double pxPerMm = w.resolution() / 25.4;
    const int n = std::max(1, pageCount());   // an empty report still gives a (blank) page
    for (int i = 0; i < n; ++i) {
        if (i > 0) w.newPage();
        paintPage(p, i, pxPerMm);
    }
    return p.end() && file.commit();
}

// Does not complete the layout: only pages laid out so far can be saved.
bool Document::saveJpeg(const QString& path, int index, double dpi, int quality) const {
    if (index < 0 || index >= pageCount()) return false;
    core::SafeFile file(path);
    return file.open() && renderPage(index, dpi).save(&file.device(), "JPG", quality) && file.commit();
}

// Hidden items are left out; a visible empty text still gives a line such as "1|body|total|".
QStringList Document::dump() const {
    completeLayout();
    QStringList out;
    for (int pg = 0; pg < pageCount(); ++pg) {
        for (const PlacedBand& pb : pageAt(pg)->bands) {
            const Band& b = bands[pb.band];
            const QString head = QString("%1|%2|").arg(pg + 1).arg(b.name);
            if (pb.background) out << head + "@background|" + pb.background->name(QColor::HexRgb);
            for (size_t i = 0; i < b.items.size(); ++i) {
                if (!pb.hidden.empty() && pb.hidden[i]) continue;
                const Item& it = b.items[i];
                QString v = it.kind == ItemKind::HLine ? "[line]"
                            : it.kind == ItemKind::Frame ? "[frame]"
                                                         : oneLine(textOf(pb, int(i)));
                out << head + it.name + '|' + v;
            }
        }
    }
    return out;
}

// Reading order from the defined rects, not the shifted ones: tops within 0.5 mm count as one row,
// read left to right, and stable_sort keeps definition order for ties.
QString Document::lineOf(const PlacedBand& pb) const {
    const Band& b = bands[pb.band];
    std::vector<int> order(b.items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int c) {
        const QRectF& ra = b.items[a].rect;
        const QRectF& rc = b.items[c].rect;
        if (std::abs(ra.y() - rc.y()) > 0.5) return ra.y() < rc.y();
        return ra.x() < rc.x();
    });
    QStringList parts;
    for (int i : order) {
        if (!isText(b.items[i])) continue;
        const QString t = textOf(pb, i);
        // Whitespace-only texts are dropped, so blank cells leave no empty " |  | " parts.
        if (!t.trimmed().isEmpty()) parts << oneLine(t);
    }
    return parts.join(" | ");
}

QStringList Document::lines() const {
    completeLayout();
    QStringList out;
    for (int pg = 0; pg < pageCount(); ++pg)
        for (const PlacedBand& pb : pageAt(pg)->bands)
            out << QString("%1|%2|%3").arg(pg + 1).arg(bands[pb.band].name, lineOf(pb));
    return out;
}

// Collects the band's lines from every page, in page order.
QStringList Document::lines(const QString& bandName) const {
    completeLayout();
    QStringList out;
    for (int pg = 0; pg < pageCount(); ++pg)
        for (const PlacedBand& pb : pageAt(pg)->bands)
            if (bands[pb.band].name == bandName) out << lineOf(pb);
    return out;
}

} // namespace reporting
