/*
 * Pins down how day counts and whole numbers turn into text and back, and how a double becomes a
 * 32-bit unsigned value. The writing side is compared with literal texts and then with what
 * snprintf prints for the same double. The reading side runs tables of good, partial and malformed
 * input through both the narrow and the UTF-16 overloads, which must agree. Bad input is expected
 * to give a defined number, not an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "net/NumberText.h"

namespace {

TEST(NumberText, DaysAreWrittenWithSixDecimals)
{
    EXPECT_EQ(net::DaysTextOfSeconds(43200), "0.500000");
    EXPECT_EQ(net::DaysTextOfSeconds(0), "0.000000");
    EXPECT_EQ(net::DaysTextOfSeconds(129600), "1.500000");
    EXPECT_EQ(net::DaysText(-1.5), "-1.500000");
    EXPECT_EQ(net::DaysText(30), "30.000000");
    EXPECT_EQ(net::DaysText(1e20), "100000000000000000000.000000");
}

// The game and the server write days with the same function; it must stay what "%f" writes,
// byte for byte, including the halfway cases (odd multiples of 2^-7 end in a 5 just past
// the sixth decimal), signed zero, the extremes and what is no number.
TEST(NumberText, DaysTextIsWhatPrintfWrites)
{
    auto printed = [](double v) {
        // The largest double needs 309 digits before the point; with sign, point, six decimals and
        // the terminator that is 318 characters, so 400 holds them.
        char text[400];
        std::snprintf(text, sizeof text, "%f", v);
        return std::string(text);
    };
    // 0.0078125 lies exactly between 0.007812 and 0.007813, and 0.0234375 between 0.023437 and
    // 0.023438; ties going to the even digit give 0.007812 and 0.023438, so always rounding halves
    // up would fail on the first.
    std::vector<double> values = {0.0078125, 0.0234375, 1.0000005, 2.5e-7, 0.5e-6, 1.5e-6,
                                  0.9999995, 9.5367431640625e-07, 2.86102294921875e-06, -0.0078125,
                                  -0.0, 1e-320, std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 36500.0, 1.0 / 3.0};
    for (uint32_t seconds : {0u, 1u, 59u, 3062u, 86399u, 86400u, 2592000u, 4294967295u})
        values.push_back(seconds / 86400.0);
    std::mt19937_64 random(20);
    std::uniform_real_distribution<double> days(0.0, 40.0);
    for (int i = 0; i < 20000; ++i) values.push_back(days(random));
    for (int i = 0; i < 2000; ++i) {
        // Any bit pattern: every exponent, tiny and huge.
        uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    // Comparing texts lets NaN match and tells -0.0 from 0.0, which comparing doubles would not;
    // hexfloat shows the failing value exactly.
    for (double v : values) ASSERT_EQ(net::DaysText(v), printed(v)) << std::hexfloat << v;
}

TEST(NumberText, WholeNumbersReadLikeTheCLibraryModulo32Bits)
{
    struct Case {
        const char* text;
        uint32_t value;
    };
    // Reading stops at the first character that doesn't fit, so "- 5" has no digit right after its
    // sign and gives 0. 4294967296 is 2^32 and wraps to 0.
    const Case cases[] = {
        {"12", 12},
        {"  \t42", 42},
        {"+7", 7},
        {"-1", 0xFFFFFFFFu},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", 0},
        {"777 rest", 777},
        {"51234abc", 51234},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"99999999999999999999999", 0xFFFFFFFFu},  // saturates instead of overflowing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::ParseWhole(std::string(c.text)), c.value) << c.text;
        const std::string narrow(c.text);
        EXPECT_EQ(net::ParseWhole(std::u16string(narrow.begin(), narrow.end())), c.value) << c.text;
    }
    EXPECT_EQ(net::ParseWhole(u"3\u0663"), 3u);  // only ASCII digits count
}

TEST(NumberText, DayCountsReadAsDecimalFloatingPoint)
{
    struct Case {
        const char* text;
        double value;
    };
    // An exponent too large for a double reads as 0, not as infinity.
    const Case cases[] = {
        {"1.5", 1.5},         {"  -0.25", -0.25}, {"+2e1", 20.0}, {"30.000000 ", 30.0},
        {"1.250000\n", 1.25}, {"", 0.0},          {"x1", 0.0},    {"+-1", 0.0},
        {"1e999", 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(net::ParseDays(std::string(c.text)), c.value) << c.text;
        const std::string narrow(c.text);
        EXPECT_DOUBLE_EQ(net::ParseDays(std::u16string(narrow.begin(), narrow.end())), c.value) << c.text;
    }
    EXPECT_DOUBLE_EQ(net::ParseDays(u"2.5\u00e9"), 2.5);
}

TEST(NumberText, WrapToUint32TruncatesAndWraps)
{
    struct Case {
        double value;
        uint32_t wrapped;
    };
    // The fraction goes first, towards zero: -0.9 becomes 0, not 0xFFFFFFFF. Then 2^32 is added or
    // removed as needed, so -129600 becomes 4294837696.
    const Case cases[] = {
        {129600.0, 129600u},
        {129600.9, 129600u},
        {-129600.0, 4294967296u - 129600u},  // -1.5 days as a start offset
        {-0.9, 0u},
        {-1.0, 0xFFFFFFFFu},
        {4294967296.0 + 5.0, 5u},
        {1e30, static_cast<uint32_t>(std::fmod(1e30, 4294967296.0))},
        {std::numeric_limits<double>::quiet_NaN(), 0u},
        {std::numeric_limits<double>::infinity(), 0u},
        {-std::numeric_limits<double>::infinity(), 0u},
    };
    for (const Case& c : cases) EXPECT_EQ(net::WrapToUint32(c.value), c.wrapped) << c.value;
}

}  // namespace
