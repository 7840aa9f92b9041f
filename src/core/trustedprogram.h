#pragma once

#include <QString>
#include <QStringList>

namespace core {

// A helper program the workstation runs (mysqldump, the menu printer). Only an absolute path
// set by the administrator, or the first match on PATH, is taken, and never a file in a folder
// the program writes to (its own folder, where anyone who may write the trace could plant one),
// nor a relative PATH entry, which would mean the working folder. Empty when there is none.
QString trustedProgram(const QString& configured, const QString& defaultName, const QStringList& writtenFolders);

} // namespace core
