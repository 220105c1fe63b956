/*
 * Pins down CWString, a string of UTF-16 units whose lengths and positions count units rather than
 * characters. The tests go from building, copying and moving strings to joining, comparing,
 * searching and slicing them, and end with conversion to and from UTF-8. Most are tables of inputs
 * and expected results, with Units turning a CWString into a std::u16string for comparison.
 * Malformed input in either encoding is expected to yield U+FFFD instead of an error.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "core/WString.h"

namespace {

// Copies up to the first NUL, so anything behind one would go unnoticed. Several tests therefore
// compare Length() as well.
std::u16string Units(const CWString& s) { return std::u16string(s.Text()); }

}  // namespace

TEST(WString, EmptyStringOwnsOnlyATerminator)
{
    CWString empty;
    EXPECT_EQ(empty.Length(), 0);
    // An empty string still gives a pointer to a terminator, so its text can be read without a
    // null check.
    ASSERT_NE(empty.Text(), nullptr);
    EXPECT_EQ(empty.Text()[0], u'\0');
    EXPECT_EQ(CWString("").Length(), 0);
    EXPECT_EQ(CWString(u"").Length(), 0);
}

TEST(WString, Construction)
{
    struct Case {
        CWString value;
        std::u16string expected;
    };
    // INT_MIN is included because its negation does not fit in an int. Doubles are written with
    // six decimals and no exponent, so 2 to the power of 100 appears with all its 31 digits.
    const Case cases[] = {
        {CWString("abc"), u"abc"},
        {CWString("\xe9"), u"\u00e9"},  // one unit per byte, no code page
        {CWString(u"h\u00e9llo \U0001F600"), u"h\u00e9llo \U0001F600"},
        {CWString(-42), u"-42"},
        {CWString(0), u"0"},
        {CWString(INT_MIN), u"-2147483648"},
        {CWString(INT_MAX), u"2147483647"},
        {CWString(2.5), u"2.500000"},
        {CWString(-0.25), u"-0.250000"},
        {CWString(1e20), u"100000000000000000000.000000"},
        {CWString(0x1p100), u"1267650600228229401496703205376.000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Units(c.value), c.expected);
        EXPECT_EQ(c.value.Length(), static_cast<int>(c.expected.size()));
    }
    // 309 integer digits, the point and six decimals: longer than any small fixed buffer.
    EXPECT_EQ(CWString(DBL_MAX).Length(), 316);
}

TEST(WString, CopiesAreIndependent)
{
    CWString original(u"abc");
    CWString copy(original);
    // Different addresses show that the copy has its own buffer. The steps below change the copy
    // first and later the source of an assignment, so sharing would show in both directions.
    EXPECT_NE(copy.Text(), original.Text());
    copy.Assign(u"xyz");
    EXPECT_EQ(Units(original), u"abc");
    CWString assigned;
    assigned = original;
    original.Assign(u"changed");
    EXPECT_EQ(Units(assigned), u"abc");
}

TEST(WString, AssignToItselfKeepsTheText)
{
    CWString s(u"hello");
    s.Assign(s);
    EXPECT_EQ(Units(s), u"hello");
    // Passes a pointer into the string's own buffer. An Assign that released the old buffer before
    // copying would read freed memory.
    s.Assign(s.Text());
    EXPECT_EQ(Units(s), u"hello");
    CWString& alias = s;
    s = alias;
    EXPECT_EQ(Units(s), u"hello");
    s.Assign(CWString(s));
    EXPECT_EQ(Units(s), u"hello");
}

TEST(WString, MovedFromStringIsEmpty)
{
    CWString source(u"abc");
    CWString target(std::move(source));
    EXPECT_EQ(Units(target), u"abc");
    EXPECT_EQ(source.Length(), 0);  // NOLINT(bugprone-use-after-move): defined as empty
    // A moved-from string must still accept a new value, so the text is moved back into it.
    source = std::move(target);
    EXPECT_EQ(Units(source), u"abc");
    EXPECT_EQ(target.Length(), 0);  // NOLINT(bugprone-use-after-move)
}

TEST(WString, Concat)
{
    EXPECT_EQ(Units(CWString::Concat(CWString(u"ab"), CWString(u"cd"))), u"abcd");
    EXPECT_EQ(Units(CWString::Concat(CWString(), CWString(u"cd"))), u"cd");
    EXPECT_EQ(Units(CWString::Concat(CWString(u"ab"), CWString())), u"ab");
    EXPECT_EQ(CWString::Concat(CWString(), CWString()).Length(), 0);
    CWString s(u"x");
    EXPECT_EQ(Units(CWString::Concat(s, s)), u"xx");
}

TEST(WString, EqualsComparesUnitsAndLength)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    };
    // Units are compared one by one, so case matters and a prefix is not equal to the longer text.
    const Case cases[] = {
        {u"abc", u"abc", true}, {u"abc", u"ABC", false}, {u"abc", u"abcd", false},
        {u"abcd", u"abc", false}, {u"", u"", true},       {u"", u"a", false},
        {u"e\u0301", u"\u00e9", false},  // no normalisation
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CWString::Equals(CWString(c.a), CWString(c.b)), c.equal) << CWString(c.a).ToUtf8();
        // The overload taking a plain pointer must agree with the one taking two strings.
        EXPECT_EQ(CWString::Equals(CWString(c.a), c.b), c.equal) << CWString(c.a).ToUtf8();
    }
}

TEST(WString, FindCharAndFind)
{
    // Positions: a is 0, = is 1, b is 2, & is 3, c is 4, = is 5 and d is 6, with a length of 7.
    const CWString text(u"a=b&c=d");
    EXPECT_EQ(text.FindChar(u'&', 0), 3);
    // The start position is itself searched: from 3 the & is found at 3, from 4 it is missed.
    EXPECT_EQ(text.FindChar(u'&', 3), 3);
    EXPECT_EQ(text.FindChar(u'&', 4), -1);
    EXPECT_EQ(text.FindChar(u'=', 2), 5);
    // Starting at the length or far beyond it is allowed and finds nothing.
    EXPECT_EQ(text.FindChar(u'a', 7), -1);
    EXPECT_EQ(text.FindChar(u'a', 50), -1);
    EXPECT_EQ(text.FindChar(u'\0', 0), -1);  // the terminator is not part of the text

    struct Case {
        const char16_t* sub;
        int start;
        int expected;
    };
    // An empty search text is found at the start position up to and including the length, so 7
    // gives 7 but 8 gives -1. A search text longer than the string gives -1.
    const Case cases[] = {
        {u"c=", 0, 4}, {u"c=", 4, 4}, {u"c=", 5, -1}, {u"x", 0, -1}, {u"", 2, 2},
        {u"", 7, 7},   {u"", 8, -1},  {u"d", 6, 6},   {u"=d", 0, 5}, {u"a=b&c=d!", 0, -1},
        {u"=", 2, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text.Find(c.sub, c.start), c.expected) << CWString(c.sub).ToUtf8() << " from " << c.start;
        EXPECT_EQ(text.Find(CWString(c.sub), c.start), c.expected);
    }
    // At 0 the first two units match and the third does not. The search has to resume at 1, since
    // skipping the matched units would miss the result.
    EXPECT_EQ(CWString(u"aaab").Find(u"aab", 0), 1);  // restarts after a partial match
}

TEST(WString, MidAndLeft)
{
    const CWString text(u"hello");
    struct Case {
        CWString value;
        std::u16string expected;
    };
    // A count of 0 means the rest of the text for Mid but nothing for Left: Mid(2, 0) is "llo",
    // Left(0) is empty. Mid may start at the length, 5, which gives an empty string.
    const Case cases[] = {
        {text.Mid(1, 3), u"ell"}, {text.Mid(2, 0), u"llo"}, {text.Mid(0, 0), u"hello"},
        {text.Mid(0, 5), u"hello"}, {text.Mid(5, 0), u""}, {text.Mid(4, 1), u"o"},
        {text.Left(2), u"he"},     {text.Left(0), u""},     {text.Left(5), u"hello"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Units(c.value), c.expected);
        EXPECT_EQ(c.value.Length(), static_cast<int>(c.expected.size()));
    }
}

#ifndef NDEBUG
// Built only without NDEBUG, because assert is compiled out otherwise and nothing would stop the
// process. The limit is the length 5: a start of 6 is past it, and so is start 2 plus count 4.
TEST(WStringDeathTest, MidAndLeftAssertTheirBounds)
{
    const CWString text(u"hello");
    EXPECT_DEATH(text.Mid(6, 0), "Mid start");
    EXPECT_DEATH(text.Mid(2, 4), "Mid count");
    EXPECT_DEATH(text.Left(6), "Left count");
    EXPECT_DEATH(text.Left(-1), "Left count");
}
#endif

TEST(WString, Utf8RoundTrip)
{
    struct Case {
        std::string utf8;
        std::u16string units;
    };
    // Each text must survive both directions. U+10FFFF is the highest code point, and a genuine
    // U+FFFD has to pass through as itself.
    const Case cases[] = {
        {"", u""},
        {"Quillo", u"Quillo"},
        {"caf\xc3\xa9", u"caf\u00e9"},
        {"\xe2\x82\xac", u"\u20ac"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},  // one code point, two units
        {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"\xef\xbf\xbd", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        CWString wide = CWString::FromUtf8(c.utf8);
        EXPECT_EQ(Units(wide), c.units) << c.utf8;
        EXPECT_EQ(wide.ToUtf8(), c.utf8);
    }
    EXPECT_EQ(CWString::FromUtf8("\xf0\x9f\x98\x80").Length(), 2);
}

TEST(WString, MalformedUtf8BecomesReplacement)
{
    struct Case {
        std::string utf8;
        std::u16string units;
    };
    // A sequence cut short gives one U+FFFD for all its bytes, so E2 82 before z gives one. Where
    // the second byte is not allowed after the first, as in E0 80 80, the first byte is replaced
    // alone and the rest count as stray, giving three.
    const Case cases[] = {
        {"\xff", u"\uFFFD"},
        {"a\x80z", u"a\uFFFDz"},                            // stray continuation
        {"\xc3", u"\uFFFD"},                                // truncated at the end
        {"\xe2\x82z", u"\uFFFDz"},                          // truncated, next byte kept
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                      // overlong
        {"\xe0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},            // overlong
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"ab\0cd", u"ab"},                                  // stops at NUL
    };
    for (const Case& c : cases) EXPECT_EQ(Units(CWString::FromUtf8(c.utf8)), c.units);
    // The explicit length keeps the NUL and the text behind it inside the std::string, so FromUtf8
    // itself has to stop there.
    EXPECT_EQ(Units(CWString::FromUtf8(std::string("ab\0cd", 5))), u"ab");
}

TEST(WString, LoneSurrogatesBecomeReplacementInUtf8)
{
    // D83D and DE00 form U+1F600 only together and in this order. Alone, each becomes U+FFFD,
    // which is EF BF BD in UTF-8, and the reversed pair gives two of them.
    const char16_t high[] = {0xD83D, u'a', 0};
    const char16_t low[] = {u'a', 0xDE00, 0};
    const char16_t reversed[] = {0xDE00, 0xD83D, 0};
    const char16_t atEnd[] = {u'a', 0xD83D, 0};
    // The literal is split because a is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(CWString(high).ToUtf8(), "\xef\xbf\xbd" "a");
    EXPECT_EQ(CWString(low).ToUtf8(), "a\xef\xbf\xbd");
    EXPECT_EQ(CWString(reversed).ToUtf8(), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(CWString(atEnd).ToUtf8(), "a\xef\xbf\xbd");
}
