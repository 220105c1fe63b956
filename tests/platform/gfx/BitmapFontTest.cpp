#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/GfxTestUtil.h"

using gfxtest::PixelAt;

namespace {

constexpr int kHeight = 6;
constexpr int kGlyphs = 95;
constexpr uint32_t kMarker = 0xFF00FF;
constexpr uint32_t kKey = 0x000080;
constexpr uint32_t kBackground = 0x222222;

int GlyphWidth(int k) { return 2 + k % 3; }
uint32_t Ink(int k, int row) { return 0x200000u | static_cast<uint32_t>(k << 8 | row); }

// A strip in the game's font format: glyph k (U+0020 + k) is GlyphWidth(k) wide with a diagonal
// of ink, one marker at every glyph's first column and one after the last, padding at the end.
struct Strip {
    std::vector<int> left;  // first column of each glyph
    CBitmapFont font;

    explicit Strip(int markers = kGlyphs + 1, bool setKey = true)
    {
        int x = 0;
        for (int k = 0; k < kGlyphs; ++k) left.push_back(x), x += GlyphWidth(k);
        left.push_back(x);
        font.CreateSurface(gfx::kSurfaceBlank, x + 3, kHeight);
        gfxtest::Paint(font, [](int, int) { return kKey; });
        for (int m = 0; m < markers; ++m) font.Pixels()[left[m]] = kMarker;
        for (int k = 0; k < kGlyphs; ++k)
            for (int row = 1; row < kHeight; ++row) {
                font.Pixels()[row * font.Pitch() + left[k] + (row - 1) % GlyphWidth(k)] = Ink(k, row);
            }
        if (setKey) {
            Colour key = 0;
            font.GetPixel(0, 4, key);
            font.SetColorKey(key);
        }
    }
};

// A target of w x h in the background colour.
struct Target {
    CSurface s;
    Target(int w, int h)
    {
        s.CreateSurface(gfx::kSurfaceBlank, w, h);
        gfxtest::Paint(s, [](int, int) { return kBackground; });
    }
    bool Untouched() const
    {
        for (int y = 0; y < s.GetHeight(); ++y)
            for (int x = 0; x < s.GetWidth(); ++x)
                if (PixelAt(s, x, y) != kBackground) return false;
        return true;
    }
};

// What drawing `text` (ASCII glyph indices, -1 for a character the font lacks) at (x, y) must
// leave in pixel (tx, ty).
uint32_t Expected(const std::vector<int>& glyphs, int x, int y, int tx, int ty)
{
    const int question = '?' - ' ';
    int pen = x;
    for (int k : glyphs) {
        const int w = GlyphWidth(k < 0 ? question : k);
        if (k >= 0 && tx >= pen && tx < pen + w) {
            const int row = ty - y;
            if (row >= 1 && row < kHeight && (row - 1) % w == tx - pen) return Ink(k, row);
        }
        pen += w;
    }
    return kBackground;
}

}  // namespace

TEST(BitmapFont, SplitsTheStripAtItsMarkers)
{
    Strip strip;
    ASSERT_EQ(strip.font.CreateFont(), gfx::kOk);
    for (char16_t ch : {u' ', u'A', u'~'}) {
        Rect r;
        ASSERT_TRUE(strip.font.GlyphRect(ch, r)) << int(ch);
        const int k = ch - u' ';
        EXPECT_EQ(r.left, strip.left[k]);
        EXPECT_EQ(r.right, strip.left[k + 1]);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.bottom, kHeight);
    }
    Rect r;
    EXPECT_FALSE(strip.font.GlyphRect(u'\x1F', r));
    EXPECT_FALSE(strip.font.GlyphRect(u'\x7F', r));
    EXPECT_FALSE(strip.font.GlyphRect(u'\u00E9', r));
}

