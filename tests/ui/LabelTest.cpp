/*
 * Checks how text labels and pre-rendered text images measure, align, clip and draw. Most tests
 * build a small font with known glyph sizes, set it on a label, and compare the measured size or
 * individual pixels of a target surface. Targets start out filled with a sentinel or with 0, so
 * untouched pixels can be recognised. Labels draw their text on each call, while the image classes
 * expose a ready surface after construction.
 */
#include <gtest/gtest.h>

#include "ui/UiFixtures.h"
#include "ui/Label.h"
#include "ui/NumberImage.h"
#include "ui/NumberLabel.h"
#include "ui/TextImage.h"

using uifix::At;
using uifix::kSentinel;

TEST(NumberLabel, ShowsTheDecimalText)
{
    struct Case {
        int value;
        const char16_t* text;
    };
    const Case cases[] = {{-42, u"-42"}, {0, u"0"}, {1234, u"1234"}};
    for (const Case& c : cases) {
        // Starts at 7, a value no case uses, so a SetValue that did nothing would be noticed.
        CNumberLabel label(7, 0, 0, 0, true, false, 0);
        label.SetValue(c.value);
        EXPECT_TRUE(CWString::Equals(label.text, c.text)) << c.value;
        EXPECT_EQ(label.GetValue(), c.value);
    }
    CNumberLabel label(5, 0, 0, 0, true, false, 0);
    label.SetText(CWString(u"x"));
    EXPECT_EQ(label.GetValue(), 5);  // text only
}

TEST(Label, MeasuresWithSpacingAfterEveryCharacterAndTextImageBetween)
{
    auto font = uifix::EvenFont(8, 12);
    CLabel label(CWString(u"abc"), 0, 0, 0, true, false, -1);
    label.SetFont(font.get());
    // The label counts the spacing after the last character too: 3 * (8 - 1) = 21. The image
    // counts it just between characters: 3 * 8 - 2 = 22.
    EXPECT_EQ(label.width, 21);
    EXPECT_EQ(label.height, 12);
    CTextImage image(CWString(u"abc"), font.get(), 0, 0, 0, true, false, false, -1);
    EXPECT_EQ(image.width, 22);
    EXPECT_EQ(image.height, 12);
    EXPECT_EQ(image.surface->GetWidth(), 22);
}

TEST(Label, BuiltInFontIsSevenHighWhateverTheText)
{
    // No font is set, so the built-in one is measured; even an empty text keeps the line height.
    for (const char16_t* text : {u"", u"A", u"gjpqy WIDE"}) {
        CLabel label(CWString(text), 0, 0, 0, true, false, 0);
        EXPECT_EQ(label.height, 7);
    }
}

TEST(Label, DrawsCharacterByCharacterWithSpacing)
{
    auto font = uifix::EvenFont(4, 6, 0x00FFFFFF);
    CLabel label(CWString(u"ab"), 3, 1, 0, true, false, 2);
    label.SetFont(font.get());
    auto target = uifix::Filled(20, 10);
    label.Draw(target.get());
    // Each glyph's ink is its left column, from the row below the marker row.
    EXPECT_EQ(At(*target, 3, 2), 0x00FFFFFFu);
    EXPECT_EQ(At(*target, 4, 2), kSentinel);   // the key colour is left out
    EXPECT_EQ(At(*target, 9, 2), 0x00FFFFFFu);  // 3 + 4 + 2
}

TEST(Label, TooWideTextShowsItsRightHandEnd)
{
    auto font = uifix::EvenFont(5, 8);
    const CWString text(u"abcdefgh");  // 40 px
    CLabel whole(text, 0, 0, 0, true, false, 0);
    whole.SetFont(font.get());
    auto reference = uifix::Filled(60, 8, 0);
    whole.Draw(reference.get());

    CLabel boxed(text, 2, 0, 0, true, false, 0);
    boxed.SetFont(font.get());
    // The text is 8 * 5 = 40 wide and the box 10, so the first 30 columns are cut. Column 30 of
    // the whole text, the start of the g, lands at x 2.
    boxed.SetMaxSize(10, 100);  // 30 px too wide
    auto target = uifix::Filled(60, 8);
    boxed.Draw(target.get());
    for (int col = 0; col < 9; ++col) {
        for (int row = 0; row < 8; ++row) {
            // The reference was filled with 0, so 0 means no ink, and there the target must still
            // hold the sentinel.
            const uint32_t ink = At(*reference, col + 30, row);
            EXPECT_EQ(At(*target, 2 + col, row), ink == 0 ? kSentinel : ink) << col << "," << row;
        }
    }
    for (int row = 0; row < 8; ++row) EXPECT_EQ(At(*target, 11, row), kSentinel);  // maxWidth - 1 shown
    Rect r;
    boxed.GetRect(r);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.left, 2);
}

TEST(Label, RightAlignedLabelGrowsToTheLeft)
{
    auto font = uifix::EvenFont(5, 8);
    CLabel label(CWString(u"ab"), 300, 10, 0, true, false, 0);
    label.SetFont(font.get());
    label.SetAlignment(2, 0);
    // The anchor at 300 is the right edge. Two characters of 5 put x at 290, and four put it at
    // 280.
    EXPECT_EQ(label.x, 290);
    label.SetText(CWString(u"abcd"));
    EXPECT_EQ(label.x, 280);
    EXPECT_EQ(label.anchorX, 300);
}

TEST(Label, HitTestUsesTheBoxedRect)
{
    CLabel label(CWString(u"abcdef"), 10, 10, 0, false, false, 0);
    label.SetMaxSize(5, 3);
    // The box covers x 10 to 14 and y 10 to 12, although the text itself is larger; right and
    // bottom edges are exclusive.
    EXPECT_TRUE(label.HitTest(14, 12));
    EXPECT_FALSE(label.HitTest(15, 12));
    EXPECT_FALSE(label.HitTest(14, 13));
}

TEST(Label, OpacityChangesNothing)
{
    CLabel label(CWString(u"Hi"), 0, 0, 0, true, false, 0);
    auto before = uifix::Filled(20, 8, 0);
    label.Draw(before.get());
    label.SetOpacity(0);
    auto after = uifix::Filled(20, 8, 0);
    label.Draw(after.get());
    EXPECT_TRUE(std::equal(before->Pixels(), before->Pixels() + 160, after->Pixels()));
    // Guards the comparison above, which two blank surfaces would also pass.
    EXPECT_NE(std::count(after->Pixels(), after->Pixels() + 160, 0u), 160);  // something drew
}

TEST(NumberImage, RendersOnceAndKeepsItsValue)
{
    auto font = uifix::EvenFont(6, 9, 0x0000FF00);
    CNumberImage image(1234, font.get(), 0, 0, 0, true, false, false, 1);
    EXPECT_EQ(image.GetValue(), 1234);
    CWString text;
    image.GetText(text);
    EXPECT_TRUE(CWString::Equals(text, u"1234"));
    // Four glyphs of 6 and three gaps of 1 give 27, so a glyph starts every 7 columns.
    ASSERT_EQ(image.surface->GetWidth(), 4 * 6 + 3);
    // Ink columns of the four glyphs at 0, 7, 14, 21.
    for (int col : {0, 7, 14, 21}) EXPECT_EQ(At(*image.surface, col, 1), 0x0000FF00u) << col;
    EXPECT_EQ(At(*image.surface, 1, 1), 0u);
}
