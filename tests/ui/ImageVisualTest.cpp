/*
 * Checks how pictures and filled rectangles are placed, clipped, blended and hit by taps, mostly
 * by drawing them into small surfaces in memory. Coded sources give each pixel a value made from
 * its column and row, so a target pixel tells which source pixel landed on it. Targets filled with
 * a sentinel show which pixels were left alone.
 */
#include <gtest/gtest.h>

#include "ui/UiFixtures.h"
#include "ui/FilledRect.h"
#include "ui/ImageVisual.h"

using uifix::At;
using uifix::Code;
using uifix::kSentinel;

TEST(ImageVisual, MinusOneSizesShowTheWholeSurface)
{
    auto source = uifix::Coded(6, 4);
    CImageVisual whole(0, 0, 0, source.get(), 0, 0, -1, -1, true, false, false);
    EXPECT_EQ(whole.width, 6);
    EXPECT_EQ(whole.height, 4);
    // Shows 3 x 2 pixels from source (2, 1) at target (1, 1). Target (3, 2) is two columns and one
    // row further on, so it gets source (4, 2).
    CImageVisual part(1, 1, 0, source.get(), 2, 1, 3, 2, true, false, false);
    auto target = uifix::Filled(8, 8);
    part.Draw(target.get());
    EXPECT_EQ(At(*target, 1, 1), Code(2, 1));
    EXPECT_EQ(At(*target, 3, 2), Code(4, 2));
    EXPECT_EQ(At(*target, 4, 1), kSentinel);  // only the 3 x 2 rectangle
    EXPECT_EQ(At(*target, 1, 3), kSentinel);
}

TEST(ImageVisual, SetFrameAndSourceRect)
{
    // No source is needed, as nothing is drawn and the size is given.
    CImageVisual image(0, 0, 0, nullptr, 0, 0, 20, 30, true, false, false);
    // Frames are steps of the element's own size: column 2 starts at 2 * 20 = 40 and row 1 at 30.
    image.SetFrame(2, 1);
    Rect r;
    image.GetSourceRect(r);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{40, 30, 60, 60}));
    // Takes a corner and a size, while GetSourceRect gives edges: 5 + 7 = 12 and 6 + 8 = 14.
    image.SetSourceRect(5, 6, 7, 8);
    image.GetSourceRect(r);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{5, 6, 12, 14}));
}

TEST(ImageVisual, ClipsAgainstTheTarget)
{
    struct Case {
        int x;
        int firstColumn;  // first target column drawn
        int sourceColumn; // the source column landing there
        int drawn;        // columns drawn
    };
    // The source is 20 columns wide. At x -5 the first 5 are cut, so target column 0 shows source
    // column 5 and 15 remain; at 310 only 10 fit before the edge at 320.
    const Case cases[] = {
        {-5, 0, 5, 15},
        {310, 310, 0, 10},
        {100, 100, 0, 20},
        {-20, 0, 0, 0},  // wholly outside
        {320, 0, 0, 0},
    };
    auto source = uifix::Coded(20, 3);
    for (const Case& c : cases) {
        auto target = uifix::Filled(320, 3);
        CImageVisual image(c.x, 0, 0, source.get(), 0, 0, 20, 3, true, false, false);
        image.Draw(target.get());
        int drawn = 0;
        for (int col = 0; col < 320; ++col) drawn += At(*target, col, 1) != kSentinel;
        EXPECT_EQ(drawn, c.drawn) << "x " << c.x;
        if (c.drawn > 0) {
            EXPECT_EQ(At(*target, c.firstColumn, 1), Code(c.sourceColumn, 1)) << "x " << c.x;
            EXPECT_EQ(At(*target, c.firstColumn + c.drawn - 1, 2), Code(c.sourceColumn + c.drawn - 1, 2))
                << "x " << c.x;
        }
    }
}

TEST(ImageVisual, ClipsAtTheTopAndBottom)
{
    auto source = uifix::Coded(2, 10);
    auto target = uifix::Filled(2, 240);
    // Four of the ten rows lie above the target, so source rows 4 to 9 land in rows 0 to 5.
    CImageVisual above(0, -4, 0, source.get(), 0, 0, 2, 10, true, false, false);
    above.Draw(target.get());
    EXPECT_EQ(At(*target, 0, 0), Code(0, 4));
    EXPECT_EQ(At(*target, 0, 5), Code(0, 9));
    EXPECT_EQ(At(*target, 0, 6), kSentinel);
    // Only rows 236 to 239 fit, and the last one shows source row 3.
    CImageVisual below(0, 236, 0, source.get(), 0, 0, 2, 10, true, false, false);
    below.Draw(target.get());
    EXPECT_EQ(At(*target, 1, 239), Code(1, 3));
}

