#pragma once

#include <vector>

namespace core {

// Rounds to `places` decimals, halves away from zero. Decimal-correct for values that carry up to
// six decimals (as they come from the database): roundTo(1.005, 2) == 1.01.
double roundTo(double value, int places);
inline double round2(double value) { return roundTo(value, 2); }
inline double round4(double value) { return roundTo(value, 4); }

// Line value of a document: quantity times price, to two places.
inline double lineValue(double quantity, double price) { return round2(quantity * price); }

// Divides a whole among parts that each want an amount, all in units of the last place kept
// (thousandths, ten-thousandths): every part but the last takes what it wants, but no more than is
// left and never less than nothing; the last takes the rest. So the parts add up to the whole
// exactly, whatever the rounding of the wanted amounts, and none goes the other way (a part below
// zero of a positive whole would put goods back). A whole below zero is divided likewise.
std::vector<long long> splitExactly(long long whole, const std::vector<long long>& wanted);

} // namespace core