TEST(BitmapFont, MeasuringDrawsNothing)
{
    Strip strip;
    strip.font.CreateFont();
    Target target(40, 10);
    int width = -1;
    EXPECT_EQ(target.s.DrawText(1, 1, u"AB", &strip.font, gfx::kTextMeasure, &width), gfx::kOk);
    EXPECT_EQ(width, GlyphWidth('A' - ' ') + GlyphWidth('B' - ' '));
    EXPECT_TRUE(target.Untouched());
    // Measuring needs no target at all.
    CSurface empty;
    EXPECT_EQ(empty.DrawText(0, 0, u"ABC", &strip.font, gfx::kTextMeasure, &width), gfx::kOk);
    EXPECT_EQ(width, GlyphWidth('A' - ' ') + GlyphWidth('B' - ' ') + GlyphWidth('C' - ' '));
    EXPECT_EQ(empty.DrawText(0, 0, u"", &strip.font, gfx::kTextMeasure, &width), gfx::kOk);
    EXPECT_EQ(width, 0);
}

// Ink rows 1.. of each glyph land at y + 1.., the key colour and the marker row are left out, and
// the pen advances by each glyph's width; a character the font lacks draws nothing and advances
// like '?'. The same whether the loader set the key or the font took it from (0, 4) itself.
TEST(BitmapFont, DrawsInkBelowTheMarkerRowAndAdvancesByWidth)
{
    struct Case {
        const char* name;
        const char16_t* text;
        std::vector<int> glyphs;
        int x, y;
        bool loaderSetKey;
    };
    const Case cases[] = {
        {"one glyph", u"A", {'A' - ' '}, 2, 3, true},
        {"several", u"A~b", {'A' - ' ', '~' - ' ', 'b' - ' '}, 1, 0, true},
        {"missing character", u"A\u00E9B", {'A' - ' ', -1, 'B' - ' '}, 0, 2, true},
        {"key from the strip", u"xyz", {'x' - ' ', 'y' - ' ', 'z' - ' '}, 3, 1, false},
        {"cut by the target's edges", u"WXYZ!", {'W' - ' ', 'X' - ' ', 'Y' - ' ', 'Z' - ' ', '!' - ' '}, -2, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strip strip(kGlyphs + 1, c.loaderSetKey);
        ASSERT_EQ(strip.font.CreateFont(), gfx::kOk);
        Target target(16, 10);
        int width = 0;
        EXPECT_EQ(target.s.DrawText(c.x, c.y, c.text, &strip.font, gfx::kTextDraw, &width), gfx::kOk);
        int wantWidth = 0;
        for (int k : c.glyphs) wantWidth += GlyphWidth(k < 0 ? '?' - ' ' : k);
        EXPECT_EQ(width, wantWidth);
        for (int ty = 0; ty < 10; ++ty)
            for (int tx = 0; tx < 16; ++tx)
                ASSERT_EQ(PixelAt(target.s, tx, ty), Expected(c.glyphs, c.x, c.y, tx, ty)) << tx << "," << ty;
    }
}

TEST(BitmapFont, StripWithTooFewMarkersDrawsNothingAndMeasuresZero)
{
    Strip strip(kGlyphs);  // the marker after the last glyph is missing
    EXPECT_LT(strip.font.CreateFont(), 0);
    Rect r;
    EXPECT_FALSE(strip.font.GlyphRect(u'A', r));
    Target target(16, 10);
    int width = -1;
    EXPECT_LT(target.s.DrawText(0, 0, u"AB", &strip.font, gfx::kTextDraw, &width), 0);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(target.Untouched());

    CBitmapFont empty;  // a font whose picture is missing
    EXPECT_LT(empty.CreateFont(), 0);
    width = -1;
    EXPECT_LT(target.s.DrawText(0, 0, u"AB", &empty, gfx::kTextMeasure, &width), 0);
    EXPECT_EQ(width, 0);
}

TEST(BitmapFont, NullArgumentsAreRejected)
{
    Strip strip;
    strip.font.CreateFont();
    Target target(4, 4);
    int width = -1;
    EXPECT_LT(target.s.DrawText(0, 0, u"A", static_cast<const CBitmapFont*>(nullptr), gfx::kTextDraw, &width), 0);
    EXPECT_EQ(width, 0);
    EXPECT_LT(target.s.DrawText(0, 0, nullptr, &strip.font, gfx::kTextDraw, nullptr), 0);
    EXPECT_TRUE(target.Untouched());
}
