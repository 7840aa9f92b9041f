#include "core/numformat.h"
#include "core/rounding.h"
#include "db/error.h"
#include "db/sqltext.h"

#include <clocale>
#include <cmath>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct RoundCase {
    double value;
    int places;
    double expected;
};

// Values as the database hands them over (up to six places), whose binary form lies just below
// or above the decimal.
const RoundCase roundCases[] = {
    {1.005, 2, 1.01},        {2.675, 2, 2.68},      {1.015, 2, 1.02},     {0.125, 2, 0.13},
    {-1.005, 2, -1.01},      {-2.675, 2, -2.68},    {2.5, 0, 3},          {-2.5, 0, -3},
    {0.5, 0, 1},             {1.0049, 2, 1.0},      {0.994999, 2, 0.99},  {99.995, 2, 100.0},
    {9.99995, 4, 10.0},      {1.00005, 4, 1.0001},  {-1.00005, 4, -1.0001}, {12.34565, 4, 12.3457},
    {12.345649, 4, 12.3456}, {1234567.895, 2, 1234567.9}, {0.0, 2, 0.0}, {7.0, 4, 7.0},
    {0.000049, 4, 0.0},      {-0.00005, 4, -0.0001},
};

TEST(Rounding, HalvesGoAwayFromZeroOnTheDecimalValue) {
    for (const auto& c : roundCases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.places);
        EXPECT_DOUBLE_EQ(core::roundTo(c.value, c.places), c.expected);
    }
    EXPECT_DOUBLE_EQ(core::round2(1.005), 1.01);
    EXPECT_DOUBLE_EQ(core::round4(2.00015), 2.0002);
}

