/*
 * Translates between raw bytes and form text. FormEncode works byte by byte, and FormDecode
 * reverses it for one name or value. DecodeForm cuts the body into pairs first and decodes each
 * half through FormDecode afterwards, so an escaped "&" or "=" cannot split a pair. Both decoders
 * build their result in a local and hand it over only on success.
 */
#include "net/FormCodec.h"

namespace net {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string FormEncode(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        // A plain char may be negative for UTF-8 bytes above 0x7F; unsigned, the shift below gives
        // an index of 0 to 15, so byte 0xE9 becomes "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0F];
        }
    }
    return out;
}

bool FormDecode(std::string_view encoded, std::string& out)
{
    std::string decoded;
    decoded.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c != '%') {
            decoded += c;
        } else {
            // Both digits must exist: in "%4" the index reaches 2, the size, and the text is
            // refused.
            if (i + 2 >= encoded.size()) return false;
            const int high = HexValue(encoded[i + 1]);
            const int low = HexValue(encoded[i + 2]);
            if (high < 0 || low < 0) return false;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    out = std::move(decoded);
    return true;
}

bool DecodeForm(std::string_view body, FormFields& out)
{
    FormFields fields;
    size_t start = 0;
    // Start may equal the size, for an empty body or after a final "&"; that last pair is empty
    // and skipped.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            std::string name;
            std::string value;
            if (!FormDecode(pair.substr(0, equals), name)) return false;
            if (equals != std::string_view::npos && !FormDecode(pair.substr(equals + 1), value)) return false;
            fields.emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    out = std::move(fields);
    return true;
}

}  // namespace net
