// The kernels of every instruction-set level, each forced in turn, against the per-pixel
// model: every row tail (1 to 15 pixels past the widest step), uniform mask groups at the edges
// of a row, and the plain copy in one piece or row by row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Blit.h"
#include "platform/gfx/BlitKernels.h"
#include "platform/gfx/GfxTestUtil.h"
#include "platform/gfx/Surface.h"

using gfxtest::Framed;
using gfxtest::Paint;
using gfxtest::PixelAt;

namespace {

constexpr uint32_t kCanary = 0xABCDEF;

// Runs a test on one level and puts the processor's best back afterwards.
class KernelLevelTest : public ::testing::TestWithParam<gfx::SimdLevel> {
protected:
    void SetUp() override
    {
        if (!gfx::ForceSimdLevel(GetParam()))
            GTEST_SKIP() << "this processor or build has no " << gfx::SimdLevelName(GetParam());
        ASSERT_EQ(gfx::Kernels().level, GetParam());
    }
    void TearDown() override { gfx::ForceSimdLevel(gfx::BestSimdLevel()); }
};

std::string LevelName(const ::testing::TestParamInfo<gfx::SimdLevel>& info)
{
    switch (info.param) {
    case gfx::SimdLevel::kScalar: return "Scalar";
    case gfx::SimdLevel::kSse2: return "Sse2";
    case gfx::SimdLevel::kAvx2: return "Avx2";
    case gfx::SimdLevel::kAvx512: return "Avx512";
    }
    return "Unknown";
}

uint32_t Next(uint32_t& seed) { return seed = seed * 1664525u + 1013904223u; }

// What the mask blit makes of one row: groups of eight from the row's start, the last one maybe
// shorter; a group with every alpha 0 is left as it was, every alpha 255 copied, any other
// blended pixel by pixel.
std::vector<uint32_t> MaskModel(const std::vector<uint32_t>& s, const std::vector<uint32_t>& d,
                                const std::vector<uint32_t>& alpha)
{
    std::vector<uint32_t> out = d;
    for (size_t group = 0; group < s.size(); group += 8) {
        const size_t end = std::min(s.size(), group + 8);
        bool clear = true, opaque = true;
        for (size_t i = group; i < end; ++i) clear = clear && alpha[i] == 0, opaque = opaque && alpha[i] == 255;
        if (clear) continue;
        for (size_t i = group; i < end; ++i)
            out[i] = opaque ? s[i] & gfx::kRgbMask : gfx::BlendPixel(s[i], d[i], alpha[i]);
    }
    return out;
}

enum class Op { Key, Opacity, KeyOpacity, Mask, Fill, FillOpacity, Plain };
const Op kOps[] = {Op::Key, Op::Opacity, Op::KeyOpacity, Op::Mask, Op::Fill, Op::FillOpacity, Op::Plain};

}  // namespace

