/*
 * Chooses the helper program to run: an absolute setting is accepted only as an executable file
 * outside the written folders, with no fallback. Otherwise the setting's file name, or the default
 * name, is tried in each absolute PATH entry in order, skipping written folders.
 */
#include "core/trustedprogram.h"

#include <QDir>
#include <QFileInfo>

namespace core {

namespace {

bool executableFile(const QFileInfo& f) { return f.isFile() && f.isExecutable(); }

bool insideAny(const QString& folder, const QStringList& folders) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QString& w : folders) {
        const QString c = QFileInfo(w).canonicalFilePath();
        // A folder that does not resolve gives an empty canonical path and is never skipped; the
        // added '/' keeps "/opt/app2" from counting as inside "/opt/app".
        if (!c.isEmpty() && (canonical == c || canonical.startsWith(c + '/'))) return true;
    }
    return false;
}

} // namespace

QString trustedProgram(const QString& configured, const QString& defaultName, const QStringList& writtenFolders) {
    const QString setting = configured.trimmed();
    if (!setting.isEmpty() && QFileInfo(setting).isAbsolute()) {
        const QFileInfo f(setting);
        return executableFile(f) && !insideAny(f.absolutePath(), writtenFolders) ? f.absoluteFilePath() : QString();
    }
    // A bare name (or a relative path, of which only the name counts) is looked up on PATH.
    const QString name = QFileInfo(setting.isEmpty() ? defaultName : setting).fileName();
    // A setting ending in '/' has no file name, so nothing is searched.
    if (name.isEmpty()) return {};
    for (const QString& folder : qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(folder) || insideAny(folder, writtenFolders)) continue;
        const QFileInfo f(QDir(folder).filePath(name));
        if (executableFile(f)) return f.absoluteFilePath();
    }
    return {};
}

} // namespace core
