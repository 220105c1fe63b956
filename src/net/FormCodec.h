#pragma once
// application/x-www-form-urlencoded, the body of every game-port request. Values travel as UTF-8
// bytes; everything but letters, digits and "-._~" is percent-encoded (upper-case hex), so a
// password holding "&", "=", "%" or "+" arrives as typed. Pure standard library: the game and
// the server share it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes the bytes of `utf8` (a space becomes "%20").
std::string FormEncode(std::string_view utf8);

// Decodes one encoded name or value: "+" is a space, "%XX" the byte XX. False (and `out`
// unchanged) on a "%" not followed by two hex digits.
bool FormDecode(std::string_view encoded, std::string& out);

// Splits a whole body at "&" and each pair at its first "=" (a pair without "=" has an empty
// value; empty pairs are skipped) and decodes both halves. False (and `out` unchanged) when any
// escape is broken.
bool DecodeForm(std::string_view body, FormFields& out);

}  // namespace net
