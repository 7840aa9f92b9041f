#pragma once

#include <QCollator>
#include <QString>

namespace core {

// Czech alphabetical order (C < Č < D, H < Ch < I), whatever the desktop's language.
QCollator czechCollator();

// The form in which "Hledat" compares texts: without case and without diacritics, so that
// "caj" finds "Čaj ovocný".
QString searchFolded(const QString& text);

// The collation the server orders names by in Czech.
inline constexpr const char* kCzechCollation = "utf8_czech_ci";

} // namespace core
