// Builds the user manual: talirka.pdf from the numbered chapters of a docs folder and zmeny.pdf
// from its zmeny.md, with the pictures the screenshot tool saved.
//   talirka-manual DOCS PICTURES OUT [VERSION]
#include "manualdoc.h"

#include <QDir>
#include <QGuiApplication>
#include <iostream>

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is needed for PDF output.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::cerr << "usage: talirka-manual DOCS PICTURES OUT [VERSION]\n";
        return 2;
    }
    const QString docs = args[1], pictures = args[2], out = args[3];
    QDir().mkpath(out);
    manual::Options o;
    if (args.size() > 4) o.version = args[4];

    const QStringList chapters = manual::chapterFiles(docs);
    if (chapters.isEmpty()) {
        std::cerr << "no chapters in " << docs.toStdString() << "\n";
        return 1;
    }
    const auto book = manual::writePdf(chapters, pictures, QDir(out).filePath("talirka.pdf"), o);
    if (!book.ok) {
        std::cerr << book.error.toStdString() << "\n";
        return 1;
    }
    std::cout << "talirka.pdf: " << book.pages << " pages\n";

    manual::Options changes = o;
    changes.subtitle = QStringLiteral("Poslední změny");
    changes.tableOfContents = false;
    const auto log = manual::writePdf({QDir(docs).filePath("zmeny.md")}, pictures, QDir(out).filePath("zmeny.pdf"), changes);
    if (!log.ok) {
        std::cerr << log.error.toStdString() << "\n";
        return 1;
    }
    std::cout << "zmeny.pdf: " << log.pages << " pages\n";
    return 0;
}