// Widths 1 to 40 cover every tail of every step width (16, 8, 4, 2, 1) after zero, one and two
// whole steps; three rows at an odd place in a framed target show that no step reads or writes
// past its row.
TEST_P(KernelLevelTest, EveryWidthMatchesThePixelModel)
{
    uint32_t seed = 99;
    constexpr int kRows = 3, kAt = 1;
    constexpr uint32_t kFill = 0x123456;
    for (int width = 1; width <= 40; ++width)
        for (Op op : kOps) {
            SCOPED_TRACE(testing::Message() << "width " << width << " op " << static_cast<int>(op));
            CSurface source;
            source.CreateSurface(gfx::kSurfaceBlank, width, 2 * kRows);  // colour rows, mask rows
            // A third of the mask pixels black or white, so groups of every kind turn up.
            Paint(source, [&](int, int y) {
                const uint32_t r = Next(seed);
                if (y < kRows || r % 3 != 0) return r;
                return (r >> 8) % 2 ? 0xFFFFFFu : 0u;
            });
            const uint32_t key = PixelAt(source, width / 2, 1) & gfx::kRgbMask;
            source.SetColorKey(gfx::FromPixel(key));
            Framed target(width + 2 * kAt, kRows + 1, kCanary, 0);
            for (int y = 0; y < kRows + 1; ++y)
                for (int x = 0; x < width + 2 * kAt; ++x) target.At(x, y) = Next(seed);
            const uint32_t a = Next(seed) % 254 + 1;

            std::vector<std::vector<uint32_t>> want(kRows);
            for (int y = 0; y < kRows; ++y) {
                std::vector<uint32_t> s(width), d(width), alpha(width);
                for (int x = 0; x < width; ++x) {
                    s[x] = PixelAt(source, x, y);
                    d[x] = target.At(x + kAt, y);
                    alpha[x] = gfx::MaskAlpha(PixelAt(source, x, y + kRows));
                }
                if (op == Op::Mask) {
                    want[y] = MaskModel(s, d, alpha);
                    continue;
                }
                for (int x = 0; x < width; ++x) {
                    const uint32_t sp = s[x] & gfx::kRgbMask;
                    uint32_t& w = (want[y].push_back(0), want[y].back());
                    switch (op) {
                    case Op::Key: w = sp == key ? d[x] : sp; break;
                    case Op::Opacity: w = gfx::BlendPixel(sp, d[x], a); break;
                    case Op::KeyOpacity: w = sp == key ? d[x] : gfx::BlendPixel(sp, d[x], a); break;
                    case Op::Fill: w = kFill; break;
                    case Op::FillOpacity: w = gfx::BlendPixel(kFill, d[x], a); break;
                    case Op::Plain: w = s[x]; break;
                    case Op::Mask: break;
                    }
                }
            }
            const std::vector<uint32_t> below(&target.At(0, kRows), &target.At(0, kRows) + width + 2 * kAt);

            const Rect colour = {0, 0, width, kRows}, mask = {0, kRows, width, 2 * kRows};
            const Rect fill = {kAt, 0, kAt + width, kRows};
            gfx::BltFx bltFx;
            bltFx.opacity = a;
            gfx::FillFx fillFx;
            fillFx.opacity = a;
            CSurface& t = target.surface;
            switch (op) {
            case Op::Key: t.BltFast(kAt, 0, &source, &colour, gfx::kBltKeySrc, nullptr); break;
            case Op::Opacity: t.BltFast(kAt, 0, &source, &colour, gfx::kBltOpacity, &bltFx); break;
            case Op::KeyOpacity:
                t.BltFast(kAt, 0, &source, &colour, gfx::kBltKeySrc | gfx::kBltOpacity, &bltFx);
                break;
            case Op::Mask: t.AlphaBltFast(kAt, 0, &source, &colour, &source, &mask); break;
            case Op::Fill: t.FillRect(&fill, gfx::FromPixel(kFill), 0, nullptr); break;
            case Op::FillOpacity: t.FillRect(&fill, gfx::FromPixel(kFill), gfx::kFillOpacity, &fillFx); break;
            case Op::Plain: t.BltFast(kAt, 0, &source, &colour, 0, nullptr); break;
            }

            ASSERT_TRUE(target.FrameIntact());
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < width; ++x) ASSERT_EQ(target.At(x + kAt, y), want[y][x]) << x << "," << y;
            for (int x = 0; x < width + 2 * kAt; ++x) ASSERT_EQ(target.At(x, kRows), below[x]) << "row below, " << x;
        }
}

// Rows of 21 pixels: two whole groups and a tail of five, each group clear, opaque or mixed, the
// uniform ones at the start, the end and the middle of the row. The target's unused byte is set,
// so a clear group that was blended instead of left alone shows.
TEST_P(KernelLevelTest, UniformMaskGroupsAtTheEdgesOfARow)
{
    struct Case {
        const char* name;
        int first, second, tail;  // 0 clear, 255 opaque, -1 mixed
    };
    const Case cases[] = {
        {"clear, opaque, clear tail", 0, 255, 0},      {"opaque, mixed, opaque tail", 255, -1, 255},
        {"mixed, clear, mixed tail", -1, 0, -1},       {"clear, clear, opaque tail", 0, 0, 255},
        {"opaque, opaque, clear tail", 255, 255, 0},   {"mixed throughout", -1, -1, -1},
    };
    constexpr int kWidth = 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t seed = 7;
        std::vector<uint32_t> s(kWidth), d(kWidth), alpha(kWidth);
        CSurface sprite, target;
        sprite.CreateSurface(gfx::kSurfaceBlank, kWidth, 2);
        target.CreateSurface(gfx::kSurfaceBlank, kWidth, 1);
        for (int x = 0; x < kWidth; ++x) {
            const int kind = x < 8 ? c.first : x < 16 ? c.second : c.tail;
            // A mixed group holds a 0 and a 255 at its edges, so only the whole group decides.
            const int inGroup = x % 8;
            const bool groupEdge = inGroup == 0 || inGroup == 7 || x == kWidth - 1;
            const uint32_t grey = kind >= 0 ? static_cast<uint32_t>(kind) : groupEdge ? (inGroup == 0 ? 0u : 255u)
                                                                                       : Next(seed) % 256;
            alpha[x] = grey;
            s[x] = Next(seed);
            d[x] = 0xEE000000u | (Next(seed) & gfx::kRgbMask);
            sprite.Pixels()[x] = s[x];
            sprite.Pixels()[kWidth + x] = grey << 16 | grey << 8 | grey;
            target.Pixels()[x] = d[x];
        }
        const Rect colour = {0, 0, kWidth, 1}, mask = {0, 1, kWidth, 2};
        target.AlphaBltFast(0, 0, &sprite, &colour, &sprite, &mask);
        const std::vector<uint32_t> want = MaskModel(s, d, alpha);
        for (int x = 0; x < kWidth; ++x) EXPECT_EQ(PixelAt(target, x, 0), want[x]) << x;
    }
}

