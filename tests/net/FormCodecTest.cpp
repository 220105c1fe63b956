/*
 * Checks the form encoding in both directions, first on single values with FormEncode and
 * FormDecode, then on a whole body that DecodeForm splits into name and value pairs. Text is
 * treated as bytes, so UTF-8 and an embedded zero byte survive the round trip. A decode that fails
 * must leave the caller's output as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/FormCodec.h"

namespace {

TEST(FormCodec, EncodesEverythingButUnreservedBytes)
{
    struct Case {
        std::string plain;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"alice-B_2.~", "alice-B_2.~"},
        {"p&ss=w%rd+1", "p%26ss%3Dw%25rd%2B1"},
        {"two words", "two%20words"},
        {"Zo\xc3\xab", "Zo%C3%AB"},  // UTF-8 bytes, upper-case hex
        {"A1/3F/", "A1%2F3F%2F"},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::FormEncode(c.plain), c.encoded) << c.plain;
        std::string decoded;
        ASSERT_TRUE(net::FormDecode(c.encoded, decoded)) << c.encoded;
        EXPECT_EQ(decoded, c.plain);
    }
}

TEST(FormCodec, DecodesPlusAndLowerCaseHex)
{
    std::string decoded;
    ASSERT_TRUE(net::FormDecode("a+b%2b%c3%ab", decoded));
    EXPECT_EQ(decoded, "a b+\xc3\xab");
}

TEST(FormCodec, BrokenEscapesFailAndLeaveTheOutput)
{
    // "%%41" fails although it ends in a valid escape: the first "%" takes the second as its hex
    // digit.
    for (const char* broken : {"%", "%4", "abc%", "%G1", "%1G", "ok%2", "%%41"}) {
        std::string out = "untouched";
        EXPECT_FALSE(net::FormDecode(broken, out)) << broken;
        EXPECT_EQ(out, "untouched");
    }
}

TEST(FormCodec, DecodesAWholeBody)
{
    net::FormFields fields;
    // The empty piece in "&&" is skipped, "flag" without "=" gets an empty value, and only the
    // first "=" splits, so "cmd" keeps "get=List".
    ASSERT_TRUE(net::DecodeForm("login=Zo%C3%AB&pass=p%26ss%3Dw%25rd%2B1&&flag&cmd=get=List&empty=", fields));
    const net::FormFields expected = {
        {"login", "Zo\xc3\xab"}, {"pass", "p&ss=w%rd+1"}, {"flag", ""}, {"cmd", "get=List"}, {"empty", ""}};
    EXPECT_EQ(fields, expected);

    net::FormFields kept = {{"k", "v"}};
    // The first pair is well formed, yet none of it may reach the output once the second fails.
    EXPECT_FALSE(net::DecodeForm("login=a&pass=%2", kept));
    EXPECT_EQ(kept, (net::FormFields{{"k", "v"}}));
    EXPECT_FALSE(net::DecodeForm("%zz=1", kept));

    ASSERT_TRUE(net::DecodeForm("", fields));
    EXPECT_TRUE(fields.empty());
}

}  // namespace
