#include "norms/mealtypes.h"

#include "core/cp1250.h"
#include "core/czechtext.h"
#include "core/environment.h"
#include "core/safefile.h"

#include <QFile>
#include <algorithm>

namespace norms {

QString MealTypes::path(const core::Environment& env) {
    return env.path(core::FileKind::Data, "typjidla.txt");
}

QStringList MealTypes::load(const core::Environment& env) {
    QFile f(path(env));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& line : core::decodeLegacyText(f.readAll()).split('\n')) {
        // A file written by hand or by an older version may hold longer lines: offered as they
        // are stored.
        const QString t = column(line.trimmed()).trimmed();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    return out;
}

QStringList MealTypes::tooLong(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        if (line.trimmed().size() > maxLength) out << line.trimmed();
    return out;
}

QStringList MealTypes::sorted(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !out.contains(t)) out << t;
    }
    const QCollator czech = core::czechCollator();
    std::sort(out.begin(), out.end(), [&](const QString& a, const QString& b) { return czech.compare(a, b) < 0; });
    return out;
}

QString MealTypes::save(const core::Environment& env, const QStringList& lines) {
    // Written whole or not at all: a failed write leaves the old list.
    QByteArray bytes;
    for (const QString& line : sorted(lines)) bytes += line.toUtf8() + "\n";
    return core::SafeFile::write(path(env), bytes);
}

} // namespace norms
