/*
 * Turns Markdown chapters into the manual's PDF and gives helpers that list a chapter's pictures
 * and menu paths. writePdf joins the chapters and binds one-letter words. It lays the text out
 * with pictures from the picture folder, numbers the headings and pushes chapters and stranded
 * headings to new pages. It then builds the contents from the laid-out positions and paints the
 * title page, contents and body onto a QPdfWriter that writes through a QSaveFile. The page size
 * must be set before headings are measured. The contents are built twice because their own length
 * shifts the body's page numbers.
 */
#include "manualdoc.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <cmath>

namespace manual {

namespace {

const QChar kNoBreakSpace(0x00A0);

// A match is a listed letter that follows the text's start, whitespace, '(', „, " or a no-break
// space, then one or more spaces and then a non-blank. The letter and all those spaces become the
// letter and one no-break space, so "jde k  domu" keeps k and domu joined by a single no-break
// space. A letter at the very end has no non-blank after it and stays as it is.
QString bindInText(const QString& text) {
    // A lone letter after the start, a blank, a bracket or an opening quote.
    static const QRegularExpression oneLetter(QStringLiteral("(?<=^|[\\s(„\"\\x{00A0}])([KkSsVvZzOoUuAaIi]) +(?=\\S)"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    // last marks the end of the previous match, so the text between matches and after the last one
    // is copied unchanged.
    qsizetype last = 0;
    auto it = oneLetter.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += m.captured(1) + kNoBreakSpace;
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

// On failure the error is set and an empty string returned. An empty file also gives an empty
// string, so callers tell failure by the error, which is written only on failure.
QString readUtf8(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = path + ": " + f.errorString();
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString bindOneLetterWords(const QString& markdown) {
    QStringList lines = markdown.split('\n');
    bool fenced = false;
    for (QString& line : lines) {
        // A line starting with ``` after trimming toggles fenced mode and is itself kept as typed,
        // as are the lines inside the fence.
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        // Code spans stay as typed: only the parts outside backticks are bound.
        QStringList parts = line.split('`');
        // After splitting on backticks, the even-indexed pieces lie outside code spans: "a `k x`
        // b" gives "a ", "k x", " b", and only the first and last are bound.
        for (qsizetype i = 0; i < parts.size(); i += 2) parts[i] = bindInText(parts[i]);
        line = parts.join('`');
    }
    return lines.join('\n');
}

QStringList pictures(const QString& markdown) {
    // Lists only images whose target starts with obrazky/ and has no ')' or blank, without that
    // prefix. A picture shown twice is listed twice.
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\(obrazky/([^)\\s]+)\\)"));
    QStringList names;
    auto it = image.globalMatch(markdown);
    while (it.hasNext()) names << it.next().captured(1);
    return names;
}

QList<MenuPath> headingMenuPaths(const QString& markdown) {
    static const QRegularExpression quoted(QStringLiteral("„([^“]+)“"));
    QList<MenuPath> paths;
    for (const QString& line : markdown.split('\n')) {
        if (!line.startsWith('#')) continue;
        auto it = quoted.globalMatch(line);
        while (it.hasNext()) {
            const QStringList parts = it.next().captured(1).split(QStringLiteral("→"));
            // Each „…“ quote in a heading is split on the arrow, and a quote with no arrow or with
            // two arrows is skipped.
            if (parts.size() != 2) continue;
            // The text is bound for print; the menu captions have plain blanks.
            auto plain = [](QString s) { return s.replace(kNoBreakSpace, ' ').trimmed(); };
            paths.append({plain(parts[0]), plain(parts[1])});
        }
    }
    return paths;
}

QStringList chapterFiles(const QString& folder) {
    QStringList files;
    const QDir dir(folder);
    // Two digits and a hyphen are required, so 1-uvod.md and zmeny.md are left out. Sorting by
    // name puts 02- before 10-.
    static const QRegularExpression numbered(QStringLiteral("^\\d\\d-.*\\.md$"));
    for (const QString& name : dir.entryList({"*.md"}, QDir::Files, QDir::Name))
        if (numbered.match(name).hasMatch()) files << dir.filePath(name);
    return files;
}

Result writePdf(const QStringList& markdownFiles, const QString& pictureFolder, const QString& pdfPath,
                const Options& options) {
    // r.ok stays false until the commit succeeds, and each early return leaves its reason in
    // r.error.
    Result r;
    QString text;
    for (const QString& file : markdownFiles) {
        const QString chapter = readUtf8(file, &r.error);
        if (!r.error.isEmpty()) return r;
        // The blank line keeps the end of one chapter and the start of the next in separate
        // Markdown blocks.
        text += bindOneLetterWords(chapter) + "\n\n";
    }

    // QSaveFile writes to a temporary file and replaces pdfPath only on commit. Any return before
    // the commit therefore leaves an existing PDF as it was.
    QSaveFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly)) {
        r.error = pdfPath + ": " + out.errorString();
        return r;
    }
    QPdfWriter writer(&out);
    writer.setResolution(150);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 18, 20, 22), QPageLayout::Millimeter);
    writer.setTitle(options.title + " – " + options.subtitle);
    writer.setCreator(options.title);
    // This is the text area in pixels at 150 dpi. A4's 210 mm less 40 mm of margins gives about
    // 1004 px of width, and 297 mm less 40 mm gives about 1518 px of height.
    const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
    const QSizeF pageSize(page.width(), page.height());

