#include "core/rounding.h"

#include <charconv>
#include <cmath>

namespace core {

double roundTo(double value, int places) {
    if (!std::isfinite(value)) return value;
    places = std::clamp(places, 0, 8);
    const auto units = decimal::ofDouble(value, places);
    // Beyond the units' range a double has no decimals left to round.
    if (!units) return value;
    // Below 2⁵³ both numbers are exact and the division is rounded once: the nearest double to
    // the decimal, as reading its text would give.
    if (std::llabs(*units) < (1LL << 53)) return double(*units) / double(decimal::pow10(places));
    const QByteArray text = decimal::sqlText(*units, places).toLatin1();
    double r = 0;
    std::from_chars(text.data(), text.data() + text.size(), r);
    return r;
}

} // namespace core
