// The shipped font strips read through the game's own font reader: every character is there,
// drawing shows ink and never a marker or key pixel, and the texts the screens place between
// fixed positions fit their room.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gfx/BitmapFont.h"

namespace {

constexpr Colour kMarker = 0xFF00FF;  // magenta in either byte order

std::string FontPath(int id) { return std::string(QUILLO_SOURCE_RESOURCES) + "/pictures/" + std::to_string(id) + ".gif"; }

std::string ExtensionPath(int id, const char* ext)
{
    return std::string(QUILLO_SOURCE_RESOURCES) + "/fonts/" + std::to_string(id) + ext;
}

bool LoadFont(int id, CBitmapFont& font, bool extended = false)
{
    if (font.LoadFile(FontPath(id)) != gfx::kOk) return false;
    Colour key = 0;
    if (font.GetPixel(0, 4, key) != gfx::kOk) return false;
    font.SetColorKey(key);
    if (font.CreateFont() != gfx::kOk) return false;
    return !extended || font.LoadExtension(ExtensionPath(id, ".gif"), ExtensionPath(id, ".txt")) == gfx::kOk;
}

// Width of a label drawn with the given letter spacing.
int Measure(const CBitmapFont& font, const std::u16string& text, int spacing)
{
    CSurface scratch;
    int width = 0;
    scratch.DrawText(0, 0, text.c_str(), &font, gfx::kTextMeasure, &width);
    return width + spacing * (static_cast<int>(text.size()) - 1);
}

// Draws `text` on a plain ground and counts the pixels that changed; fails the test on a marker
// or key pixel.
int InkOf(const CBitmapFont& font, const std::u16string& text)
{
    const int width = Measure(font, text, 0);
    CSurface target;
    if (width <= 0 || target.CreateSurface(gfx::kSurfaceBlank, width, font.GetHeight() + 1) != gfx::kOk) return 0;
    const Colour ground = 0x503010;
    target.FillRect(nullptr, ground, 0, nullptr);
    target.DrawText(0, 0, text.c_str(), &font, gfx::kTextDraw, nullptr);
    int ink = 0;
    for (int y = 0; y < target.GetHeight(); ++y)
        for (int x = 0; x < target.GetWidth(); ++x) {
            Colour c = 0;
            target.GetPixel(x, y, c);
            EXPECT_NE(c, kMarker) << "marker drawn at " << x << "," << y;
            EXPECT_NE(c, font.GetColorKey()) << "key colour drawn at " << x << "," << y;
            ink += c != ground;
        }
    return ink;
}


}  // namespace

TEST(ShippedFonts, EveryCharacterDrawsInkWithoutMarkerOrKeyPixels)
{
    std::u16string all;
    for (char16_t ch = u'!'; ch <= u'~'; ++ch) all += ch;
    for (int id : {123, 127, 132, 139}) {
        SCOPED_TRACE(id);
        CBitmapFont font;
        ASSERT_TRUE(LoadFont(id, font));
        for (char16_t ch = u' '; ch <= u'~'; ++ch) {
            Rect r;
            ASSERT_TRUE(font.GlyphRect(ch, r)) << char(ch);
            EXPECT_GE(r.Width(), 1) << char(ch);
            EXPECT_EQ(r.Height(), font.GetHeight());
        }
        EXPECT_GT(InkOf(font, all), Measure(font, all, 0)) << "hardly any ink";
    }
}

// Labels that the screens place at fixed points in front of other controls.
TEST(ShippedFonts, ScreenTextsFitTheirRoom)
{
    struct Case {
        int font;
        std::u16string text;
        int spacing, room;
    };
    const Case cases[] = {
        {123, u"Volume:", -1, 120 - 75},             // options: label, then the slider track
        {123, u"Sound:", -1, 235 - 185},             // then the sound switch
        {123, u"Background music:", -1, 210 - 105},  // then the music switch
        {123, u"Hiding Balls:", -1, 200 - 125},
        {123, u"Burst Balls:", -1, 200 - 125},
        {123, u"12/31/2026 23:59", -1, 315 - 225},   // score table: the date column
        {123, u"Synchronize...", -1, 145 - 70},      // tournaments: its button
        {139, u"9999999", -1, 316 - 256},            // game: the score field
        {132, u"Game is Paused!", -1, 320 - 20},
        {127, u"Space", 0, 49 - 3},                  // keyboard caps
        {127, u"Shift", 0, 39 - 3},
        {127, u"Caps", 0, 29 - 3},
        {127, u"BS", 0, 19},
        {127, u"W", 0, 13},
        {127, u"@", 0, 13},
    };
    for (const Case& c : cases) {
        CBitmapFont font;
        ASSERT_TRUE(LoadFont(c.font, font));
        EXPECT_LE(Measure(font, c.text, c.spacing), c.room)
            << "font " << c.font << ": " << std::string(c.text.begin(), c.text.end());
    }
}

