#include "net/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace net {

namespace {

template <typename Char>
bool IsSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename Char>
size_t SkipSpace(std::basic_string_view<Char> text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return i;
}

template <typename Char>
uint32_t ParseWholeOf(std::basic_string_view<Char> text)
{
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr uint64_t kLimit = std::numeric_limits<uint64_t>::max() / 10;
    uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        // A saturated magnitude is above kLimit, so further digits leave it there; its low 32 bits
        // then read as 0xFFFFFFFF, or as 1 after a minus sign.
        magnitude = magnitude > kLimit ? std::numeric_limits<uint64_t>::max() : magnitude * 10 + digit;
    }
    // Unsigned arithmetic wraps, which is exactly modulo 2^32 after the cast.
    return static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
}

template <typename Char>
double ParseDaysOf(std::basic_string_view<Char> text)
{
    size_t i = SkipSpace(text);
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && text[i] == '-') return 0.0;  // "+-1" is no number
    }
    // from_chars reads ASCII only, and knows no "+": the candidate characters are copied out.
    std::string narrow;
    // With a signed char, bytes from 0x80 up are negative and fail the first test; UTF-16 units
    // fail the second.
    for (; i < text.size() && text[i] > 0 && text[i] < 0x80; ++i) narrow += static_cast<char>(text[i]);
    double value = 0.0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) return 0.0;
    return error == std::errc() ? value : 0.0;
}

}  // namespace

std::string DaysText(double days)
{
    // The exact value rounded to six decimals, as "%f" writes it, without the locale and
    // format parsing of the C library: a table answer writes hundreds of these. The largest
    // double has 309 digits before the point.
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, days, std::chars_format::fixed, 6);
    if (error != std::errc()) return std::string();
    return std::string(text, end);
}

std::string DaysTextOfSeconds(uint32_t seconds) { return DaysText(seconds / static_cast<double>(kSecondsPerDay)); }

uint32_t ParseWhole(std::string_view text) { return ParseWholeOf(text); }
uint32_t ParseWhole(std::u16string_view text) { return ParseWholeOf(text); }

double ParseDays(std::string_view text) { return ParseDaysOf(text); }
double ParseDays(std::u16string_view text) { return ParseDaysOf(text); }

uint32_t WrapToUint32(double value)
{
    // from_chars also accepts "inf" and "nan", so a parsed day count can be non-finite.
    if (!std::isfinite(value)) return 0;
    constexpr double kModulus = 4294967296.0;
    // Truncating first makes -0.5 give 0 rather than 4294967295. fmod keeps the sign, so one added
    // modulus is enough: -129600 becomes 4294837696.
    double wrapped = std::fmod(std::trunc(value), kModulus);
    if (wrapped < 0) wrapped += kModulus;
    return static_cast<uint32_t>(wrapped);
}

}  // namespace net
