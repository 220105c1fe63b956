#pragma once
// Numbers in game-port text: whole numbers (ids, scores, seeds) and day counts. Readers are
// lenient in the C library's way (leading white space and a sign, then digits up to the first
// other character; no digit reads as 0) and never fail; writers produce what they read.
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

inline constexpr int kSecondsPerDay = 86400;

// A day count as "%f" writes it: six decimals, e.g. 0.500000.
std::string DaysText(double days);
// `seconds` as days, e.g. 43200 -> "0.500000".
std::string DaysTextOfSeconds(uint32_t seconds);

// A whole number, taken modulo 2^32, so every 32-bit value reads back exactly whether it was
// written signed or unsigned ("-1" is 0xFFFFFFFF). Digits past the 64-bit range saturate.
uint32_t ParseWhole(std::string_view text);
uint32_t ParseWhole(std::u16string_view text);

// A decimal floating-point day count ("1.5", "-0.25", "2e1"); 0 when there is no number.
double ParseDays(std::string_view text);
double ParseDays(std::u16string_view text);

// A double as a 32-bit unsigned number: truncated toward zero and wrapped modulo 2^32, so a
// negative value gives its two's-complement pattern (-1.5 days of seconds -> 2^32 - 129600).
// Not-a-number and infinities give 0.
uint32_t WrapToUint32(double value);

}  // namespace net
