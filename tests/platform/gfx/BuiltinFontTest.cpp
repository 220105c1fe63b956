/*
 * Draws short strings into small blank surfaces and compares pixels, and reads the glyph rows
 * directly. Measuring and drawing share one DrawText call and differ only in the mode, so the
 * measuring test also checks that the target stays black. A Colour has red in its low byte while
 * surface pixels are XRGB, which is why 0x0000FF is drawn and 0xFF0000 expected.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "platform/gfx/BuiltinFont.h"
#include "platform/gfx/GfxTestUtil.h"
#include "platform/gfx/Surface.h"

using gfxtest::PixelAt;

TEST(BuiltinFont, MeasuresSixPixelsPerCharacter)
{
    struct Case {
        const char16_t* text;
        int width;
    };
    // U+00E9 is outside ASCII but still takes a full cell, so two characters give 2 * 6 = 12.
    const Case cases[] = {{u"", 0}, {u"A", 6}, {u"Hello", 30}, {u"\u00E9x", 12}};
    for (const Case& c : cases) {
        CSurface target;
        target.CreateSurface(gfx::kSurfaceBlank, 40, 8);
        int width = -1;
        EXPECT_EQ(target.DrawText(0, 0, c.text, Colour{0xFFFFFF}, gfx::kTextMeasure, &width), gfx::kOk);
        EXPECT_EQ(width, c.width);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(target, x, y), 0u);
    }
}

TEST(BuiltinFont, DrawsItsGlyphsInTheColourLeftColumnFirst)
{
    CSurface target;
    target.CreateSurface(gfx::kSurfaceBlank, 14, 9);
    int width = 0;
    EXPECT_EQ(target.DrawText(1, 1, u"T|", Colour{0x0000FF}, gfx::kTextDraw, &width), gfx::kOk);
    EXPECT_EQ(width, 12);
    // From the origin (1, 1) the first cell covers x 1 to 6 and the second 7 to 12, so the bar at
    // x 9 is in its cell's third column. The empty edge shows that nothing spills out.
    const char* want[9] = {
        "..............",
        ".#####...#....",
        "...#.....#....",
        "...#.....#....",
        "...#.....#....",
        "...#.....#....",
        "...#.....#....",
        ".........#....",
        "..............",
    };
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 14; ++x)
            EXPECT_EQ(PixelAt(target, x, y), want[y][x] == '#' ? 0xFF0000u : 0u) << x << "," << y;
}

TEST(BuiltinFont, EveryPrintableGlyphIsItsOwn)
{
    std::set<std::array<uint8_t, gfx::kBuiltinFontHeight>> seen;
    for (char16_t ch = u'!'; ch <= u'~'; ++ch) {
        // Copied into an array so that the set compares the rows themselves, not pointers.
        std::array<uint8_t, gfx::kBuiltinFontHeight> rows;
        const uint8_t* glyph = gfx::BuiltinGlyph(ch);
        std::copy(glyph, glyph + gfx::kBuiltinFontHeight, rows.begin());
        bool ink = false;
        for (uint8_t r : rows) ink |= r != 0;
        EXPECT_TRUE(ink) << char(ch);
        EXPECT_TRUE(seen.insert(rows).second) << char(ch) << " looks like another glyph";
    }
    const uint8_t* space = gfx::BuiltinGlyph(u' ');
    for (int r = 0; r < gfx::kBuiltinFontHeight; ++r) EXPECT_EQ(space[r], 0) << r;
}

TEST(BuiltinFont, CharacterOutsideAsciiDrawsAsQuestionMark)
{
    CSurface a, b;
    a.CreateSurface(gfx::kSurfaceBlank, 6, 7);
    b.CreateSurface(gfx::kSurfaceBlank, 6, 7);
    a.DrawText(0, 0, u"\u20AC", Colour{0xFFFFFF}, gfx::kTextDraw, nullptr);
    b.DrawText(0, 0, u"?", Colour{0xFFFFFF}, gfx::kTextDraw, nullptr);
    // Two blank surfaces would also compare equal, so some ink must be seen as well.
    bool any = false;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(PixelAt(a, x, y), PixelAt(b, x, y)) << x << "," << y;
            any |= PixelAt(a, x, y) != 0;
        }
    EXPECT_TRUE(any);
}
