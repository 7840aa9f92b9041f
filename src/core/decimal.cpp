#include "core/decimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace core {

namespace decimal {

long long pow10(int places) {
    long long s = 1;
    for (int i = 0; i < places; ++i) s *= 10;
    return s;
}

namespace {

bool isBlank(char16_t c) { return c == ' ' || c == 0xA0 || c == 0x202F; }

// The reading shared by typed text and the server's bytes: sign, digits, one decimal mark, an
// exponent, then the digits cut to `places` with the next one deciding the rounding.
template <class At>
std::optional<long long> parseChars(qsizetype n, At at, int places) {
    qsizetype i = 0;
    // Blanks around and between thousands are no part of the number.
    auto skipBlanks = [&] {
        while (i < n && (isBlank(at(i)) || at(i) == '\t' || at(i) == '\n' || at(i) == '\r')) ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < n && (at(i) == '-' || at(i) == '+')) negative = at(i++) == '-';
    std::string digits;
    int fraction = -1; // digits after the mark; -1 before it
    bool anyDigit = false;
    for (; i < n; ++i) {
        const char16_t c = at(i);
        if (c >= '0' && c <= '9') {
            digits.push_back(char(c));
            anyDigit = true;
            if (fraction >= 0) ++fraction;
        } else if (c == ',' || c == '.') {
            if (fraction >= 0) return std::nullopt;
            fraction = 0;
        } else if (!isBlank(c)) {
            break;
        }
    }
    // A mark or a sign alone is no number.
    if (!anyDigit) return std::nullopt;
    long long exponent = 0;
    if (i < n && (at(i) == 'e' || at(i) == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (at(i) == '-' || at(i) == '+')) expNegative = at(i++) == '-';
        const qsizetype start = i;
        for (; i < n && at(i) >= '0' && at(i) <= '9'; ++i)
            if (exponent < 100000) exponent = exponent * 10 + (at(i) - '0');
        if (i == start) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    skipBlanks();
    if (i != n) return std::nullopt;
    // Leading zeros carry nothing; without them the length says how large the number is.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    digits.erase(0, first);
    // digits × 10^(exponent − fraction) in units of 10^−places.
    const long long shift = exponent - std::max(fraction, 0) + places;
    bool up = false;
    if (shift >= 0) {
        if (shift > 19) return std::nullopt;
        digits.append(size_t(shift), '0');
    } else {
        const long long keep = qsizetype(digits.size()) + shift;
        if (keep < 0) return 0;
        up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
    }
    unsigned long long value = 0;
    for (char d : digits) {
        if (value > (std::numeric_limits<unsigned long long>::max() - 9) / 10) return std::nullopt;
        value = value * 10 + unsigned(d - '0');
    }
    if (up) ++value;
    if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    const long long v = static_cast<long long>(value);
    return negative ? -v : v;
}

} // namespace

std::optional<long long> parse(QStringView text, int places) {
    return parseChars(text.size(), [&](qsizetype k) { return char16_t(text[k].unicode()); }, places);
}

std::optional<long long> parse(const char* text, qsizetype length, int places) {
    return parseChars(length, [&](qsizetype k) { return char16_t(static_cast<unsigned char>(text[k])); }, places);
}

std::optional<long long> ofDouble(double value, int places) {
    if (!std::isfinite(value)) return std::nullopt;
    // Nine places recover the decimal the user or the database meant; the conversion ignores the
    // C library's locale (a Czech desktop has a decimal comma there).
    char buf[400];
    const auto printed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 9);
    if (printed.ec != std::errc()) return std::nullopt;
    return parse(buf, printed.ptr - buf, places);
}

long long mulDiv(long long a, long long b, long long d) {
    const __int128 p = static_cast<__int128>(a) * b;
    const __int128 q = p / d, r = p % d;
    if ((r < 0 ? -r : r) * 2 >= d) return static_cast<long long>(p < 0 ? q - 1 : q + 1);
    return static_cast<long long>(q);
}

long long round(long long units, int from, int to) {
    if (to >= from) return units;
    const long long f = pow10(from - to);
    return mulDiv(units, 1, f) * f;
}

QString sqlText(long long units, int places) {
    const bool negative = units < 0;
    std::string digits = std::to_string(negative ? -static_cast<unsigned long long>(units)
                                                 : static_cast<unsigned long long>(units));
    if (digits.size() <= size_t(places)) digits.insert(0, size_t(places) + 1 - digits.size(), '0');
    std::string out = digits.substr(0, digits.size() - size_t(places));
    std::string frac = digits.substr(digits.size() - size_t(places));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) out += "." + frac;
    if (negative && units != 0) out.insert(0, 1, '-');
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace decimal

Money lineValue(Quantity quantity, Price price) {
    // Ten-thousandths times ten-thousandths are 10⁻⁸; to hundredths.
    return Money::fromUnits(decimal::mulDiv(quantity.units(), price.units(), Quantity::scale * Price::scale / Money::scale));
}

Price unitPrice(Money total, Quantity quantity) {
    if (quantity.isZero()) return {};
    // total ÷ quantity in hundredths of a crown, then in the price's ten-thousandths.
    const long long q = quantity.units();
    const long long hundredths = decimal::mulDiv(q < 0 ? -total.units() : total.units(), Quantity::scale, q < 0 ? -q : q);
    return Price::fromUnits(hundredths * (Price::scale / 100));
}

std::vector<Percent> percentShares(const std::vector<__int128>& weights) {
    __int128 total = 0;
    for (const auto w : weights) total += w;
    std::vector<Percent> out;
    out.reserve(weights.size());
    for (const auto w : weights) {
        if (total == 0) {
            out.push_back({});
            continue;
        }
        // w / total × 100 in ten-thousandths of a percent, halves away from zero.
        const __int128 p = w * (100 * Percent::scale);
        const __int128 t = total < 0 ? -total : total;
        __int128 q = p / t;
        const __int128 r = p % t;
        if ((r < 0 ? -r : r) * 2 >= t) q += p < 0 ? -1 : 1;
        out.push_back(Percent::fromUnits(static_cast<long long>(total < 0 ? -q : q)));
    }
    return out;
}

std::vector<long long> splitExactly(long long whole, const std::vector<long long>& wanted) {
    std::vector<long long> parts(wanted.size(), 0);
    if (parts.empty()) return parts;
    const long long sign = whole < 0 ? -1 : 1;
    long long left = whole * sign;
    for (size_t i = 0; i + 1 < wanted.size(); ++i) {
        const long long want = wanted[i] * sign;
        parts[i] = want <= 0 ? 0 : (want < left ? want : left);
        left -= parts[i];
    }
    parts.back() = left;
    for (auto& p : parts) p *= sign;
    return parts;
}

} // namespace core
