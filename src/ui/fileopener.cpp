/*
 * Opens a file the program wrote with the program the desktop associates with it. The opener can
 * be swapped for tests; when it reports failure, the caller's showInProgram runs if given,
 * otherwise the user is told where the file lies.
 */
#include "ui/fileopener.h"

#include "ui/prompter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ui {

namespace {

// A function-local static, so the opener exists before its first use. While it is empty, openFile
// goes through openWithDesktop.
std::function<bool(const QString&)>& opener() {
    static std::function<bool(const QString&)> o;
    return o;
}

} // namespace

bool openWithDesktop(const QString& path) {
    const QString xdg = QStandardPaths::findExecutable("xdg-open");
    // Without xdg-open, Qt's desktop services decide, and their result is returned as is.
    if (xdg.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // Owned by the application, so that an opener still running is not killed with this call.
    auto* p = new QProcess(QCoreApplication::instance());
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    p->start(xdg, {path});
    if (!p->waitForStarted(3000)) {
        p->deleteLater();
        return false;
    }
    // A viewer that keeps xdg-open waiting has taken the file.
    if (!p->waitForFinished(3000)) return true;
    // Only a normal exit with code 0 counts as opened. A crash or a nonzero code means no program
    // took the file.
    return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

void setDesktopOpener(std::function<bool(const QString&)> o) { opener() = std::move(o); }

QString notOpenedText(const QString& path) {
    return "Soubor nelze otevřít, v systému není program, který by jej zobrazil.\nJe uložen jako " +
           QDir::toNativeSeparators(path);
}

bool openFile(const QString& path, Prompter& p, const std::function<void()>& showInProgram) {
    const bool opened = opener() ? opener()(path) : openWithDesktop(path);
    if (opened) return true;
    if (showInProgram)
        showInProgram();
    else
        p.tell("Talírka", notOpenedText(path), Icon::Information);
    return false;
}

} // namespace ui
