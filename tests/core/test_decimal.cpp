/*
 * Tests the fixed-point amounts, which are kept as integer units: Quantity in ten-thousandths and
 * Money in hundredths. The suites follow these values through the program: parsing typed or server
 * text, formatting to display patterns and SQL literals, and converting doubles with halves
 * rounded away from zero. They also cover multiplying a price by a quantity and splitting a total
 * into shares that sum exactly. The helpers q and m build values straight from units, so q(25000)
 * is 2.5.
 */
#include "core/decimal.h"
#include "db/sqltext.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using core::Money;
using core::Percent;
using core::Price;
using core::Quantity;

namespace {

Quantity q(long long units) { return Quantity::fromUnits(units); }
Money m(long long units) { return Money::fromUnits(units); }

// What the user types and what the server sends, read to the places of the column.
TEST(Decimal, ParsesTheProgramsNumbers) {
    // Each text is read as an exact decimal and rounded once to the type's places, halves away
    // from zero. So "1,005" gives money 101, and "1,5E-2" (0.015) gives money 2 and quantity 150.
    // A value beyond the unit range, such as 1e300, gives nullopt. So does any trailing text, a
    // second separator, or a missing digit.
    const struct {
        const char* text;
        std::optional<long long> quantity; // ten-thousandths
        std::optional<long long> money;    // hundredths
    } cases[] = {
        {"2,5", 25000, 250},
        {"2.5", 25000, 250},
        {"1 234,5678", 12345678, 123457},
        {"1\u00a0234,5678", 12345678, 123457}, // grouped with a no-break space
        {"1\u202f234,5", 12345000, 123450},    // and with the narrow one
        {"-0,00005", -1, 0},                   // a half of the last place goes away from zero
        {"0,00004", 0, 0},
        {"-0,00004", 0, 0},
        {" -3,25 ", -32500, -325},
        {"+7", 70000, 700},
        {",5", 5000, 50},
        {"5,", 50000, 500},
        {"0001,10", 11000, 110},
        {"1,005", 10050, 101},
        {"2,675", 26750, 268},
        {"1e3", 10000000, 100000},
        {"1,5E-2", 150, 2},
        {"99999999999,9999", 999999999999999LL, 10000000000000LL},
        {"1e300", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {",", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"12,5 kg", std::nullopt, std::nullopt},
        {"1,2,3", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const auto qty = Quantity::parse(text);
        const auto money = Money::parse(text);
        ASSERT_EQ(qty.has_value(), c.quantity.has_value());
        ASSERT_EQ(money.has_value(), c.money.has_value());
        if (qty) EXPECT_EQ(qty->units(), *c.quantity);
        if (money) EXPECT_EQ(money->units(), *c.money);
        // The server's bytes (plain ASCII) read the same way.
        const QByteArray bytes = text.toUtf8();
        // The space-grouped cases have more UTF-8 bytes than characters, so they are left out of
        // the byte-level check.
        if (bytes.size() == text.size()) {
            // The last argument is the number of places. Passing 4, as Quantity uses, means the
            // raw result must equal the quantity column, including its nullopt cases.
            const auto raw = core::decimal::parse(bytes.constData(), bytes.size(), 4);
            EXPECT_EQ(raw, c.quantity);
        }
    }
}

// Shown in the program's patterns, and with a decimal point to SQL.
TEST(Decimal, ShowsTheProgramsPatterns) {
    // formatUnits rounds to the places the pattern shows, groups thousands with spaces and writes
    // a decimal comma. For example, 5000 units at four places is 0.5; under "### ###.000" it shows
    // as ",500", since no '0' asks for an integer digit. A value that rounds to zero still shows
    // "0,000". "0.####" drops trailing zeros.
    const struct {
        long long units;
        int places;
        const char* pattern;
        const char* shown;
    } cases[] = {
        {123450, 2, "# ##0.00", "1 234,50"},
        {0, 2, "# ##0.00", "0,00"},
        {123456789, 2, "# ##0.00", "1 234 567,89"},
        {-123457, 2, "# ##0.00", "-1 234,57"},
        {125000, 4, "## ##0.0000", "12,5000"},
        {123456789, 4, "## ##0.0000", "12 345,6789"},
        {-1, 4, "## ##0.0000", "-0,0001"},
        {-1, 4, "# ##0.00", "0,00"},          // what rounds to zero has no sign
        {5000, 4, "### ###.000", ",500"},
        {-2500, 4, "### ###.000", "-,250"},
        {0, 4, "### ###.000", "0,000"},
        {4, 4, "### ###.000", "0,000"},
        {5, 4, "### ###.000", ",001"},          // halves away from zero on the exact digits
        {-5, 4, "### ###.000", "-,001"},
        {99995, 4, "# ##0.00", "10,00"},
        {12345670000, 4, "### ###.000", "1 234 567,000"},
        {125000, 4, "0.####", "12,5"},
        {120000, 4, "0.####", "12"},
        {1250, 2, "## ##0.0000", "12,5000"},     // fewer places than the pattern: padded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << "/" << c.places << " as " << c.pattern);
        EXPECT_EQ(core::formatUnits(c.units, c.places, c.pattern), QString::fromUtf8(c.shown));
    }
    // toString uses each type's own places: four for Quantity, and two with grouping for Money.
    EXPECT_EQ(q(25000).toString(), "2,5000");
    EXPECT_EQ(m(123450).toString(), "1 234,50");
    // sqlText writes a decimal point and drops trailing zeros, and drops the point too when
    // nothing follows it. So 123400 at four places is "12.34", 100 at two places is "1", and 0 is
    // "0".
    const struct {
        long long units;
        int places;
        const char* sql;
    } sqlCases[] = {{123400, 4, "12.34"}, {-2000, 4, "-0.2"}, {0, 4, "0"}, {-1, 4, "-0.0001"},
                    {100, 2, "1"}, {5, 2, "0.05"}, {999999999999999LL, 4, "99999999999.9999"}};
    for (const auto& c : sqlCases) EXPECT_EQ(core::decimal::sqlText(c.units, c.places), c.sql) << c.units;
    EXPECT_EQ(sql::num(Quantity::fromUnits(-2000)), "-0.2");
    EXPECT_EQ(sql::num(Money::fromUnits(1234)), "12.34");
}

// A double from Qt or the database stands for the decimal it was printed from.
TEST(Decimal, RoundsHalvesAwayFromZero) {
    // fromDouble takes a double as the shortest decimal that prints it. For example, 1.005 is
    // stored slightly below 1.005, yet it gives 1.01; rounding the binary value would give 1.00.
    const struct {
        double value;
        long long money;
        long long quantity;
    } cases[] = {
        {1.005, 101, 10050},   {2.675, 268, 26750},   {-1.005, -101, -10050}, {-2.675, -268, -26750},
        {1.015, 102, 10150},   {0.125, 13, 1250},     {99.995, 10000, 999950}, {9.99995, 1000, 100000},
        {1.00005, 100, 10001}, {-0.00005, 0, -1},     {0.000049, 0, 0},        {12.34565, 1235, 123457},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Money::fromDouble(c.value).units(), c.money);
        EXPECT_EQ(Quantity::fromDouble(c.value).units(), c.quantity);
    }
    // NaN has no decimal and gives a zero Money.
    EXPECT_EQ(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), Money());
    // Fewer places of the same value: three for what is issued.
    EXPECT_EQ(q(15).rounded(3), q(20));
    EXPECT_EQ(q(-15).rounded(3), q(-20));
    EXPECT_EQ(q(14).rounded(3), q(10));
    EXPECT_EQ(q(12345).rounded(2), q(12300));
    // dividedBy rounds halves away from zero: 32.00 / 30 = 1.0666… becomes 1.07, and -0.05 / 2 =
    // -0.025 becomes -0.03. Dividing by zero gives zero.
    EXPECT_EQ(m(3200).dividedBy(30), m(107));
    EXPECT_EQ(m(-5).dividedBy(2), m(-3));
    EXPECT_EQ(m(100).dividedBy(0), Money());
}

// Price × quantity = line value, in one place: 10⁻⁸ exactly, then to hundredths.
TEST(Decimal, LineValueIsPriceTimesQuantity) {
    // For example, 3 × 0.335 = 1.005 becomes 1.01, and 0.333 × 22.9 = 7.6257 becomes 7.63. Also
    // 0.0006 × 12.5 = 0.0075 becomes 0.01, while 0.0001 × 0.0001 rounds to 0.00.
    const struct {
        const char* quantity;
        const char* price;
        const char* value;
    } cases[] = {
        {"3", "0,335", "1,01"},         {"0,5", "20,01", "10,01"},    {"-0,5", "20,01", "-10,01"},
        {"1,25", "18,9", "23,63"},      {"0", "18,9", "0,00"},         {"0,0001", "0,0001", "0,00"},
        {"0,0006", "12,5", "0,01"},     {"0,333", "22,9", "7,63"},     {"0,334", "22,9", "7,65"},
        {"99999999999,9999", "1", "100 000 000 000,00"},               {"7,5", "22,9", "171,75"},
        {"12345,6789", "9876,5432", "121 932 630,99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quantity << " x " << c.price);
        const auto qty = Quantity::parse(QString::fromUtf8(c.quantity));
        const auto price = Price::parse(QString::fromUtf8(c.price));
        ASSERT_TRUE(qty && price);
        EXPECT_EQ(core::lineValue(*qty, *price).toString(), QString::fromUtf8(c.value));
    }
    // The receipt typed by totals: the price the total gives, to two places.
    EXPECT_EQ(core::unitPrice(m(1000), q(30000)), Price::fromUnits(33300));
    EXPECT_EQ(core::unitPrice(m(1000), q(-30000)), Price::fromUnits(-33300));
    EXPECT_EQ(core::unitPrice(m(1000), Quantity()), Price());
}

// A total split into shares adds up exactly and no part goes the other way.
TEST(Decimal, SharesAddUpAndNeverGoBelowZero) {
    // Percents are in ten-thousandths of a percent, so 333333 is 33.3333 %. In the first case each
    // wanted part is 0.001, three of which would exceed 0.0016. The expected parts fit each part
    // getting its wanted share while enough remains, so the second gets the 0.0006 left and the
    // last nothing. In "1 into thirds", the last part takes 3340 so the sum is exact.
    const struct {
        const char* name;
        long long whole;                    // ten-thousandths
        std::vector<long long> percents;    // ten-thousandths of a percent
        int places;                         // of the wanted parts
        std::vector<long long> parts;
    } cases[] = {
        // Three groups of a third each, parts to three places: 0.001 each would leave -0.0004.
        {"0.0016 into three", 16, {333333, 333333, 333333}, 3, {10, 6, 0}},
        {"1 into thirds", 10000, {333333, 333333, 333333}, 3, {3330, 3330, 3340}},
        {"1 into thirds, four places", 10000, {333333, 333333, 333333}, 4, {3333, 3333, 3334}},
        {"10 as 7.5/2.5", 100000, {750000, 250000}, 3, {75000, 25000}},
        {"0.0014 at 80/20", 14, {800000, 200000}, 3, {10, 4}},
        {"0.0014 at 80/20, four places", 14, {800000, 200000}, 4, {11, 3}},
        {"0.001 at 80/20", 10, {800000, 200000}, 4, {8, 2}},
        {"nothing", 0, {500000, 500000}, 3, {0, 0}},
        {"one group", 12345, {1000000}, 3, {12345}},
        {"a return", -16, {333333, 333333, 333333}, 3, {-10, -6, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Quantity> wanted;
        for (const long long p : c.percents) wanted.push_back(core::shareOf(q(c.whole), Percent::fromUnits(p), c.places));
        const auto parts = core::split(q(c.whole), wanted);
        ASSERT_EQ(parts.size(), c.parts.size());
        Quantity sum;
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].units(), c.parts[i]) << i;
            // No part may carry the opposite sign to the whole. For a return (a negative whole),
            // every part must be zero or below.
            EXPECT_GE(parts[i].sign() * (c.whole < 0 ? -1 : 1), 0) << i;
            sum += parts[i];
        }
        EXPECT_EQ(sum, q(c.whole));
    }
}

// Shares by weight: percentages from volumes, and a sum shared by quantities.
TEST(Decimal, SharesByWeight) {
    // Value weights 10 × 30 and 4 × 25: 75 % and 25 %.
    const auto byValue = core::percentShares({core::valueWeight(q(100000), Price(30)), core::valueWeight(q(40000), Price(25))});
    EXPECT_EQ(byValue, (std::vector<Percent>{Percent(75), Percent(25)}));
    // Three equal weights give 33.3333 % each, which sums to 99.9999 % and not 100. Zero weights
    // give zero percents instead of dividing by zero.
    EXPECT_EQ(core::percentShares({1, 1, 1}), (std::vector<Percent>(3, Percent::fromUnits(333333))));
    EXPECT_EQ(core::percentShares({0, 0}), (std::vector<Percent>(2, Percent())));

    // Each case fits the pattern where every part but the last is its rounded proportional share,
    // and the last takes what remains. For example, 104.00 × 1/3 = 34.6667 becomes 3467, leaving
    // 6933. With no weight at all, the whole sum lands on the last part.
    const struct {
        const char* name;
        long long whole; // hundredths
        std::vector<__int128> weights;
        std::vector<long long> parts;
    } cases[] = {
        {"104 crowns a third and two thirds", 10400, {30000, 60000}, {3467, 6933}},
        {"1 crown in thirds", 100, {1, 1, 1}, {33, 33, 34}},
        {"a cent among three", 1, {1, 1, 1}, {0, 0, 1}},
        {"two cents among three", 2, {1, 1, 1}, {1, 1, 0}},
        {"no weight", 500, {0, 0}, {0, 500}},
        {"a zero weight between", 900, {1, 0, 2}, {300, 0, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parts = core::splitByWeights(m(c.whole), c.weights);
        ASSERT_EQ(parts.size(), c.parts.size());
        Money sum;
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].units(), c.parts[i]) << i;
            EXPECT_GE(parts[i].units(), 0) << i;
            sum += parts[i];
        }
        EXPECT_EQ(sum, m(c.whole));
    }
}

} // namespace
