#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <compare>
#include <concepts>
#include <iosfwd>
#include <optional>
#include <vector>

namespace core {

// Exact decimals as the database's columns hold them, counted in whole units of the last place:
// a quantity (and a unit price) in ten-thousandths, money in hundredths. Sums, products and splits
// are exact; a double is met only where a value comes from Qt or goes to it (fromDouble/toDouble),
// and the database gets the decimal text (toSql).

// The arithmetic behind the types, for any number of places from 0 to 8.
namespace decimal {

long long pow10(int places);
// A number as the user types it or the server sends it, in units of `places`: decimal comma or
// point, blanks (also no-break ones) between thousands, a sign, an exponent. Further digits are
// rounded halves away from zero, as the server rounds what a column stores. Nothing when it is
// no number or too large for the units.
std::optional<long long> parse(QStringView text, int places);
std::optional<long long> parse(const char* text, qsizetype length, int places);
// The decimal a double stands for: printed to nine places first, so that 1.005 is 1.005 and not
// the binary value just below it, then rounded to `places`, halves away from zero. A value that is
// no finite number or too large gives nothing.
std::optional<long long> ofDouble(double value, int places);
// a × b ÷ d, halves away from zero, without overflow in between; d > 0.
long long mulDiv(long long a, long long b, long long d);
// Units of `from` places rounded to `to` places (fewer), halves away from zero, still in units of
// `from` places.
long long round(long long units, int from, int to);
// For SQL: a decimal point, no grouping, no trailing zeros ("12.34", "-0.2", "0").
QString sqlText(long long units, int places);

} // namespace decimal

// The display of units in one of the program's patterns ("# ##0.00", "## ##0.0000", ...).
QString formatUnits(long long units, int places, const QString& pattern);

template <int Places, class Kind>
class Fixed {
    static_assert(Places >= 0 && Places <= 8);

public:
    static constexpr int places = Places;
    static constexpr long long scale = [] {
        long long s = 1;
        for (int i = 0; i < Places; ++i) s *= 10;
        return s;
    }();

    constexpr Fixed() = default;
    // Whole numbers are exact (a price of 12, a quantity of 3); any other integer type must say
    // whether it means units (fromUnits) or wholes.
    template <std::same_as<int> I>
    constexpr Fixed(I whole) : units_(static_cast<long long>(whole) * scale) {}

    static constexpr Fixed fromUnits(long long units) {
        Fixed f;
        f.units_ = units;
        return f;
    }
    // At Qt's and the database's edges only. A value that is no finite number counts as 0.
    static Fixed fromDouble(double value) { return fromUnits(decimal::ofDouble(value, Places).value_or(0)); }
    static std::optional<Fixed> parse(QStringView text) {
        const auto u = decimal::parse(text, Places);
        if (!u) return std::nullopt;
        return fromUnits(*u);
    }

    constexpr long long units() const { return units_; }
    double toDouble() const { return double(units_) / double(scale); }
    QString toSql() const { return decimal::sqlText(units_, Places); }
    QString format(const QString& pattern) const { return formatUnits(units_, Places, pattern); }
    // In the kind's own pattern: "# ##0.00" for money, "## ##0.0000" for quantities.
    QString toString() const { return format(Kind::pattern()); }

    // To fewer places (three for what is issued), halves away from zero.
    Fixed rounded(int toPlaces) const {
        return toPlaces >= Places ? *this : fromUnits(decimal::round(units_, Places, toPlaces));
    }
    constexpr bool isZero() const { return units_ == 0; }
    constexpr int sign() const { return units_ > 0 ? 1 : units_ < 0 ? -1 : 0; }

