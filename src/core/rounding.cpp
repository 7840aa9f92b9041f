#include "core/rounding.h"

#include <charconv>
#include <cmath>
#include <string>

namespace core {

double roundTo(double value, int places) {
    if (!std::isfinite(value)) return value;
    // The binary value of 1.005 lies just below it; printing with nine decimals first recovers
    // the decimal the user or the database meant, then the digits are rounded as text. The
    // conversions ignore the C library's locale: a Czech desktop has a decimal comma there.
    char buf[400];
    const auto printed = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 9);
    if (printed.ec != std::errc()) return value;
    std::string s(buf, printed.ptr);
    const auto dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = s.substr(dot + 1);
    if (places < 0) places = 0;
    if (places > 8) places = 8;
    std::string kept = intPart + frac.substr(0, places);
    const bool up = frac[places] >= '5';
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0) {
            if (kept[i] == '9') {
                kept[i] = '0';
                --i;
            } else {
                ++kept[i];
                break;
            }
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    std::string out = kept.substr(0, kept.size() - places);
    if (places > 0) out += "." + kept.substr(kept.size() - places);
    double r = 0;
    std::from_chars(out.data(), out.data() + out.size(), r);
    return value < 0 ? -r : r;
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