TEST(ShippedFonts, ExtensionsDrawLatinGreekAndCyrillic)
{
    struct Case {
        const char* block;
        std::u16string text;
    };
    const Case cases[] = {
        {"Latin-1", u"\u00C4\u00E9\u00DF\u00F1\u00A9"},
        {"Latin Extended-A", u"\u0141\u0151\u017E\u0107"},
        {"Greek", u"\u03A9\u03BC\u03AD\u03B3\u03B1"},
        {"Cyrillic", u"\u0414\u043C\u0438\u0442\u0440\u0438\u0439\u0451"},
        {"punctuation", u"\u2013\u201C\u2026\u20AC"},
    };
    for (int id : {123, 127, 132, 139}) {
        SCOPED_TRACE(id);
        CBitmapFont font;
        ASSERT_TRUE(LoadFont(id, font, true));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.block);
            for (char16_t ch : c.text) {
                Rect r;
                ASSERT_NE(font.FindGlyph(ch, r), nullptr) << int(ch);
                EXPECT_EQ(r.Height(), font.GetHeight());
                EXPECT_GE(r.Width(), 2) << int(ch);
                // Each draws ink of its own.
                EXPECT_GT(InkOf(font, std::u16string(1, ch)), 3) << int(ch);
            }
        }
    }
}

TEST(ShippedFonts, ACharacterNoFontHasIsAVisibleBoxAndAPairIsOneBox)
{
    for (int id : {123, 127, 132, 139}) {
        SCOPED_TRACE(id);
        CBitmapFont font;
        ASSERT_TRUE(LoadFont(id, font, true));
        Rect box;
        ASSERT_NE(font.FindGlyph(CBitmapFont::kReplacementChar, box), nullptr);
        const std::u16string snowflake = u"\u2744", face = u"\U0001F600", lone = u"\xD83D";
        for (const std::u16string& text : {snowflake, face, lone}) {
            EXPECT_EQ(Measure(font, text, 0), box.Width());
            EXPECT_EQ(InkOf(font, text), InkOf(font, u"\uFFFD"));
            EXPECT_GT(InkOf(font, text), 2 * font.GetHeight() / 2);
        }
        // Between letters the box takes its own room.
        EXPECT_EQ(Measure(font, u"a\u2744b", 0), Measure(font, u"ab", 0) + box.Width());
    }
}

TEST(ShippedFonts, AnExtensionThatDoesNotMatchItsListIsRefusedAndAsciiStays)
{
    const char* const dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string list = std::string(dir) + "/quillo-font-list-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt";
    {
        std::ifstream in(ExtensionPath(123, ".txt"), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(text.size(), 10u);
        std::ofstream out(list, std::ios::binary);
        out << text.substr(0, text.size() - 3);  // one character short
    }
    CBitmapFont font;
    ASSERT_TRUE(LoadFont(123, font));
    testing::internal::CaptureStderr();
    EXPECT_NE(font.LoadExtension(ExtensionPath(123, ".gif"), list), gfx::kOk);
    const std::string said = testing::internal::GetCapturedStderr();
    std::remove(list.c_str());
    EXPECT_NE(said.find("fonts/123.gif"), std::string::npos) << said;
    Rect r;
    EXPECT_EQ(font.FindGlyph(u'\u0414', r), nullptr);
    ASSERT_TRUE(font.GlyphRect(u'?', r));
    // Without an extension a character beyond ASCII draws nothing and takes the room of '?'.
    EXPECT_EQ(Measure(font, u"\u0414", 0), r.Width());
    EXPECT_EQ(InkOf(font, u"\u0414"), 0);
    EXPECT_GT(InkOf(font, u"A"), 3);
    // No list at all is no fault and says nothing.
    testing::internal::CaptureStderr();
    EXPECT_NE(font.LoadExtension(ExtensionPath(123, ".gif"), list + ".missing"), gfx::kOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
