#include "tournament/ResponseText.h"

#include <algorithm>

CWString DecodeResponseBytes(std::string bytes)
{
    std::replace(bytes.begin(), bytes.end(), '\0', '0');
    // FromUtf8 turns every malformed sequence into U+FFFD, so the bytes were valid exactly when
    // the text encodes back to them.
    CWString text = CWString::FromUtf8(bytes);
    if (text.ToUtf8() == bytes) return text;
    std::u16string units;
    units.reserve(bytes.size());
    for (char byte : bytes) units += static_cast<unsigned char>(byte);
    return CWString(units.c_str());
}
