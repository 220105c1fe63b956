// Fitting and wrapping texts with the shipped font 123: what gives way, where lines break, and
// that a cut never leaves half a character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/BitmapFont.h"
#include "ui/TextMetrics.h"

namespace {

class TextMetricsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string base = std::string(QUILLO_SOURCE_RESOURCES);
        ASSERT_EQ(font_.LoadFile(base + "/pictures/123.gif"), gfx::kOk);
        Colour key = 0;
        font_.GetPixel(0, 4, key);
        font_.SetColorKey(key);
        ASSERT_EQ(font_.CreateFont(), gfx::kOk);
        ASSERT_EQ(font_.LoadExtension(base + "/fonts/123.gif", base + "/fonts/123.txt"), gfx::kOk);
    }
    int Width(const std::string& utf8) { return textmetrics::SpacedWidth(CWString::FromUtf8(utf8), &font_, -1); }

    CBitmapFont font_;
};

}  // namespace

TEST_F(TextMetricsTest, FitMiddleCutsTheMiddleAndKeepsBothEnds)
{
    const CWString head(u"2. 15  "), tail(u"  till  10/20/2026 2:13");
    const CWString title = CWString::FromUtf8("\xD0\xA7\xD0\xB5\xD0\xBC\xD0\xBF\xD0\xB8\xD0\xBE\xD0\xBD\xD0\xB0\xD1\x82 Europe of puzzles");
    struct Case {
        int maxWidth;
        const char* expectStart;  // what the result starts with
        bool tailWhole;
    };
    const int whole = Width((head.ToUtf8() + title.ToUtf8() + tail.ToUtf8()));
    const Case cases[] = {
        {whole, "2. 15  \xD0\xA7", true},      // fits: unchanged
        {whole - 40, "2. 15  \xD0\xA7", true}, // the title gives way
        {Width("2. 15    till  10/20/2026 2:13"), "2. 15    till", true},  // no room for any title
        {40, "2. 15", false},                  // not even the ends: the start of them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxWidth);
        const CWString fitted = textmetrics::FitMiddle(head, title, tail, &font_, -1, c.maxWidth);
        const std::string text = fitted.ToUtf8();
        EXPECT_LE(textmetrics::SpacedWidth(fitted, &font_, -1), c.maxWidth);
        EXPECT_EQ(text.rfind(c.expectStart, 0), 0u) << text;
        const std::string end = tail.ToUtf8();
        EXPECT_EQ(text.size() >= end.size() && text.substr(text.size() - end.size()) == end, c.tailWhole) << text;
    }
    // The cut keeps as much of the title as fits: one more character would not.
    const CWString cut = textmetrics::FitMiddle(head, title, tail, &font_, -1, whole - 40);
    const int kept = cut.Length() - head.Length() - tail.Length();
    ASSERT_GT(kept, 0);
    const CWString longer = CWString::Concat(CWString::Concat(head, title.Left(kept + 1)), tail);
    EXPECT_GT(textmetrics::SpacedWidth(longer, &font_, -1), whole - 40);
}

TEST_F(TextMetricsTest, FitNeverSplitsASurrogatePair)
{
    const CWString text = CWString::FromUtf8("ab\xF0\x9F\x98\x80");
    const int upToPair = textmetrics::SpacedWidth(CWString(u"ab"), &font_, 0);
    // Room for "ab" and part of the box: the pair goes whole.
    EXPECT_EQ(textmetrics::Fit(text, &font_, 0, upToPair + 2).ToUtf8(), "ab");
    EXPECT_EQ(textmetrics::Fit(text, &font_, 0, 1000).ToUtf8(), "ab\xF0\x9F\x98\x80");
}

TEST_F(TextMetricsTest, WrapBreaksAtSpacesAndCutsAWordTooLongForAnyLine)
{
    struct Case {
        std::string text;
        int maxWidth;
        std::vector<std::string> lines;
    };
    const std::string host = "winter-tournaments-of-quillo-a.localhost";
    const Case cases[] = {
        {"Connecting...", 266, {"Connecting..."}},
        {"ERROR: Check Game Alias at " + host + "!", 266, {"ERROR: Check Game Alias at", host + "!"}},
        {"", 266, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines;
        for (const CWString& line : textmetrics::Wrap(CWString::FromUtf8(c.text), &font_, 0, c.maxWidth))
            lines.push_back(line.ToUtf8());
        EXPECT_EQ(lines, c.lines);
    }
    const auto cut = textmetrics::Wrap(CWString::FromUtf8("a " + host), &font_, 0, 60);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].ToUtf8(), "a");
    EXPECT_LE(textmetrics::SpacedWidth(cut[1], &font_, 0), 60);
    EXPECT_EQ(host.rfind(cut[1].ToUtf8(), 0), 0u);
}
