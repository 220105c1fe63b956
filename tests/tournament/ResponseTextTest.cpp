/*
 * Checks how DecodeResponseBytes turns raw bytes into UTF-16 text: input that is valid UTF-8
 * throughout is decoded as such, and in other input each nonzero byte becomes the character of the
 * same number.
 */
#include <gtest/gtest.h>

#include <string>

#include "tournament/ResponseText.h"

namespace {

TEST(ResponseText, Utf8WhenValidElseByteByByte)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    // The inputs with zero bytes give their length, as a plain literal would end at the first
    // zero; each zero byte comes out as the digit 0.
    const Case cases[] = {
        {"ascii", "STATE=OK%", u"STATE=OK%"},
        {"empty", "", u""},
        {"valid UTF-8", "ALIAS=Zo\xc3\xab%", u"ALIAS=Zo\u00eb%"},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80", u"\U0001F600"},
        {"a lone Latin-1 byte", "ALIAS=Zo\xeb%", u"ALIAS=Zo\u00eb%"},
        // One bad byte makes the whole page bytes, the valid pairs included.
        {"mixed", "\xc3\xab\xff", u"\u00c3\u00ab\u00ff"},
        {"overlong form", "\xc0\xaf", u"\u00c0\u00af"},
        {"truncated sequence", "ab\xe2\x82", u"ab\u00e2\u0082"},
        {"zero bytes", std::string("a\0b\0", 4), u"a0b0"},
        {"zero bytes with invalid", std::string("\0\xff", 2), u"0\u00ff"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::u16string(DecodeResponseBytes(c.bytes).Text()), c.text) << c.name;
}

}  // namespace