    constexpr Fixed operator-() const { return fromUnits(-units_); }
    constexpr Fixed& operator+=(Fixed o) {
        units_ += o.units_;
        return *this;
    }
    constexpr Fixed& operator-=(Fixed o) {
        units_ -= o.units_;
        return *this;
    }
    friend constexpr Fixed operator+(Fixed a, Fixed b) { return a += b; }
    friend constexpr Fixed operator-(Fixed a, Fixed b) { return a -= b; }
    friend constexpr Fixed operator*(Fixed a, int n) { return fromUnits(a.units_ * n); }
    // Divided into n equal parts, halves away from zero (a portion's price); 0 for n ≤ 0.
    Fixed dividedBy(int n) const { return n > 0 ? fromUnits(decimal::mulDiv(units_, 1, n)) : Fixed(); }
    friend constexpr auto operator<=>(Fixed, Fixed) = default;
    friend std::ostream& operator<<(std::ostream& os, Fixed v) { return os << v.toSql().toStdString(); }

private:
    long long units_ = 0;
};

struct QuantityKind {
    static QString pattern() { return QStringLiteral("## ##0.0000"); }
};
struct PriceKind {
    static QString pattern() { return QStringLiteral("## ##0.0000"); }
};
struct MoneyKind {
    static QString pattern() { return QStringLiteral("# ##0.00"); }
};
struct PercentKind {
    static QString pattern() { return QStringLiteral("##0.0000"); }
};
struct CoefficientKind {
    static QString pattern() { return QStringLiteral("0.000"); }
};

// A quantity of goods: the four places of MNOZSTVI, mnoz, ucelkem.
using Quantity = Fixed<4, QuantityKind>;
// A price of one unit: the four places of NAKUPCENA, mcena.
using Price = Fixed<4, PriceKind>;
// Money: the two places of a line's value CELKEM and of the reports' sums.
using Money = Fixed<2, MoneyKind>;
// A group's share in percent to four places, as s0 … s10 hold it.
using Percent = Fixed<4, PercentKind>;
// A basket group's coefficient of an article, the three places of kos_koef … kos_koef4.
using Coefficient = Fixed<3, CoefficientKind>;

// The value of a line: quantity times price, to hundredths, halves away from zero. The one place
// the rule is written.
Money lineValue(Quantity quantity, Price price);
// The price a total gives its quantity (a receipt typed by totals), to two places; 0 for no quantity.
Price unitPrice(Money total, Quantity quantity);
// How much of `of` a share is, to `places` places (at most the type's), halves away from zero,
// rounded once on the exact product.
template <class D>
D shareOf(D of, Percent share, int places) {
    // of × share / 100 is units × percent units / (100 × 10⁴); to fewer places a further 10ⁿ.
    const long long coarser = decimal::pow10(D::places - std::min(places, D::places));
    return D::fromUnits(decimal::mulDiv(of.units(), share.units(), 100 * Percent::scale * coarser) * coarser);
}

// Each weight's share of their sum in percent to four places, each rounded on its own (they need
// not add up to 100). All zero when the weights add up to nothing.
std::vector<Percent> percentShares(const std::vector<__int128>& weights);
// The weight of a line by its value: quantity × price exactly, in units of 10⁻⁸.
inline __int128 valueWeight(Quantity quantity, Price price) {
    return static_cast<__int128>(quantity.units()) * price.units();
}

// The one split of a whole among parts that each want an amount: every part but the last takes
// what it wants, but no more than is left and never less than nothing; the last takes the rest. So
// the parts add up to the whole exactly, whatever the rounding of the wanted amounts, and none
// goes the other way (a part below zero of a positive whole would put goods back). A whole below
// zero is divided likewise, every part at or below zero.
std::vector<long long> splitExactly(long long whole, const std::vector<long long>& wanted);
template <class D>
std::vector<D> split(D whole, const std::vector<D>& wanted) {
    std::vector<long long> w;
    w.reserve(wanted.size());
    for (const D& d : wanted) w.push_back(d.units());
    std::vector<D> out;
    out.reserve(wanted.size());
    for (long long u : splitExactly(whole.units(), w)) out.push_back(D::fromUnits(u));
    return out;
}
// The whole shared in proportion to the weights (a cost among the meals that used the goods):
// each part but the last its proportion rounded to the type's places, split() as above.
template <class D>
std::vector<D> splitByWeights(D whole, const std::vector<__int128>& weights) {
    __int128 total = 0;
    for (const auto w : weights) total += w;
    std::vector<D> wanted;
    wanted.reserve(weights.size());
    for (const auto w : weights) {
        if (total <= 0 || w <= 0) {
            wanted.push_back(D());
            continue;
        }
        const __int128 p = static_cast<__int128>(whole.units()) * w;
        __int128 q = p / total;
        const __int128 r = p % total;
        if ((r < 0 ? -r : r) * 2 >= total) q += p < 0 ? -1 : 1;
        wanted.push_back(D::fromUnits(static_cast<long long>(q)));
    }
    return split(whole, wanted);
}

} // namespace core