TEST(ImageVisual, OpacityBitFollowsTheOpacity)
{
    auto source = uifix::Filled(2, 2, 0x00FFFFFF);
    CImageVisual image(0, 0, 0, source.get(), 0, 0, -1, -1, true, false, false);
    // White over black at 128 of 255 gives 128, or 0x80, in each channel. At 255 the flag is
    // cleared again and the pixels arrive unchanged.
    image.SetOpacity(128);
    EXPECT_EQ(image.bltFlags & gfx::kBltOpacity, gfx::kBltOpacity);
    auto blended = uifix::Filled(2, 2, 0);
    image.Draw(blended.get());
    EXPECT_EQ(At(*blended, 0, 0), 0x00808080u);

    image.SetOpacity(255);
    EXPECT_EQ(image.bltFlags & gfx::kBltOpacity, 0u);
    auto plain = uifix::Filled(2, 2, 0);
    image.Draw(plain.get());
    EXPECT_EQ(At(*plain, 0, 0), 0x00FFFFFFu);
}

TEST(ImageVisual, MaskedPictureTakesItsAlphaFromBelowAndIgnoresOpacity)
{
    // A 2 x 1 picture over its 2 x 1 mask: left opaque, right transparent.
    auto sheet = uifix::Filled(2, 2, 0x00FF0000);
    sheet->Pixels()[2] = 0x00FFFFFF;
    sheet->Pixels()[3] = 0x00000000;
    CImageVisual image(0, 0, 0, sheet.get(), 0, 0, 2, 1, true, false, true);
    // An opacity of 10 would leave the red almost invisible if it were applied; the full red shows
    // that the mask alone decides.
    image.SetOpacity(10);
    auto target = uifix::Filled(2, 1);
    image.Draw(target.get());
    EXPECT_EQ(At(*target, 0, 0), 0x00FF0000u);
    EXPECT_EQ(At(*target, 1, 0), kSentinel);
}

TEST(ImageVisual, HitTestNeedsVisibleAndEnabled)
{
    // Five pixels from 10 cover 10 to 14; the far edge at 15 is outside.
    CImageVisual image(10, 10, 0, nullptr, 0, 0, 5, 5, true, true, false);
    EXPECT_TRUE(image.HitTest(10, 10));
    EXPECT_TRUE(image.HitTest(14, 14));
    EXPECT_FALSE(image.HitTest(15, 14));
    image.enabled = false;
    EXPECT_FALSE(image.HitTest(12, 12));
    image.enabled = true;
    image.visible = false;
    EXPECT_FALSE(image.HitTest(12, 12));
}

TEST(VisualAlignment, AnchorAndAlignmentPlaceTheElement)
{
    struct Case {
        int h, v;
        int x, y;
    };
    // A 51 x 20 element anchored at (160, 120).
    const Case cases[] = {
        {0, 0, 160, 120}, {1, 1, 135, 110}, {2, 2, 109, 100}, {1, 2, 135, 100}, {7, -1, 160, 120},
    };
    for (const Case& c : cases) {
        CFilledRect rect(0, 0, 0, 51, 20, 0, true, true);
        rect.SetPosition(160, 120);
        rect.SetAlignment(c.h, c.v);
        EXPECT_EQ(rect.x, c.x) << c.h << "," << c.v;
        EXPECT_EQ(rect.y, c.y) << c.h << "," << c.v;
        EXPECT_EQ(rect.anchorX, 160);
    }
}

TEST(FilledRect, OpacityZeroIsAnInvisibleTapArea)
{
    // The first pass leaves the opacity as constructed, so a new rectangle paints nothing until
    // SetOpacity is called.
    for (bool setExplicitly : {false, true}) {
        CFilledRect area(2, 2, 0, 4, 3, 0x000000FF, true, true);
        area.command = 101;
        if (setExplicitly) area.SetOpacity(0);
        auto target = uifix::Filled(8, 8);
        area.Draw(target.get());
        for (int i = 0; i < 64; ++i) EXPECT_EQ(target->Pixels()[i] & 0x00FFFFFF, kSentinel);
        // The area covers columns 2 to 5 and rows 2 to 4, and answers taps there although it is
        // invisible.
        EXPECT_TRUE(area.HitTest(2, 2));
        EXPECT_TRUE(area.HitTest(5, 4));
        EXPECT_FALSE(area.HitTest(6, 4));
        EXPECT_FALSE(area.HitTest(5, 5));
    }
}

TEST(FilledRect, OpaqueFillWithBorder)
{
    // Element colours keep red in the low byte and surfaces keep it in the high one, so red and
    // blue change places when drawn.
    CFilledRect panel(1, 1, 0, 4, 4, 0x000000FF /* red */, true, false);
    panel.SetOpacity(255);
    panel.SetBorder(false, 0x00FF0000);
    EXPECT_EQ(panel.borderColour, 0u);  // kept only when shown
    panel.SetBorder(true, 0x00FF0000 /* blue */);
    auto target = uifix::Filled(6, 6);
    panel.Draw(target.get());
    EXPECT_EQ(At(*target, 1, 1), 0x000000FFu);  // border, blue in XRGB
    EXPECT_EQ(At(*target, 2, 2), 0x00FF0000u);  // fill, red in XRGB
    EXPECT_EQ(At(*target, 5, 5), kSentinel);
}
