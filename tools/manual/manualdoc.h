#pragma once

// The user manual: Markdown chapters in docs/cs turned into one PDF with a title page, a table of
// contents with page numbers and the pictures the screenshot tool makes of the program's windows.

#include <QString>
#include <QStringList>

namespace manual {

// Binds a one-letter preposition or conjunction (v, k, s, z, o, u, a, i) to the word after it with
// a no-break space, so that Czech lines never end with one. Code spans, link targets and fenced
// blocks are left as they are.
QString bindOneLetterWords(const QString& markdown);

// The picture files a chapter shows: the file names of "![…](obrazky/name.png)".
QStringList pictures(const QString& markdown);

// Menu paths named in the headings: "„Sklad → Příjem zboží“" gives {"Sklad", "Příjem zboží"}.
struct MenuPath {
    QString menu;
    QString item;
};
QList<MenuPath> headingMenuPaths(const QString& markdown);

// The chapters of a manual folder in their order: every "NN-*.md" sorted by name.
QStringList chapterFiles(const QString& folder);

struct Options {
    QString title = QStringLiteral("Talírka");
    QString subtitle = QStringLiteral("Uživatelská příručka");
    QString version;
    bool tableOfContents = true;
};

struct Result {
    bool ok = false;
    QString error;     // what is missing or could not be written
    int pages = 0;
    QStringList headings;   // "1 Úvod", … as listed in the contents
};

// Writes the PDF of the given Markdown files; pictures are looked up in pictureFolder. A picture
// that is not there is an error: the manual never ships with a hole.
Result writePdf(const QStringList& markdownFiles, const QString& pictureFolder, const QString& pdfPath,
                const Options& options);

} // namespace manual
