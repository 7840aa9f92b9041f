#pragma once

#include "core/decimal.h"

namespace core {

// Rounding of a double that comes from Qt or the database, to `places` decimals, halves away from
// zero on the decimal it stands for (up to six places as the database hands them over):
// roundTo(1.005, 2) == 1.01. Arithmetic that must add up belongs to core::Quantity and core::Money.
double roundTo(double value, int places);
inline double round2(double value) { return roundTo(value, 2); }
inline double round4(double value) { return roundTo(value, 4); }

// A line's value at the edge where quantity and price are doubles: core::lineValue of the exact
// decimals they stand for.
inline double lineValue(double quantity, double price) {
    return lineValue(Quantity::fromDouble(quantity), Price::fromDouble(price)).toDouble();
}

} // namespace core
