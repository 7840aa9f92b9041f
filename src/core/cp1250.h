#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace core {

// The database connection speaks cp1250; everything inside the program is UTF-8 QString.
// Characters cp1250 cannot hold become "?" (the connection refuses them before: storableCp1250).
QByteArray toCp1250(const QString& text);

// Whether cp1250 holds the character (its typographic quotes, dashes, "…" and "€" included).
bool inCp1250(QChar c);
// Text as it can be stored: composed letters (an "e" with a combining acute becomes "é") and
// characters cp1250 lacks but has an equal of (a minus sign, a non-breaking hyphen, thin and
// narrow spaces, primes, invisible joiners) replaced by it. Text cp1250 holds comes back as it is.
QString storableCp1250(const QString& text);
// The characters of the text that cannot be stored even so, each once, in order ("" when none);
// a character outside the basic plane (an emoji) counts as one.
QStringList unstorableCp1250(const QString& text);
// What the user is told about them: "Znaky … nelze uložit. …".
QString unstorableMessage(const QStringList& characters);
// The same into another code page iconv knows ("CP852").
QByteArray toCodePage(const QString& text, const char* codePage);
QString fromCp1250(const QByteArray& bytes);
QString fromCp1250(const char* data, qsizetype size);
// The DOS Central-European code page, in which older dBase files keep their texts.
QString fromCp852(const char* data, qsizetype size);

// Files an older installation wrote may be cp1250: UTF-8 when the bytes are valid UTF-8.
QString decodeLegacyText(const QByteArray& bytes);

// Letters of cp1250 with a diacritic replaced by their base letter (Č → C, ř → r, Ł → L);
// ß and everything else stay.
QString stripCp1250Diacritics(const QString& text);

} // namespace core
