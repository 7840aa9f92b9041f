#pragma once

#include <QString>
#include <optional>

namespace core {

// A display pattern of the program: "# ##0.00", "## ##0.0000", "### ###.000". A blank in the
// integer part asks for thousands grouping with a blank; the screen uses a decimal comma. Digits
// "0" are always printed, "#" only when needed, so "### ###.000" prints 0.5 as ",500";
// a zero is still "0,000". A value
// that is no finite number prints as "INF", "-INF" or "NAN". Read once, it formats many values.
class NumberPattern {
public:
    explicit NumberPattern(const QString& pattern);
    QString format(double value) const;
    // An exact decimal: `units` of the last of `places` decimals (core::Quantity, core::Money).
    QString formatUnits(long long units, int places) const;

private:
    // The digits without sign or mark, the last `decimals` of them decimals, with one free byte
    // before them for a carry; rounded or padded to the pattern and laid out.
    QString layout(char* digits, char* end, int decimals, bool negativeValue) const;
    int places_ = 0;     // decimals
    int optional_ = 0;   // of them "#": dropped when zero at the end
    bool grouped_ = false;
    int minInt_ = 0;     // integer digits always printed
};

QString formatNumber(double value, const QString& pattern);

// Quantities with four places, money with two.
inline QString formatMoney(double v) { return formatNumber(v, "# ##0.00"); }
inline QString formatQuantity(double v) { return formatNumber(v, "## ##0.0000"); }

// Reads a number typed by the user: decimal comma or point, blanks between thousands allowed.
// Empty or anything else gives no value.
std::optional<double> parseNumber(const QString& text);

} // namespace core
