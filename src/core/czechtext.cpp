/*
 * Gives a case-insensitive Czech collation and a search form of text that drops diacritics and
 * case.
 */
#include "core/czechtext.h"

#include <QLocale>

namespace core {

QCollator czechCollator() {
    QCollator c(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

QString searchFolded(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar ch : decomposed)
        if (ch.category() != QChar::Mark_NonSpacing) out.append(ch);
    return out.toCaseFolded();
}

} // namespace core