    QFont bodyFont(QStringLiteral("DejaVu Sans"));
    bodyFont.setPointSizeF(10);

    QTextDocument body;
    // Laying out against the writer makes fonts measure at its resolution, in the same units as
    // pageSize.
    body.documentLayout()->setPaintDevice(&writer);
    body.setDefaultFont(bodyFont);
    body.setDocumentMargin(0);
    body.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);

    // Pictures: every one must exist; wider ones are scaled to the text's width.
    const QStringList names = pictures(text);
    for (const QString& name : names) {
        QImage image(QDir(pictureFolder).filePath(name));
        if (image.isNull()) {
            r.error = "chybí obrázek " + QDir(pictureFolder).filePath(name);
            return r;
        }
        // The resource is keyed by the same obrazky/ path the Markdown uses, so the layout takes
        // the loaded image instead of looking for a file.
        body.addResource(QTextDocument::ImageResource, QUrl("obrazky/" + name), image);
    }
    // Image sizes are in the desktop's pixels (96 dpi): the layout scales them to the PDF's
    // resolution, so a window prints at about its size on screen, or at the text's width.
    const double pixel = writer.resolution() / 96.0;
    // At 150 dpi, pixel is 1.5625, so maxWidth is about 643 and maxHeight about 583. A 1366×768
    // screenshot becomes about 643×361, which is under the height limit.
    const double maxWidth = pageSize.width() / pixel, maxHeight = pageSize.height() * 0.6 / pixel;
    for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat()) continue;
            QTextImageFormat img = f.charFormat().toImageFormat();
            const QImage image = body.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
            double w = image.width(), h = image.height();
            if (w > maxWidth) {
                h *= maxWidth / w;
                w = maxWidth;
            }
            // Width is limited first and height second, each keeping the aspect ratio. A picture
            // within both limits keeps its own size.
            if (h > maxHeight) {
                w *= maxHeight / h;
                h = maxHeight;
            }
            img.setWidth(w);
            img.setHeight(h);
            QTextCursor c(&body);
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(img);
        }
    }

    // Numbered headings; every chapter starts on a new page.
    struct Heading {
        QString number, title;
        int level = 0;
        QTextBlock block;
    };
    QList<Heading> headings;
    int chapter = 0, section = 0;
    // Only levels 1 and 2 are numbered, and section restarts at each chapter: #, ##, ##, # gives
    // 1, 1.1, 1.2, 2.
    for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level < 1 || level > 2) continue;
        QString number;
        if (level == 1) {
            number = QString::number(++chapter);
            section = 0;
            // The first chapter already opens the body's first page, so only later chapters get a
            // forced break.
            if (chapter > 1) {
                QTextBlockFormat f = b.blockFormat();
                f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(b).setBlockFormat(f);
            }
        } else {
            number = QString::number(chapter) + "." + QString::number(++section);
        }
        // The title is read before the number is inserted, so the contents get number and title
        // apart.
        const QString title = b.text();
        QTextCursor(b).insertText(number + "  ");
        headings.append({number, title, level, b});
    }
    // From here the body paginates into pages of the text area, and the heading positions below
    // are measured on those pages.
    body.setPageSize(pageSize);
    // A heading never stands alone at the foot of a page: it moves to the next one. Headings are
    // taken in order, so each one is measured after the earlier ones moved.
    for (const Heading& h : headings) {
        // Headings already forced onto a new page, such as chapters after the first, are not
        // measured.
        if (h.block.blockFormat().pageBreakPolicy() != QTextFormat::PageBreak_Auto) continue;
        const QRectF rect = body.documentLayout()->blockBoundingRect(h.block);
        // A heading's offset within its page is its top modulo the page height, and from 88 % down
        // it moves. With a 1518 px page the limit is about 1336, so a top of 1400 moves and one of
        // 1300 stays.
        if (std::fmod(rect.top(), pageSize.height()) < pageSize.height() * 0.88) continue;
        QTextBlockFormat f = h.block.blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(h.block).setBlockFormat(f);
    }
    const int bodyPages = body.pageCount();

    // Contents: chapter and section with the page it starts on.
    QTextDocument contents;
    contents.documentLayout()->setPaintDevice(&writer);
    contents.setDefaultFont(bodyFont);
    contents.setDocumentMargin(0);
    contents.setPageSize(pageSize);
    // Each heading's page is firstBodyPage plus the whole pages above its top. r.headings is
    // cleared first, so a second run does not list headings twice.
    auto buildContents = [&](int firstBodyPage) {
        QString html = "<h1>Obsah</h1><table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\">";
        r.headings.clear();
        for (const Heading& h : headings) {
            const QRectF rect = body.documentLayout()->blockBoundingRect(h.block);
            const int p = firstBodyPage + int(rect.top() / pageSize.height());
            const QString indent = h.level == 2 ? "&nbsp;&nbsp;&nbsp;&nbsp;" : "";
            const QString weight = h.level == 1 ? "font-weight:bold;" : "";
            html += QString("<tr><td style=\"%1\">%2%3&nbsp;&nbsp;%4</td><td align=\"right\" style=\"%1\">%5</td></tr>")
                        .arg(weight, indent, h.number, h.title.toHtmlEscaped(), QString::number(p));
            r.headings << h.number + " " + h.title;
        }
        contents.setHtml(html + "</table>");
    };
    // The first run assumes the body starts on page 2 only to count the contents' own pages. The
    // second run, with the title and contents pages counted, gives the printed numbers. Without
    // contents, the first run's numbers already hold.
    buildContents(2);
    const int contentsPages = options.tableOfContents ? contents.pageCount() : 0;
    const int firstBodyPage = 2 + contentsPages;
    if (options.tableOfContents) buildContents(firstBodyPage);

    QPainter painter;
    if (!painter.begin(&writer)) {
        r.error = pdfPath + ": PDF nelze vytvořit";
        return r;
    }
    // The title page is page 1 and is drawn on the writer's first page without newPage. drawPages
    // adds one per page, so the final value is the page count.
    int pageNumber = 1;
    auto footer = [&] {
        QFont f = bodyFont;
        f.setPointSizeF(8);
        painter.setFont(f);
        painter.setPen(Qt::darkGray);
        // The page number is drawn 20 px below the text area, inside the 22 mm (about 130 px)
        // bottom margin.
        const QRectF foot(0, pageSize.height() + 20, pageSize.width(), 40);
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignTop, QString::number(pageNumber));
        painter.setPen(Qt::black);
    };
    // Page i of a document is painted on a new PDF page by shifting the document up i page heights
    // and clipping to that slice.
    auto drawPages = [&](QTextDocument& doc, int count) {
        for (int i = 0; i < count; ++i) {
            writer.newPage();
            ++pageNumber;
            painter.save();
            painter.translate(0, -i * pageSize.height());
            const QRectF clip(0, i * pageSize.height(), pageSize.width(), pageSize.height());
            doc.drawContents(&painter, clip);
            painter.restore();
            footer();
        }
    };

    // Title page.
    {
        QFont big = bodyFont;
        big.setPointSizeF(32);
        big.setBold(true);
        painter.setFont(big);
        painter.drawText(QRectF(0, pageSize.height() * 0.3, pageSize.width(), 200), Qt::AlignHCenter | Qt::AlignTop,
                         options.title);
        QFont sub = bodyFont;
        sub.setPointSizeF(18);
        painter.setFont(sub);
        painter.drawText(QRectF(0, pageSize.height() * 0.3 + 160, pageSize.width(), 120), Qt::AlignHCenter | Qt::AlignTop,
                         options.subtitle);
        QFont small = bodyFont;
        small.setPointSizeF(11);
        painter.setFont(small);
        // The version line is left out when no version is given, and the date is the day the PDF
        // is built, as d. M. yyyy.
        const QString line = (options.version.isEmpty() ? QString() : "verze " + options.version + "\n")
                             + QDate::currentDate().toString("d. M. yyyy");
        painter.drawText(QRectF(0, pageSize.height() * 0.85, pageSize.width(), 120), Qt::AlignHCenter | Qt::AlignTop,
                         line);
    }
    if (options.tableOfContents) drawPages(contents, contentsPages);
    drawPages(body, bodyPages);
    painter.end();
    // A failed commit leaves any old PDF in place and reports the reason.
    if (!out.commit()) {
        r.error = pdfPath + ": " + out.errorString();
        return r;
    }
    r.ok = true;
    r.pages = pageNumber;
    return r;
}

} // namespace manual