// A Czech desktop has a decimal comma in the C library's locale; rounding must not see it.
TEST(Rounding, IgnoresTheCLibraryLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8"), nullptr) << "scripts/install-deps generates cs_CZ.UTF-8";
    EXPECT_DOUBLE_EQ(core::roundTo(10.0 / 3, 2), 3.33);
    EXPECT_DOUBLE_EQ(core::lineValue(3, 3.33), 9.99);
    EXPECT_DOUBLE_EQ(core::roundTo(1.005, 2), 1.01);
    EXPECT_EQ(sql::num(core::roundTo(10.0 / 3, 4)), "3.3333");
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(SqlNumber, RefusesValuesThatAreNoNumbers) {
    struct {
        double value;
        const char* message;
    } const cases[] = {{std::nan(""), "Hodnota NAN není číslo, nelze ji zapsat do databáze."},
                       {HUGE_VAL, "Hodnota INF není číslo, nelze ji zapsat do databáze."},
                       {-HUGE_VAL, "Hodnota -INF není číslo, nelze ji zapsat do databáze."}};
    for (const auto& c : cases) {
        try {
            sql::num(c.value);
            ADD_FAILURE() << c.message;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(sql::num(-0.5), "-0.5");
}

TEST(Rounding, LineValueIsQuantityTimesPriceToTwoPlaces) {
    // 3 × 0.335 and 0.5 × 20.01 both end in a half cent.
    EXPECT_DOUBLE_EQ(core::lineValue(3, 0.335), 1.01);
    EXPECT_DOUBLE_EQ(core::lineValue(0.5, 20.01), 10.01);
    EXPECT_DOUBLE_EQ(core::lineValue(-0.5, 20.01), -10.01);
    EXPECT_DOUBLE_EQ(core::lineValue(1.25, 18.9), 23.63);
    EXPECT_DOUBLE_EQ(core::lineValue(0, 18.9), 0);
}

struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

const FormatCase formatCases[] = {
    {1234.5, "# ##0.00", "1 234,50"},
    {0, "# ##0.00", "0,00"},
    {100, "# ##0.00", "100,00"},
    {1000, "# ##0.00", "1 000,00"},
    {1234567.891, "# ##0.00", "1 234 567,89"},
    {999.999, "# ##0.00", "1 000,00"},
    {-1234.567, "# ##0.00", "-1 234,57"},
    {1.005, "# ##0.00", "1,01"},
    {2.675, "# ##0.00", "2,68"},
    {-0.004, "# ##0.00", "0,00"},       // no "-0,00" for what rounds to zero
    {12.5, "## ##0.0000", "12,5000"},
    {12345.67891, "## ##0.0000", "12 345,6789"},
    {-0.00005, "## ##0.0000", "-0,0001"},
    {0, "## ##0.0000", "0,0000"},
    {0, "### ###.000", "0,000"},
    {0.0004, "### ###.000", "0,000"},
    {0.5, "### ###.000", ",500"},
    {-0.25, "### ###.000", "-,250"},
    {7, "### ###.000", "7,000"},
    {1234.5, "### ###.000", "1 234,500"},
    {1234567, "### ###.000", "1 234 567,000"},
    {1234.5, "### ##0.00", "1 234,50"},
    {0.004, "### ##0.00", "0,00"},
    {-98765.4321, "### ##0.00", "-98 765,43"},
    {12.5, "0.####", "12,5"},
    {12, "0.####", "12"},
};

// The parts of a split add up to the whole and none goes the other way, whatever the rounding of
// what each part wanted.
TEST(Rounding, AnExactSplitNeverGivesANegativePart) {
    const struct {
        long long whole;
        std::vector<long long> wanted;
        std::vector<long long> parts;
    } cases[] = {
        {10000, {3333, 3333, 0}, {3333, 3333, 3334}},   // thirds: the last takes the rounding
        {10, {11, 0}, {10, 0}},                         // 0.001 at 80/20, parts to four places
        {16, {10, 10, 0}, {10, 6, 0}},                  // 0.0016 in three, parts to three places
        {0, {5, 5}, {0, 0}},
        {100, {-20, 50, 0}, {0, 50, 50}},               // a share below zero takes nothing
        {-16, {-10, -10, 0}, {-10, -6, 0}},             // a whole below zero: parts below zero
        {50, {}, {}},
        {50, {70}, {50}},                               // one part: the whole
    };
    for (const auto& c : cases) {
        const auto parts = core::splitExactly(c.whole, c.wanted);
        EXPECT_EQ(parts, c.parts) << c.whole;
        long long sum = 0;
        for (const long long p : parts) {
            sum += p;
            EXPECT_GE(p * (c.whole < 0 ? -1 : 1), 0) << c.whole;
        }
        if (!parts.empty()) EXPECT_EQ(sum, c.whole);
    }
}

TEST(NumberFormat, PatternsOfTheProgram) {
    for (const auto& c : formatCases) {
        SCOPED_TRACE(testing::Message() << c.value << " as " << c.pattern);
        EXPECT_EQ(core::formatNumber(c.value, c.pattern), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(core::formatMoney(1234.565), "1 234,57");
    EXPECT_EQ(core::formatMoney(1.0 / 0.0), "INF");
    EXPECT_EQ(core::formatMoney(-1.0 / 0.0), "-INF");
    EXPECT_EQ(core::formatQuantity(std::nan("")), "NAN");
    EXPECT_EQ(core::formatQuantity(0.12345), "0,1235");
}

// A pattern is read once and the digits rounded as printed: the same figures as rounding the value
// first and printing the rounded value, over values of every size and both signs.
TEST(NumberFormat, ShowsTheRoundedValue) {
    for (const char* pattern : {"# ##0.00", "## ##0.0000", "### ###.000", "0.####", "0", "# ##0"}) {
        const QString pat(pattern);
        const int places = pat.contains('.') ? int(pat.size() - pat.indexOf('.') - 1) : 0;
        for (int i = -20000; i <= 20000; i += 7) {
            for (const double scale : {0.000137, 0.0105, 1.0, 97.3, 123456.7}) {
                const double v = i * scale;
                const double r = core::roundTo(v, places);
                SCOPED_TRACE(testing::Message() << v << " as " << pattern);
                const auto back = core::parseNumber(core::formatNumber(v, pat));
                ASSERT_TRUE(back || (r == 0 && !pat.contains('0')));
                if (back) ASSERT_DOUBLE_EQ(*back, r);
            }
        }
    }
}

struct ParseCase {
    const char* text;
    std::optional<double> expected;
};

const ParseCase parseCases[] = {
    {"12,5", 12.5},
    {"12.5", 12.5},
    {"1 234,5", 1234.5},
    {"1 234 567,891", 1234567.891},
    {"1\u00a0234,5", 1234.5},       // grouped with a no-break space
    {"1\u202f234,5", 1234.5},       // and with the narrow one
    {" -3,25 ", -3.25},
    {"0", 0.0},
    {"abc", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"12,5 kg", std::nullopt},
    {"1,2,3", std::nullopt},
    {"nan", std::nullopt},
    {"inf", std::nullopt},
};

TEST(NumberFormat, ParsesWhatTheUserTypes) {
    for (const auto& c : parseCases) {
        SCOPED_TRACE(c.text);
        const auto v = core::parseNumber(QString::fromUtf8(c.text));
        ASSERT_EQ(v.has_value(), c.expected.has_value());
        if (v) EXPECT_DOUBLE_EQ(*v, *c.expected);
    }
}

TEST(NumberFormat, ShownValueReadsBackAsTheRoundedValue) {
    for (const double v : {0.0, 1.005, -1234.5678, 98765432.1, 0.0001}) {
        SCOPED_TRACE(v);
        const auto money = core::parseNumber(core::formatMoney(v));
        ASSERT_TRUE(money);
        EXPECT_DOUBLE_EQ(*money, core::round2(v));
        const auto quantity = core::parseNumber(core::formatQuantity(v));
        ASSERT_TRUE(quantity);
        EXPECT_DOUBLE_EQ(*quantity, core::round4(v));
    }
}

} // namespace