// Every channel value of source and destination at every opacity between the shortcuts, through
// the constant-opacity kernel and through the mask kernel with a uniform mask of that alpha. The
// channels of a pixel differ, so a carry from one into the next shows; the unused bytes are set
// on both sides and must come out 0. 256 x 256 surfaces without padding: whole rows in one run.
TEST_P(KernelLevelTest, EveryChannelValueAndAlphaMatchesThePixelBlend)
{
    constexpr int kSide = 256;
    auto colour = [](uint32_t s) { return 0xEE000000u | s << 16 | (255 - s) << 8 | (s ^ 0xA5); };
    auto backdrop = [](uint32_t d) { return 0xDD000000u | d << 16 | (d ^ 0x3C) << 8 | (255 - d); };
    CSurface source, mask, target;
    source.CreateSurface(gfx::kSurfaceBlank, kSide, kSide);
    mask.CreateSurface(gfx::kSurfaceBlank, kSide, kSide);
    target.CreateSurface(gfx::kSurfaceBlank, kSide, kSide);
    Paint(source, [&](int x, int) { return colour(static_cast<uint32_t>(x)); });
    for (bool masked : {false, true})
        for (uint32_t a = 1; a <= 254; ++a) {
            Paint(target, [&](int, int y) { return backdrop(static_cast<uint32_t>(y)); });
            if (masked) {
                Paint(mask, [&](int, int) { return a << 16 | a << 8 | a; });
                target.AlphaBltFast(0, 0, &source, nullptr, &mask, nullptr);
            } else {
                gfx::BltFx fx;
                fx.opacity = a;
                target.BltFast(0, 0, &source, nullptr, gfx::kBltOpacity, &fx);
            }
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const uint32_t want = gfx::BlendPixel(colour(x), backdrop(y), a);
                    ASSERT_EQ(PixelAt(target, x, y), want)
                        << (masked ? "mask" : "opacity") << " a " << a << " s " << x << " d " << y;
                }
        }
}

