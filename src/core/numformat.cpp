#include "core/numformat.h"

#include "core/decimal.h"

#include <QHash>
#include <charconv>
#include <cmath>

namespace core {

NumberPattern::NumberPattern(const QString& pattern) {
    const int dot = int(pattern.indexOf('.'));
    const QString intPat = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
    places_ = int(fracPat.size());
    optional_ = int(fracPat.count('#'));
    grouped_ = intPat.trimmed().contains(' ');
    minInt_ = int(intPat.count('0'));
}

QString NumberPattern::format(double value) const {
    // A division by zero upstream must not print digits of garbage.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Nine decimals recover the decimal the user or the database meant; the digit after the last
    // place then decides, halves away from zero, as roundTo() rounds.
    char buf[400];
    const auto printed = std::to_chars(buf + 1, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 9);
    if (printed.ec != std::errc()) return QString::number(value);
    char* digits = buf + 1;
    char* dot = std::find(digits, printed.ptr, '.');
    std::copy(dot + 1, printed.ptr, dot); // the dot taken out
    return layout(digits, printed.ptr - 1, 9, value < 0);
}

QString NumberPattern::formatUnits(long long units, int places) const {
    char buf[40];
    char* digits = buf + 1;
    const unsigned long long magnitude =
        units < 0 ? -static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    char* end = std::to_chars(digits, buf + sizeof buf, magnitude).ptr;
    // At least one digit before the decimals.
    const int missing = places + 1 - int(end - digits);
    if (missing > 0) {
        std::copy_backward(digits, end, end + missing);
        std::fill(digits, digits + missing, '0');
        end += missing;
    }
    return layout(digits, end, places, units < 0);
}

QString NumberPattern::layout(char* digits, char* end, int decimals, bool negativeValue) const {
    // The kept digits: the integer part and `places` decimals, rounded on the next digit or padded.
    const int places = std::min(places_, 8);
    const int intDigits = int(end - digits) - decimals;
    if (decimals > places) {
        const bool up = digits[intDigits + places] >= '5';
        end = digits + intDigits + places;
        if (up) {
            char* p = end - 1;
            while (p >= digits && *p == '9') *p-- = '0';
            if (p >= digits) ++*p;
            else *--digits = '1';
        }
    } else {
        end = std::fill_n(end, places - decimals, '0');
    }
    int intLen = int(end - digits) - places;
    const bool nonZero = std::any_of(digits, end, [](char c) { return c != '0'; });
    const bool negative = negativeValue && nonZero;
    int fracLen = places;
    for (int optional = optional_; optional > 0 && fracLen > 0 && digits[intLen + fracLen - 1] == '0'; --optional) --fracLen;
    // "### ###.000" leaves out a zero integer part (",500"), but a zero is printed as "0,000".
    if (intLen == 1 && digits[0] == '0' && minInt_ == 0 && nonZero) {
        ++digits;
        intLen = 0;
    }
    const int pad = std::max(0, minInt_ - intLen);
    const int total = intLen + pad;
    const int groups = grouped_ && total > 3 ? (total - 1) / 3 : 0;
    QString out(qsizetype(negative) + total + groups + (fracLen > 0 ? 1 + fracLen : 0), Qt::Uninitialized);
    QChar* o = out.data();
    if (negative) *o++ = '-';
    for (int i = 0; i < total; ++i) {
        *o++ = QLatin1Char(i < pad ? '0' : digits[i - pad]);
        const int left = total - 1 - i;
        if (groups && left > 0 && left % 3 == 0) *o++ = ' ';
    }
    if (fracLen > 0) {
        *o++ = ',';
        for (int i = 0; i < fracLen; ++i) *o++ = QLatin1Char(digits[intLen + i]);
    }
    return out;
}

namespace {
// The grids and reports use a handful of patterns: each is read once.
const NumberPattern& patternOf(const QString& pattern) {
    static thread_local QHash<QString, NumberPattern> patterns;
    auto it = patterns.constFind(pattern);
    if (it == patterns.constEnd()) it = patterns.insert(pattern, NumberPattern(pattern));
    return *it;
}
} // namespace

QString formatNumber(double value, const QString& pattern) { return patternOf(pattern).format(value); }

QString formatUnits(long long units, int places, const QString& pattern) {
    return patternOf(pattern).formatUnits(units, places);
}

std::optional<double> parseNumber(const QString& text) {
    QString t = text.trimmed();
    t.remove(' ');
    t.remove(QChar(0xA0));
    t.remove(QChar(0x202F)); // the narrow no-break space some locales group with
    t.replace(',', '.');
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace core
