/*
 * Vets text in three steps: a strict UTF-8 decode, a ban on ASCII control bytes, then the record
 * writer's own test.
 */
#include "http/ProtocolText.h"

#include <cstdint>

#include "net/RecordGrammar.h"

bool IsValidUtf8(std::string_view text)
{
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        // i + extra is the index of the last byte needed, so E2 82 alone gives 0 + 2 >= 2 and is
        // refused before the loop reads past the end.
        if (extra == 4 || (extra > 0 && i + extra >= text.size())) return false;
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (n & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past U+10FFFF; C0 80 decodes to 0, below
        // kMin[1] = 0x80.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

bool IsSafeProtocolText(std::string_view text, size_t maxBytes)
{
    if (text.empty() || text.size() > maxBytes || !IsValidUtf8(text)) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return net::CRecordWriter::IsWritable(text);
}