// Blocks up to sixteen pixels wide, where the widest level draws a row in one step: each group
// of eight (and the shorter one after it) is still judged on its own bytes, row by row. Two rows
// of different kinds sit at an odd place in a framed target whose unused bytes are set, so a
// clear group that was written, or a step that reached past its row, shows.
TEST_P(KernelLevelTest, NarrowBlocksJudgeEachGroupOnItsOwn)
{
    enum Kind { kClear, kOpaque, kMixed };
    struct Case {
        int width;
        Kind first[2], second[2];  // per row: the group from the left edge, the one after it
    };
    const Case cases[] = {
        {3, {kClear, kMixed}, {kClear, kClear}},      {3, {kOpaque, kClear}, {kClear, kClear}},
        {8, {kOpaque, kMixed}, {kClear, kClear}},     {8, {kClear, kOpaque}, {kClear, kClear}},
        {9, {kClear, kOpaque}, {kMixed, kOpaque}},    {9, {kMixed, kOpaque}, {kClear, kMixed}},
        {10, {kOpaque, kMixed}, {kClear, kOpaque}},   {13, {kClear, kMixed}, {kOpaque, kClear}},
        {13, {kOpaque, kOpaque}, {kMixed, kOpaque}},  {16, {kClear, kOpaque}, {kOpaque, kClear}},
        {16, {kMixed, kClear}, {kClear, kMixed}},     {16, {kOpaque, kOpaque}, {kOpaque, kOpaque}},
    };
    constexpr int kRows = 2, kAt = 1;
    uint32_t seed = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " kinds " << c.first[0] << c.second[0] << " / "
                                        << c.first[1] << c.second[1]);
        CSurface sprite;
        sprite.CreateSurface(gfx::kSurfaceBlank, c.width, 2 * kRows);
        std::vector<std::vector<uint32_t>> s(kRows), alpha(kRows);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < c.width; ++x) {
                const Kind kind = x < 8 ? c.first[y] : c.second[y];
                // A mixed group has a 0 and a 255 at its edges, so only the whole group decides.
                const bool edge = x % 8 == 0 || x % 8 == 7 || x == c.width - 1;
                const uint32_t grey = kind == kClear    ? 0u
                                      : kind == kOpaque ? 255u
                                      : edge            ? (x % 8 == 0 ? 0u : 255u)
                                                        : Next(seed) % 256;
                s[y].push_back(Next(seed));
                alpha[y].push_back(grey);
                sprite.Pixels()[y * c.width + x] = s[y].back();
                sprite.Pixels()[(y + kRows) * c.width + x] = grey << 16 | grey << 8 | grey;
            }
        Framed target(c.width + 2 * kAt, kRows, kCanary, 0);
        std::vector<std::vector<uint32_t>> d(kRows);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < c.width + 2 * kAt; ++x) {
                target.At(x, y) = 0xEE000000u | (Next(seed) & gfx::kRgbMask);
                if (x >= kAt && x < kAt + c.width) d[y].push_back(target.At(x, y));
            }
        const Rect colour = {0, 0, c.width, kRows}, mask = {0, kRows, c.width, 2 * kRows};
        target.surface.AlphaBltFast(kAt, 0, &sprite, &colour, &sprite, &mask);
        ASSERT_TRUE(target.FrameIntact());
        for (int y = 0; y < kRows; ++y) {
            const std::vector<uint32_t> want = MaskModel(s[y], d[y], alpha[y]);
            for (int x = 0; x < c.width; ++x) EXPECT_EQ(target.At(x + kAt, y), want[x]) << x << "," << y;
        }
    }
}

// Whole rows of a source and a target without padding go as one run of pixels, whose tail may
// span the last rows; every row op must give the pixel model and stop at the buffer's end.
TEST_P(KernelLevelTest, WholeRowsWithoutPaddingAreOneRun)
{
    uint32_t seed = 5;
    constexpr uint32_t kFill = 0x123456;
    const Op rowOps[] = {Op::Key, Op::Opacity, Op::KeyOpacity, Op::Fill, Op::FillOpacity, Op::Plain};
    for (int width = 1; width <= 20; ++width)
        for (int height : {2, 3})
            for (Op op : rowOps) {
                SCOPED_TRACE(testing::Message() << width << " x " << height << " op " << static_cast<int>(op));
                const int n = width * height;
                CSurface source;
                source.CreateSurface(gfx::kSurfaceBlank, width, height);
                Paint(source, [&](int, int) { return Next(seed); });
                const uint32_t key = source.Pixels()[n / 2] & gfx::kRgbMask;
                source.SetColorKey(gfx::FromPixel(key));
                // The target's buffer runs on past its last row; that part must stay as it is.
                std::vector<uint32_t> buffer(n + 16);
                for (uint32_t& p : buffer) p = Next(seed) & gfx::kRgbMask;
                const std::vector<uint32_t> before = buffer;
                CSurface target;
                target.Attach(buffer.data(), width, height, width);
                const uint32_t a = Next(seed) % 254 + 1;
                gfx::BltFx bltFx;
                bltFx.opacity = a;
                gfx::FillFx fillFx;
                fillFx.opacity = a;
                switch (op) {
                case Op::Key: target.BltFast(0, 0, &source, nullptr, gfx::kBltKeySrc, nullptr); break;
                case Op::Opacity: target.BltFast(0, 0, &source, nullptr, gfx::kBltOpacity, &bltFx); break;
                case Op::KeyOpacity:
                    target.BltFast(0, 0, &source, nullptr, gfx::kBltKeySrc | gfx::kBltOpacity, &bltFx);
                    break;
                case Op::Fill: target.FillRect(nullptr, gfx::FromPixel(kFill), 0, nullptr); break;
                case Op::FillOpacity: target.FillRect(nullptr, gfx::FromPixel(kFill), gfx::kFillOpacity, &fillFx); break;
                case Op::Plain: target.BltFast(0, 0, &source, nullptr, 0, nullptr); break;
                case Op::Mask: break;
                }
                for (int i = 0; i < n; ++i) {
                    const uint32_t sp = source.Pixels()[i] & gfx::kRgbMask, d = before[i];
                    uint32_t want = 0;
                    switch (op) {
                    case Op::Key: want = sp == key ? d : sp; break;
                    case Op::Opacity: want = gfx::BlendPixel(sp, d, a); break;
                    case Op::KeyOpacity: want = sp == key ? d : gfx::BlendPixel(sp, d, a); break;
                    case Op::Fill: want = kFill; break;
                    case Op::FillOpacity: want = gfx::BlendPixel(kFill, d, a); break;
                    case Op::Plain: want = source.Pixels()[i]; break;
                    case Op::Mask: break;
                    }
                    ASSERT_EQ(buffer[i], want) << "pixel " << i;
                }
                for (size_t i = n; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], before[i]) << "past the end, " << i;
            }
}

