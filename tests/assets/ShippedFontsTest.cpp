// The shipped font strips read through the game's own font reader: every character is there,
// drawing shows ink and never a marker or key pixel, and the texts the screens place between
// fixed positions fit their room.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/BitmapFont.h"

namespace {

constexpr Colour kMarker = 0xFF00FF;  // magenta in either byte order

std::string FontPath(int id) { return std::string(QUILLO_SOURCE_RESOURCES) + "/pictures/" + std::to_string(id) + ".gif"; }

bool LoadFont(int id, CBitmapFont& font)
{
    if (font.LoadFile(FontPath(id)) != gfx::kOk) return false;
    Colour key = 0;
    if (font.GetPixel(0, 4, key) != gfx::kOk) return false;
    font.SetColorKey(key);
    return font.CreateFont() == gfx::kOk;
}

// Width of a label drawn with the given letter spacing.
int Measure(const CBitmapFont& font, const std::u16string& text, int spacing)
{
    CSurface scratch;
    int width = 0;
    scratch.DrawText(0, 0, text.c_str(), &font, gfx::kTextMeasure, &width);
    return width + spacing * (static_cast<int>(text.size()) - 1);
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
        int width = 0;
        CSurface probe;
        probe.DrawText(0, 0, all.c_str(), &font, gfx::kTextMeasure, &width);
        CSurface target;
        ASSERT_EQ(target.CreateSurface(gfx::kSurfaceBlank, width, font.GetHeight() + 1), gfx::kOk);
        const Colour ground = 0x503010;
        target.FillRect(nullptr, ground, 0, nullptr);
        ASSERT_EQ(target.DrawText(0, 0, all.c_str(), &font, gfx::kTextDraw, nullptr), gfx::kOk);
        int ink = 0;
        for (int y = 0; y < target.GetHeight(); ++y)
            for (int x = 0; x < target.GetWidth(); ++x) {
                Colour c = 0;
                target.GetPixel(x, y, c);
                ASSERT_NE(c, kMarker) << "marker drawn at " << x << "," << y;
                ASSERT_NE(c, font.GetColorKey()) << "key colour drawn at " << x << "," << y;
                ink += c != ground;
            }
        EXPECT_GT(ink, width) << "hardly any ink";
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
