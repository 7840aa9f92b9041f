#pragma once

#include "reporting/report.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;

namespace reporting {

struct PendingLayout;
class PageStore;

// One band as laid out on a page: where it stands and the texts it prints.
struct PlacedBand {
    int band = 0;                 // index into Document::bands
    double y = 0;                 // mm from the top margin
    double height = 0;
    std::optional<QColor> background;
    std::vector<bool> hidden;     // per item, empty when all show
    // A wrapped text that needs more room pushes the items below it down: items whose top lies
    // at or below shiftFrom move by shift (mm), items reaching across it grow by it, and the band
    // is that much higher.
    double shiftFrom = 1e9;
    double shift = 0;

    // The texts per item; a null text takes the item's caption. A report of a million lines holds
    // millions of them: they are kept one after another in one string.
    void setTexts(const std::vector<QString>& texts);
    void setText(int item, const QString& text);
    QString text(int item) const;
    int textCount() const { return int(ends_.size()); }

    // The band as bytes and back: the pages of a long report wait in a file.
    void write(QByteArray& out) const;
    static PlacedBand read(const char*& p);
    // About what it takes in memory.
    qsizetype memory() const;

private:
    QString joined_;
    std::vector<quint32> ends_;   // where each item's text ends in joined_; the high bit marks a null text
};

struct Page {
    std::vector<PlacedBand> bands;
};

// How many bytes of laid-out pages a document keeps in memory; the pages after them wait in a
// temporary file of their own (nameless, gone with the document) and are read back when shown.
qint64 pageMemoryLimit();
void setPageMemoryLimit(qint64 bytes);

// The laid-out pages of a report. Painting, printing and the exports all draw from here.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    QString name;
    QString fileTitle;   // the report's, for the name of a saved copy
    PageSetup page;
    std::vector<Band> bands;   // the band definitions the pages refer to (without their hooks)

    // Pages laid out so far: all of them once isComplete().
    int pageCount() const;
    bool isEmpty() const { return pageCount() == 0; }
    // Page `index` (0-based); null outside the pages laid out.
    std::shared_ptr<const Page> pageAt(int index) const;

    // A report started with Report::start() lays out its pages in steps: up to `rows` more rows;
    // true when the layout is complete. Printing, the exports and the text dumps complete it first.
    bool isComplete() const { return !pending_; }
    bool layoutMore(int rows) const;
    void completeLayout() const;
    QSizeF pageSize() const { return {page.width, page.height}; }

    // Paints page `index` (0-based) with its top left corner at the painter's origin.
    void paintPage(QPainter& p, int index, double pixelsPerMm) const;
    QImage renderPage(int index, double dpi) const;
    bool savePdf(const QString& path) const;
    bool saveJpeg(const QString& path, int index = 0, double dpi = 150, int quality = 90) const;

    // Every item of every placed band: "page|band|item|text" (line breaks as "\n", a band's
    // shading as the item "@background", rules and frames as "[line]" / "[frame]").
    QStringList dump() const;
    // One line per placed band with its non-empty texts in reading order: "page|band|a | b | c".
    QStringList lines() const;
    // The lines of one band name only, without page and band: "a | b | c".
    QStringList lines(const QString& bandName) const;

    // Where an item of a placed band stands on its page, mm from the page's top left corner.
    QRectF itemRect(const PlacedBand& pb, int item) const;

    // The text a placed band prints for one of its items ("" when hidden or unknown).
    QString textOf(const PlacedBand& pb, const QString& item) const;
    QString textOf(const PlacedBand& pb, int item) const;

private:
    friend class Report;
    friend class Paginator;
    // The layout's side: a new page (the last one is done), the page being laid out, all done.
    Page& newPage();
    Page& openPage();
    void finishPages();
    QString lineOf(const PlacedBand& pb) const;
    std::unique_ptr<PageStore> store_;
    // The pages are the layout's output while it runs: a window that shows the document may
    // continue it.
    mutable std::shared_ptr<PendingLayout> pending_;
};

} // namespace reporting
