/*
 * Checks the blend arithmetic first, then the drawing calls built on it: copies, masked copies,
 * fills, outlines and text. The blend is compared with floating point over its whole input range,
 * and later tests use gfx::BlendPixel as their reference, so a failure there casts doubt on their
 * results too. Simple cases carry pixel values worked out by hand; bad rectangles and row widths
 * are compared with a model that decides each target pixel alone. Drawing calls and the colour key
 * take a Colour with red in the lowest byte, while surfaces hold red in bits 16 to 23, hence the
 * conversions through FromPixel and ToPixel.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/gfx/Blit.h"
#include "platform/gfx/BuiltinFont.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/GfxTestUtil.h"

using gfxtest::Paint;
using gfxtest::PixelAt;

namespace {

// The blend every opacity and mask path promises, worked out in floating point.
uint32_t ExactChannel(uint32_t s, uint32_t d, uint32_t a)
{
    // The 255.0 makes the sum a double, so nothing is truncated before lround. A tie cannot occur:
    // 255 is odd, so a whole number divided by it never ends in exactly one half, and the
    // direction in which lround breaks ties has no influence. For 255 over 100 at 128, 45340 / 255
    // = 177.8 gives 178.
    return static_cast<uint32_t>(std::lround((s * a + d * (255.0 - a)) / 255.0));
}

}  // namespace

// Walks all 256 x 256 x 256 combinations of source, destination and opacity. The values for green
// and blue are one-to-one rearrangements of s and d, so each channel meets all 65536 pairs at each
// opacity, not just red.
TEST(Blend, RoundsToNearestForEveryChannelValueAndOpacity)
{
    // Mismatches are counted and reported once after the loops; an expectation per combination
    // would mean over 16 million checks and could flood the output.
    int wrong = 0;
    uint32_t firstS = 0, firstD = 0, firstA = 0;
    for (uint32_t a = 0; a <= 255; ++a)
        for (uint32_t s = 0; s <= 255; ++s)
            for (uint32_t d = 0; d <= 255; ++d) {
                // Each channel gets other values, so a carry between channels shows.
                const uint32_t sp = s << 16 | (255 - s) << 8 | (s ^ 0xA5);
                const uint32_t dp = d << 16 | (d ^ 0x3C) << 8 | (255 - d);
                const uint32_t want = ExactChannel(s, d, a) << 16 |
                                      ExactChannel(255 - s, d ^ 0x3C, a) << 8 |
                                      ExactChannel(s ^ 0xA5, 255 - d, a);
                // The && keeps wrong++ from running on a match, and the old value 0 lets just the
                // first mismatch record its inputs.
                if (gfx::BlendPixel(sp, dp, a) != want && wrong++ == 0) firstS = s, firstD = d, firstA = a;
            }
    EXPECT_EQ(wrong, 0) << "first at s " << firstS << " d " << firstD << " a " << firstA;
}

TEST(Blend, IgnoresTheUnusedByte)
{
    // The same colours with and without a set top byte must blend alike, so neither input's top
    // byte may reach the arithmetic.
    EXPECT_EQ(gfx::BlendPixel(0xFF102030, 0xEE405060, 128), gfx::BlendPixel(0x102030, 0x405060, 128));
    // The result's own top byte must be zero, which the line above would not notice if both calls
    // returned the same stray value.
    EXPECT_EQ(gfx::BlendPixel(0xFF102030, 0xEE405060, 128) >> 24, 0u);
}

TEST(Blend, MaskAlphaIsWeightedBrightness)
{
    struct Case {
        uint32_t mask, alpha;
    };
    // Green counts twice, red and blue once, and the division by four rounds down: pure red gives
    // 255 / 4 = 63.75, so 63, and pure green 510 / 4 = 127.5, so 127. White gives 1020 / 4 = 255,
    // so a white mask is fully opaque.
    const Case cases[] = {
        {0x000000, 0}, {0xFFFFFF, 255}, {0x404040, 64}, {0xFF0000, 63}, {0x00FF00, 127},
        {0x0000FF, 63}, {0x010203, 2},  // (1 + 4 + 3) / 4
    };
    for (const Case& c : cases) EXPECT_EQ(gfx::MaskAlpha(c.mask), c.alpha) << std::hex << c.mask;
}

// Every mode on one row: source pixels over a destination of 0x646464 (100 per channel).
TEST(BltFast, EveryModePixelExact)
{
    constexpr uint32_t kDst = 0x646464;
    // Green sits in the middle byte in both byte orders, so the key needs no conversion to be
    // compared with the source pixels below.
    constexpr Colour kKey = 0x00FF00;  // green, also green in memory
    // Red, the key colour, a light grey and black: the key must drop the second pixel alone, and
    // black must count as a colour like the others.
    const uint32_t src[4] = {0xFF0000, 0x00FF00, 0xC8C8C8, 0x000000};
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t opacity;
        uint32_t want[4];
    };
    // With opacity 128: 255 over 100 -> (255*128 + 100*127) / 255 = 177.8 -> 178;
    // 0 over 100 -> 49.8 -> 50; 200 over 100 -> 150.2 -> 150.
    const Case cases[] = {
        {"plain", 0, 255, {0xFF0000, 0x00FF00, 0xC8C8C8, 0x000000}},
        {"key", gfx::kBltKeySrc, 255, {0xFF0000, kDst, 0xC8C8C8, 0x000000}},
        {"opacity 128", gfx::kBltOpacity, 128, {0xB23232, 0x32B232, 0x969696, 0x323232}},
        {"key + opacity 128", gfx::kBltKeySrc | gfx::kBltOpacity, 128,
         {0xB23232, kDst, 0x969696, 0x323232}},
        {"opacity 255 copies", gfx::kBltOpacity, 255, {0xFF0000, 0x00FF00, 0xC8C8C8, 0x000000}},
        {"opacity 0 draws nothing", gfx::kBltOpacity, 0, {kDst, kDst, kDst, kDst}},
        {"opacity above 255 copies", gfx::kBltOpacity, 1000, {0xFF0000, 0x00FF00, 0xC8C8C8, 0x000000}},
        {"opacity 1", gfx::kBltOpacity, 1, {0x656464, 0x646564, 0x646464, 0x646464}},
    };
    // At opacity 1 the rounding decides: 255 over 100 is 100.6 and becomes 101 (0x65), while 0
    // over 100 is 99.6 and goes back to 100, so black leaves the target as it was.
    for (const Case& c : cases) {
        CSurface source, target;
        source.CreateSurface(gfx::kSurfaceBlank, 4, 1);
        // Two pixels wider than the source, which is drawn at x = 1, so columns 0 and 5 show a
        // copy that runs over either end.
        target.CreateSurface(gfx::kSurfaceBlank, 6, 1);
        Paint(source, [&](int x, int) { return src[x]; });
        Paint(target, [](int, int) { return kDst; });
        // Set in all cases, also those without the key flag, which shows that a key alone does not
        // make pixels transparent.
        source.SetColorKey(kKey);
        gfx::BltFx fx;
        fx.opacity = c.opacity;
        // The null rectangle stands for the whole source. The effect record is passed along even
        // when the flags do not ask for opacity, and must then have no influence.
        EXPECT_EQ(target.BltFast(1, 0, &source, nullptr, c.flags, &fx), gfx::kOk) << c.name;
        EXPECT_EQ(PixelAt(target, 0, 0), kDst) << c.name;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(target, i + 1, 0), c.want[i]) << c.name << " " << i;
        EXPECT_EQ(PixelAt(target, 5, 0), kDst) << c.name;
    }
}

TEST(BltFast, KeyFlagWithoutKeyCopiesEverything)
{
    CSurface source, target;
    source.CreateSurface(gfx::kSurfaceBlank, 2, 1);  // black, and black is no key yet
    target.CreateSurface(gfx::kSurfaceBlank, 2, 1);
    // White, so that black pixels which were copied can be told from pixels that were skipped.
    target.FillRect(nullptr, 0xFFFFFF, 0, nullptr);
    target.BltFast(0, 0, &source, nullptr, gfx::kBltKeySrc, nullptr);
    EXPECT_EQ(PixelAt(target, 0, 0), 0u);
    EXPECT_EQ(PixelAt(target, 1, 0), 0u);
}

TEST(BltFast, KeyComparesColourNotTheUnusedByte)
{
    // If the comparison took in the top byte, the first pixel would not equal the key and would be
    // copied, leaving a green pixel where the blank target's 0 is expected.
    uint32_t pixels[2] = {0xFF00FF00, 0x0000FF00};  // both green; the first with a stray X byte
    CSurface source, target;
    source.Attach(pixels, 2, 1, 2);
    source.SetColorKey(0x00FF00);
    target.CreateSurface(gfx::kSurfaceBlank, 2, 1);
    target.BltFast(0, 0, &source, nullptr, gfx::kBltKeySrc, nullptr);
    EXPECT_EQ(PixelAt(target, 0, 0), 0u);
    EXPECT_EQ(PixelAt(target, 1, 0), 0u);
}

TEST(BltFast, OpacityWithoutEffectRecordIsRejected)
{
    CSurface source, target;
    source.CreateSurface(gfx::kSurfaceBlank, 1, 1);
    target.CreateSurface(gfx::kSurfaceBlank, 1, 1);
    // Blending needs the opacity from the record, so the flag with a null record is an error and
    // not a plain copy. Failures are negative status values.
    EXPECT_LT(target.BltFast(0, 0, &source, nullptr, gfx::kBltOpacity, nullptr), 0);
    // A null source is an error as well, even with no flags set.
    EXPECT_LT(target.BltFast(0, 0, nullptr, nullptr, 0, nullptr), 0);
}

// An image 20 wide on a 320-wide target: at x = -5 its columns 5..19 land on 0..14; at x = 310
// its columns 0..9 land on 310..319.
TEST(BltFast, ClipsAtTheTargetEdges)
{
    CSurface image, target;
    image.CreateSurface(gfx::kSurfaceBlank, 20, 2);
    target.CreateSurface(gfx::kSurfaceBlank, 320, 2);
    // Each pixel gets its own value, row 0 from 0x100000 and row 1 a hundred higher, so a shifted
    // column or swapped row shows; none is 0, the colour of the cleared target.
    Paint(image, [](int x, int y) { return 0x100000u + static_cast<uint32_t>(y * 100 + x); });

    struct Case {
        // firstColumn is the image column that lands on drawnFrom, the first target column to
        // change; width is what remains after clipping.
        int x, firstColumn, drawnFrom, width;
    };
    for (const Case c : {Case{-5, 5, 0, 15}, Case{310, 0, 310, 10}}) {
        // Clears what the previous case drew, or its pixels would be taken for strays.
        target.FillRect(nullptr, 0, 0, nullptr);
        EXPECT_EQ(target.BltFast(c.x, 0, &image, nullptr, 0, nullptr), gfx::kOk);
        for (int tx = 0; tx < 320; ++tx) {
            const bool drawn = tx >= c.drawnFrom && tx < c.drawnFrom + c.width;
            for (int y = 0; y < 2; ++y) {
                // Cutting the left side must advance the source by the same amount: at x = -5,
                // target column 0 shows image column 5 and column 14 shows column 19.
                const uint32_t want = drawn ? PixelAt(image, c.firstColumn + tx - c.drawnFrom, y) : 0;
                ASSERT_EQ(PixelAt(target, tx, y), want) << "x " << c.x << " at " << tx;
            }
        }
    }
}

TEST(BltFast, OntoItselfOverlappingMovesThePicture)
{
    CSurface s;
    s.CreateSurface(gfx::kSurfaceBlank, 5, 1);
    Paint(s, [](int x, int) { return static_cast<uint32_t>(x + 1); });
    // Source columns 0 to 3 and target columns 1 to 4 share three pixels. A simple copy from left
    // to right would read pixels it had just written and give 1, 1, 1, 1, 1.
    const Rect first4 = {0, 0, 4, 1};
    s.BltFast(1, 0, &s, &first4, 0, nullptr);
    const uint32_t want[5] = {1, 1, 2, 3, 4};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(s, x, 0), want[x]) << x;
}

TEST(AlphaBltFast, MaskBrightnessIsTheAlpha)
{
    // The picture's top row is the colour, its bottom row the mask, as the game's sprites have it.
    const uint32_t colour[5] = {0xFF0000, 0xFF0000, 0xFF0000, 0xC8C8C8, 0x00FF00};
    // The greys are their own alpha, since (v + 2v + v) / 4 = v; black and white stand for the two
    // ends. The red mask pixel shows that brightness is weighted, not taken from one channel.
    const uint32_t mask[5] = {0x000000, 0xFFFFFF, 0x808080, 0x404040, 0xFF0000};
    CSurface sprite, target;
    sprite.CreateSurface(gfx::kSurfaceBlank, 5, 2);
    target.CreateSurface(gfx::kSurfaceBlank, 5, 1);
    Paint(sprite, [&](int x, int y) { return y == 0 ? colour[x] : mask[x]; });
    Paint(target, [](int, int) { return 0x646464u; });
    // Colour and mask come from the same surface and are told apart by these two rectangles, which
    // have the same size, so pixels pair up by their offset from each top left corner.
    const Rect picture = {0, 0, 5, 1};
    const Rect alpha = {0, 1, 5, 2};
    EXPECT_EQ(target.AlphaBltFast(0, 0, &sprite, &picture, &sprite, &alpha), gfx::kOk);
    // alpha 128: 255 over 100 -> 178, 0 over 100 -> 50; alpha 64: 200 over 100 -> 125.1 -> 125;
    // a red mask pixel (255 + 0 + 0) / 4 = 63: 0 over 100 -> 75.3 -> 75, 255 over 100 -> 138.3 -> 138.
    const uint32_t want[5] = {0x646464, 0xFF0000, 0xB23232, 0x7D7D7D, 0x4B8A4B};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(target, x, 0), want[x]) << x;
}

TEST(FillRect, OpaqueAndBlended)
{
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t opacity;
        uint32_t want;  // in memory, over 0x646464
    };
    // Colour 0x0000FF is red: 0xFF0000 in memory. 128: 255 over 100 -> 178, 0 over 100 -> 50.
    const Case cases[] = {
        {"opaque", 0, 0, 0xFF0000},
        {"opacity 128", gfx::kFillOpacity, 128, 0xB23232},
        {"opacity 0", gfx::kFillOpacity, 0, 0x646464},
        {"opacity 255", gfx::kFillOpacity, 255, 0xFF0000},
    };
    // The opaque case has opacity 0 and must still fill: without the flag the opacity in the
    // record is not used.
    for (const Case& c : cases) {
        CSurface target;
        target.CreateSurface(gfx::kSurfaceBlank, 4, 3);
        Paint(target, [](int, int) { return 0x646464u; });
        gfx::FillFx fx;
        fx.opacity = c.opacity;
        // Right and bottom are exclusive, so this covers just the pixels (1, 1) and (2, 1) and
        // leaves a border on all four sides to catch overruns.
        const Rect r = {1, 1, 3, 2};
        EXPECT_EQ(target.FillRect(&r, 0x0000FF, c.flags, &fx), gfx::kOk) << c.name;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool inside = x >= 1 && x < 3 && y == 1;
                EXPECT_EQ(PixelAt(target, x, y), inside ? c.want : 0x646464u) << c.name << " " << x << "," << y;
            }
    }
    CSurface target;
    target.CreateSurface(gfx::kSurfaceBlank, 1, 1);
    // As with BltFast, asking for opacity without a record is a failure.
    EXPECT_LT(target.FillRect(nullptr, 0, gfx::kFillOpacity, nullptr), 0);
}

TEST(DrawRect, OutlineJustInsideTheRectangle)
{
    struct Case {
        const char* name;
        Rect rect;
        bool whole;  // pass no rectangle
        const char* want[5];  // '#' where the outline is
    };
    // The outline lies on left, top, right - 1 and bottom - 1: {1, 0, 6, 4} draws columns 1 and 5
    // and rows 0 and 3. One pixel, one row or one column collapses to a filled line or dot, and a
    // rectangle of zero width draws nothing yet still succeeds.
    const Case cases[] = {
        {"5 x 4", {1, 0, 6, 4}, false, {".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
        {"1 x 1", {3, 2, 4, 3}, false, {".......", ".......", "...#...", ".......", "......."}},
        {"row", {0, 4, 7, 5}, false, {".......", ".......", ".......", ".......", "#######"}},
        {"column", {6, 1, 7, 4}, false, {".......", "......#", "......#", "......#", "......."}},
        {"2 x 2", {0, 0, 2, 2}, false, {"##.....", "##.....", ".......", ".......", "......."}},
        {"empty", {2, 2, 2, 4}, false, {".......", ".......", ".......", ".......", "......."}},
        {"whole surface", {}, true, {"#######", "#.....#", "#.....#", "#.....#", "#######"}},
    };
    for (const Case& c : cases) {
        CSurface target;
        target.CreateSurface(gfx::kSurfaceBlank, 7, 5);
        const Rect* rect = c.whole ? nullptr : &c.rect;
        EXPECT_EQ(target.DrawRect(rect, 0xFFFFFF), gfx::kOk) << c.name;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(PixelAt(target, x, y), c.want[y][x] == '#' ? 0xFFFFFFu : 0u)
                    << c.name << " " << x << "," << y;
    }
}

// Bad rectangles
//
// Every drawing call with rectangles and positions partly or wholly outside either surface,
// negative and zero sizes, extreme values and empty surfaces. Each case runs on surfaces framed by
// known pixels and is compared, pixel by pixel, with a model that decides for every target pixel
// alone what it should become. The target's frame must stay untouched, and the sources' frames
// hold colours that would show in the target if they were ever read.
namespace {

enum class Op { Blt, BltKeyBlend, Alpha, Fill, Outline, Text };

// The three flags come last and have defaults, so most cases leave them out; a rejected case has
// to spell out the two before it. Fill and outline cases ignore x and y, and text cases ignore
// both rectangles.
struct BadCase {
    const char* name;
    Op op;
    int x, y;
    Rect rect;  // source rectangle, or the rectangle to fill or outline
    Rect mask;  // AlphaBltFast only
    bool emptySource = false;
    bool emptyTarget = false;
    bool rejected = false;  // answers a failure (and draws nothing)
};

constexpr uint32_t kCanary = 0xABCDEF;
// Neither frame colour equals a value the model can expect from the source, so a pixel read from
// outside shows up as a wrong colour, not as a silent match.
constexpr uint32_t kPoison = 0x00F0F0;      // frame of the colour source
constexpr uint32_t kGreyPoison = 0x808080;  // frame of the mask: alpha 128 if it were read
constexpr uint32_t kBackground = 0x111111;
constexpr Colour kInk = 0x3377EE;
constexpr int kSrcW = 4, kSrcH = 3, kDstW = 6, kDstH = 5;

// Row goes into green and column into blue, so each source pixel is unique: (1, 1) is 0x300122.
// None equals the background, so a missing copy shows as well as a misplaced one.
uint32_t SourcePixel(int x, int y) { return 0x300000u | static_cast<uint32_t>(y << 8 | (x + 1) * 0x11); }

// Takes 64-bit coordinates because the model's sums can leave the int range. A rectangle with
// right <= left or bottom <= top contains no point, so empty ones need no special case.
bool Contains(const Rect& r, int64_t x, int64_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// What target pixel (tx, ty), now `old`, should become.
uint32_t Model(const BadCase& c, int tx, int ty, uint32_t old)
{
    const Rect source = {0, 0, kSrcW, kSrcH};
    // The offset from the drawing position is widened before the subtraction; with x at INT_MIN,
    // tx - x would overflow an int.
    const int64_t dx = int64_t{tx} - c.x, dy = int64_t{ty} - c.y;
    // The offset is applied to the rectangle as given, before any clipping. For {-2, -1, 2, 2}
    // drawn at (1, 1), target pixel (3, 2) has offset (2, 1) and shows source pixel (0, 0): the
    // part outside the source leaves a gap and does not pull the picture to the corner.
    const int64_t sx = c.rect.left + dx, sy = c.rect.top + dy;
    const bool fromSource = !c.emptySource && Contains(c.rect, sx, sy) && Contains(source, sx, sy);
    switch (c.op) {
    case Op::Blt:
        return fromSource ? SourcePixel(int(sx), int(sy)) : old;
    case Op::BltKeyBlend: {
        if (!fromSource) return old;
        const uint32_t s = SourcePixel(int(sx), int(sy));
        // Pixel (1, 1) is the colour key and leaves the target alone; the 128 has to agree with
        // the opacity set in Perform.
        return s == SourcePixel(1, 1) ? old : gfx::BlendPixel(s, old, 128);
    }
    case Op::Alpha: {
        // The mask is walked with the same offset as the colour, so a pixel is drawn where both
        // rectangles and both surfaces cover it. With mask {0, 0, 2, 2} just four pixels change.
        // The mask is white inside its frame, so such a pixel is a plain copy.
        const int64_t mx = c.mask.left + dx, my = c.mask.top + dy;
        const bool masked = Contains(c.mask, mx, my) && Contains(source, mx, my);
        return fromSource && masked ? SourcePixel(int(sx), int(sy)) : old;
    }
    case Op::Fill:
        return Contains(c.rect, tx, ty) ? gfx::ToPixel(kInk) : old;
    case Op::Outline: {
        // Edges stay where the unclipped rectangle has them and do not move to the target's
        // border: {-1, -1, 7, 6} runs one pixel outside the 6 x 5 target on all sides and draws
        // nothing.
        const bool edge = tx == c.rect.left || tx == int64_t{c.rect.right} - 1 || ty == c.rect.top ||
                          ty == int64_t{c.rect.bottom} - 1;
        return Contains(c.rect, tx, ty) && edge ? gfx::ToPixel(kInk) : old;
    }
    case Op::Text: {
        const bool inCell = dx >= 0 && dx < gfx::kBuiltinGlyphWidth && dy >= 0 && dy < gfx::kBuiltinFontHeight;
        // The test of inCell comes first so that dy is a valid row of the glyph before it is used
        // as an index. The leftmost column is the highest bit of the glyph's width, hence the
        // shift by width - 1 - dx.
        const bool ink = inCell && (gfx::BuiltinGlyph(u'A')[dy] >> (gfx::kBuiltinGlyphWidth - 1 - dx) & 1);
        return ink ? gfx::ToPixel(kInk) : old;
    }
    }
    return old;
}

// Makes the real call that Model predicts and hands back its status; an operation added to one
// needs its counterpart in the other.
int32_t Perform(const BadCase& c, CSurface& target, const CSurface& source, const CSurface& mask)
{
    gfx::BltFx bltFx;
    bltFx.opacity = 128;
    switch (c.op) {
    case Op::Blt: return target.BltFast(c.x, c.y, &source, &c.rect, 0, nullptr);
    case Op::BltKeyBlend:
        return target.BltFast(c.x, c.y, &source, &c.rect, gfx::kBltKeySrc | gfx::kBltOpacity, &bltFx);
    case Op::Alpha: return target.AlphaBltFast(c.x, c.y, &source, &c.rect, &mask, &c.mask);
    case Op::Fill: return target.FillRect(&c.rect, kInk, 0, nullptr);
    case Op::Outline: return target.DrawRect(&c.rect, kInk);
    case Op::Text: return target.DrawText(c.x, c.y, u"A", kInk, gfx::kTextDraw, nullptr);
    }
    return gfx::kFail;
}

constexpr Rect kWhole = {0, 0, kSrcW, kSrcH};
// Its width and height do not fit in an int, so clipping that computes right - left in 32 bits
// would overflow.
constexpr Rect kHuge = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};

// A negative size is a failure, whereas zero size, a position outside and an empty surface succeed
// and draw nothing. The huge rectangle drawn at (0, 0) reaches nothing, since target pixel 0 maps
// to source column INT_MIN; drawn at (INT_MIN, INT_MIN) the two cancel and source pixel (0, 0)
// lands on target pixel (0, 0).
const BadCase kBadCases[] = {
    {"inside", Op::Blt, 1, 1, kWhole, {}},
    {"partly left of and above the target", Op::Blt, -2, -1, kWhole, {}},
    {"partly right of and below the target", Op::Blt, 4, 3, kWhole, {}},
    {"wholly right of the target", Op::Blt, 6, 0, kWhole, {}},
    {"wholly above the target", Op::Blt, 0, -3, kWhole, {}},
    {"extreme position", Op::Blt, INT_MIN, INT_MAX, kWhole, {}},
    {"source rect partly left of and above the source", Op::Blt, 1, 1, {-2, -1, 2, 2}, {}},
    {"source rect past the source's right and bottom", Op::Blt, 0, 0, {2, 1, 9, 9}, {}},
    {"source rect wholly outside the source", Op::Blt, 0, 0, {4, 0, 8, 3}, {}},
    {"huge source rect", Op::Blt, 0, 0, kHuge, {}},
    {"huge source rect lined up with the target", Op::Blt, INT_MIN, INT_MIN, kHuge, {}},
    {"negative width", Op::Blt, 0, 0, {3, 0, 1, 3}, {}, false, false, true},
    {"negative height", Op::Blt, 0, 0, {0, 3, 4, 0}, {}, false, false, true},
    {"zero width", Op::Blt, 1, 1, {1, 1, 1, 3}, {}},
    {"empty source", Op::Blt, 0, 0, kWhole, {}, true},
    {"empty target", Op::Blt, 0, 0, kWhole, {}, false, true},
    {"keyed and blended, partly off the target", Op::BltKeyBlend, -1, 2, kWhole, {}},
    {"keyed and blended, source rect partly outside", Op::BltKeyBlend, 0, 0, {-1, -1, 3, 2}, {}},
    {"keyed and blended, negative size", Op::BltKeyBlend, 0, 0, {2, 2, 1, 1}, {}, false, false, true},
    {"mask rect partly outside the mask", Op::Alpha, 1, 1, kWhole, {1, 1, 5, 4}},
    {"masked, partly off the target", Op::Alpha, -1, -1, kWhole, kWhole},
    {"masked, mask rect smaller than the source rect", Op::Alpha, 0, 0, kWhole, {0, 0, 2, 2}},
    {"masked, huge rects", Op::Alpha, 0, 0, kHuge, kHuge},
    {"masked, negative mask size", Op::Alpha, 0, 0, kWhole, {0, 0, -2, 3}, false, false, true},
    {"masked, empty source", Op::Alpha, 0, 0, kWhole, kWhole, true},
    {"masked, empty target", Op::Alpha, 0, 0, kWhole, kWhole, false, true},
    {"fill partly outside", Op::Fill, 0, 0, {-2, -2, 3, 2}, {}},
    {"fill past right and bottom", Op::Fill, 0, 0, {4, 3, 60, 50}, {}},
    {"fill wholly outside", Op::Fill, 0, 0, {6, 0, 9, 5}, {}},
    {"fill huge", Op::Fill, 0, 0, kHuge, {}},
    {"fill negative size", Op::Fill, 0, 0, {3, 3, 1, 1}, {}, false, false, true},
    {"fill empty target", Op::Fill, 0, 0, kWhole, {}, false, true},
    {"outline partly outside", Op::Outline, 0, 0, {-1, -1, 4, 3}, {}},
    {"outline around the target", Op::Outline, 0, 0, {-1, -1, 7, 6}, {}},
    {"outline huge", Op::Outline, 0, 0, kHuge, {}},
    {"outline negative size", Op::Outline, 0, 0, {4, 1, 2, 3}, {}, false, false, true},
    {"outline empty target", Op::Outline, 0, 0, kWhole, {}, false, true},
    {"text partly left of and above the target", Op::Text, -3, -2, {}, {}},
    {"text partly right of and below the target", Op::Text, 3, 1, {}, {}},
    {"text at an extreme position", Op::Text, INT_MAX, INT_MIN, {}, {}},
    {"text on an empty target", Op::Text, 0, 0, {}, {}, false, true},
};

}  // namespace

TEST(BadRectangles, NothingOutsideIsReadOrWritten)
{
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.name);
        // With an empty target the pixel loops below do not run, so the status and the intact
        // frame are what such a case checks.
        gfxtest::Framed target(c.emptyTarget ? 0 : kDstW, c.emptyTarget ? 0 : kDstH, kCanary, kBackground);
        gfxtest::Framed source(kSrcW, kSrcH, kPoison, 0);
        gfxtest::Framed mask(kSrcW, kSrcH, kGreyPoison, 0xFFFFFF);
        Paint(source.surface, SourcePixel);
        // The key is set for all operations, but a plain Blt passes no key flag, so pixel (1, 1)
        // must still be copied there.
        source.surface.SetColorKey(gfx::FromPixel(SourcePixel(1, 1)));
        CSurface empty;
        const CSurface& from = c.emptySource ? empty : source.surface;

        const int32_t status = Perform(c, target.surface, from, mask.surface);
        if (c.rejected) EXPECT_LT(status, 0);
        else EXPECT_EQ(status, gfx::kOk);

        EXPECT_TRUE(target.FrameIntact());
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x) {
                // A rejected call must not have drawn a part before it failed: the whole target
                // has to be background.
                const uint32_t want = c.rejected ? kBackground : Model(c, x, y, kBackground);
                ASSERT_EQ(target.At(x, y), want) << "at " << x << "," << y;
            }
    }
}

// The vector loops take eight or four pixels at a time and the rest one by one; every width and
// both widths of vector must give exactly the per-pixel blend, the unused byte dropped.
TEST(Blitters, EveryRowWidthAndVectorWidthMatchesThePixelBlend)
{
    // A fixed start gives the same pixels on each run, so a failure can be repeated. The
    // multiplication wraps modulo 2^32, which is well defined for unsigned values.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    enum Mode { kOpacity, kKeyOpacity, kKey, kMask, kFill };
    for (bool wide : {true, false}) {
        const bool was = gfx::AllowWideVectors(wide);
        // Widths up to 21 give every remainder of eight and of four, including rows too short for
        // one step and rows of two steps of eight with five pixels left over.
        for (int width = 1; width <= 21; ++width)
            for (Mode mode : {kOpacity, kKeyOpacity, kKey, kMask, kFill}) {
                SCOPED_TRACE(testing::Message() << "wide " << wide << " width " << width << " mode " << mode);
                CSurface source, target;
                source.CreateSurface(gfx::kSurfaceBlank, width, 2);  // colour row, mask row
                target.CreateSurface(gfx::kSurfaceBlank, width, 1);
                Paint(source, [&](int, int) { return next(); });
                // The target's top byte is cleared, unlike the source's. Pixels that are skipped
                // keep their top byte while blended ones lose it, so with a clean target both
                // agree with the model.
                Paint(target, [&](int, int) { return next() & gfx::kRgbMask; });
                // Taken from the row itself, so at least one pixel matches the key at each width,
                // even at width 1.
                const uint32_t key = PixelAt(source, width / 2, 0) & gfx::kRgbMask;
                source.SetColorKey(gfx::FromPixel(key));
                // Gives 1 to 254, leaving out 0 and 255, where BltFast draws nothing or copies and
                // the blend would not be put to the test.
                const uint32_t a = next() % 254 + 1;
                // Worked out before the drawing call, because the blend needs the target's old
                // pixels.
                std::vector<uint32_t> want(width);
                for (int x = 0; x < width; ++x) {
                    const uint32_t s = PixelAt(source, x, 0) & gfx::kRgbMask, d = PixelAt(target, x, 0);
                    const uint32_t fill = 0x123456;
                    switch (mode) {
                    case kOpacity: want[x] = gfx::BlendPixel(s, d, a); break;
                    case kKeyOpacity: want[x] = s == key ? d : gfx::BlendPixel(s, d, a); break;
                    case kKey: want[x] = s == key ? d : s; break;
                    // Blending at alpha 0 gives the old pixel and at 255 the source colour, so the
                    // plain formula also holds where mask pixels are skipped or copied whole.
                    case kMask: want[x] = gfx::BlendPixel(s, d, gfx::MaskAlpha(PixelAt(source, x, 1))); break;
                    case kFill: want[x] = gfx::BlendPixel(fill, d, a); break;
                    }
                }
                const Rect colour = {0, 0, width, 1}, mask = {0, 1, width, 2};
                gfx::BltFx bltFx;
                bltFx.opacity = a;
                gfx::FillFx fillFx;
                fillFx.opacity = a;
                switch (mode) {
                case kOpacity: target.BltFast(0, 0, &source, &colour, gfx::kBltOpacity, &bltFx); break;
                case kKeyOpacity:
                    target.BltFast(0, 0, &source, &colour, gfx::kBltOpacity | gfx::kBltKeySrc, &bltFx);
                    break;
                case kKey: target.BltFast(0, 0, &source, &colour, gfx::kBltKeySrc, nullptr); break;
                case kMask: target.AlphaBltFast(0, 0, &source, &colour, &source, &mask); break;
                // FromPixel turns the expected pixel value into a Colour; passing 0x123456
                // directly would exchange red and blue.
                case kFill: target.FillRect(nullptr, gfx::FromPixel(0x123456), gfx::kFillOpacity, &fillFx); break;
                }
                for (int x = 0; x < width; ++x) ASSERT_EQ(PixelAt(target, x, 0), want[x]) << x;
            }
        gfx::AllowWideVectors(was);
    }
}