INSTANTIATE_TEST_SUITE_P(Levels, KernelLevelTest,
                         ::testing::Values(gfx::SimdLevel::kScalar, gfx::SimdLevel::kSse2, gfx::SimdLevel::kAvx2,
                                           gfx::SimdLevel::kAvx512),
                         LevelName);

// The mask's alpha is made once and kept; changing the mask's pixels (through the writable
// pointer, or by drawing into it) must be seen at the next draw, and a buffer someone else owns
// is read afresh every time.
TEST(MaskPlane, FollowsChangesToTheMask)
{
    CSurface sprite, target;
    sprite.CreateSurface(gfx::kSurfaceBlank, 4, 2);
    target.CreateSurface(gfx::kSurfaceBlank, 4, 1);
    Paint(sprite, [](int, int y) { return y == 0 ? 0xFF0000u : 0u; });  // red, fully transparent
    const Rect colour = {0, 0, 4, 1}, mask = {0, 1, 4, 2};
    auto draw = [&] {
        Paint(target, [](int, int) { return 0x000064u; });
        target.AlphaBltFast(0, 0, &sprite, &colour, &sprite, &mask);
        return PixelAt(target, 0, 0);
    };
    EXPECT_EQ(draw(), 0x000064u);
    sprite.Pixels()[4] = 0xFFFFFF;
    EXPECT_EQ(draw(), 0xFF0000u) << "written through Pixels()";
    const Rect bottom = {0, 1, 4, 2};
    sprite.FillRect(&bottom, 0x000000, 0, nullptr);
    EXPECT_EQ(draw(), 0x000064u) << "filled";

    std::vector<uint32_t> outside = {0xFF0000, 0xFF0000, 0, 0};
    CSurface attached;
    attached.Attach(outside.data(), 2, 2, 2);
    const Rect left = {0, 0, 2, 1}, leftMask = {0, 1, 2, 2};
    Paint(target, [](int, int) { return 0x000064u; });
    target.AlphaBltFast(0, 0, &attached, &left, &attached, &leftMask);
    EXPECT_EQ(PixelAt(target, 0, 0), 0x000064u);
    outside[2] = 0xFFFFFF;  // behind the surface's back
    target.AlphaBltFast(0, 0, &attached, &left, &attached, &leftMask);
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFF0000u) << "attached buffer changed by its owner";
}

// A plain copy of whole rows goes in one piece, of part of a row row by row; onto the same
// surface, shifted down and right, every row must come from the picture as it was.
TEST(PlainCopy, WholeRowsPartRowsAndOntoItself)
{
    struct Case {
        const char* name;
        Rect from;
        int x, y;
    };
    const Case cases[] = {
        {"whole rows, down one", {0, 0, 5, 3}, 0, 1},
        {"whole rows, up one", {0, 1, 5, 4}, 0, 0},
        {"part rows, down and right", {0, 0, 3, 3}, 1, 1},
        {"part rows, up and left", {1, 1, 4, 4}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSurface s;
        s.CreateSurface(gfx::kSurfaceBlank, 5, 4);
        Paint(s, [](int x, int y) { return static_cast<uint32_t>(10 * y + x + 1); });
        std::vector<uint32_t> want(s.Pixels(), s.Pixels() + 20);
        for (int y = c.from.top; y < c.from.bottom; ++y)
            for (int x = c.from.left; x < c.from.right; ++x)
                want[(y - c.from.top + c.y) * 5 + x - c.from.left + c.x] = static_cast<uint32_t>(10 * y + x + 1);
        s.BltFast(c.x, c.y, &s, &c.from, 0, nullptr);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(s.Pixels()[i], want[i]) << i;
    }
}
