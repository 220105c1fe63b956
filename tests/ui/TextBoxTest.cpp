/*
 * Checks the text box: editing up to its length limit, password display, scrolling of long text,
 * the caret and the input focus. Boxes are created on the fixture's screen, which holds their only
 * reference, so removing a box destroys it. Drawing goes into sentinel-filled surfaces that are
 * read back pixel by pixel. A caret is drawn when the box has the focus and its caret action
 * exists. That action runs on the screen and changes the caret's opacity with the clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "anim/CaretPulseAction.h"
#include "ui/UiFixtures.h"
#include "ui/WidgetFixture.h"

using uifix::At;
using uifix::kSentinel;
using gfx::ToPixel;

namespace {
constexpr Colour kInk = 0x00FFFFFF;

// Glyphs of three widths (3, 4, 5 by character code), so texts of equal length but different
// characters draw differently.
std::unique_ptr<CBitmapFont> VariedFont(int height)
{
    // 95 glyphs, for the codes 0x20 to 0x7E.
    constexpr int kGlyphs = 0x7F - 0x20;
    const auto glyphWidth = [](int k) { return 3 + k % 3; };
    int total = 0;
    for (int k = 0; k < kGlyphs; ++k) total += glyphWidth(k);
    auto font = std::make_unique<CBitmapFont>();
    // One column more than the glyphs need, for the marker that closes the last one.
    font->CreateSurface(gfx::kSurfaceBlank, total + 1, height);
    int x = 0;
    // Runs once past the last glyph to set the closing marker, then leaves before drawing ink. Row
    // 0 holds the markers, so ink starts in row 1 of a glyph's left column.
    for (int k = 0; k <= kGlyphs; ++k) {
        font->Pixels()[x] = uifix::kMarker;
        if (k == kGlyphs) break;
        for (int y = 1; y < height; ++y) font->Pixels()[y * font->Pitch() + x] = kInk;
        x += glyphWidth(k);
    }
    Colour key = 0;
    // Ink fills just column 0 of a glyph and the narrowest glyph is 3 wide, so (1, 4) is
    // background. Reading it back gives the key colour as the surface stores it.
    font->GetPixel(1, 4, key);
    font->SetColorKey(key);
    font->CreateFont();
    return font;
}

// A box 100 x 17 at (10, 20) with glyphs 5 x 9: its text stands at (12, 24).
class TextBox : public WidgetTest {
protected:
    // The text top is the box top plus half the spare height: 20 + (17 - 9) / 2 = 24.
    static constexpr int kX = 10, kY = 20, kWidth = 100, kHeight = 17, kTextTop = 24;

    TextBox() : font_(uifix::EvenFont(5, 9)) {}

    // A box on the current screen, which holds the only reference.
    CTextBox* NewBox(const char16_t* text, CBitmapFont* font = nullptr)
    {
        auto* box = new CTextBox(CWString(text), kX, kY, 0, kWidth, kHeight, 0);
        box->SetFont(font ? font : font_.get());
        screen_->AddElement(box);
        return box;
    }
    // Compares addresses without following them, so it can be asked about an action that has
    // already been destroyed.
    bool OnScreen(CAction* action)
    {
        for (CAction* a : screen_->actions)
            if (a == action) return true;
        return false;
    }

    std::unique_ptr<CBitmapFont> font_;
};
}  // namespace

TEST_F(TextBox, ConstructionGivesBoxBorderAndARunningCaret)
{
    CTextBox* box = NewBox(u"abc");
    EXPECT_EQ(box->maxLength, 20);
    EXPECT_EQ(box->width, kWidth);
    EXPECT_EQ(box->height, kHeight);
    EXPECT_EQ(box->textWidth, 15);
    EXPECT_EQ(box->textHeight, 9);
    // The caret's 6 pixels and a 2-pixel margin come off the width, so the caret still fits beside
    // text that fills the room.
    EXPECT_EQ(box->maxWidth, kWidth - 6 - 2);
    EXPECT_EQ(box->maxHeight, kHeight - 4);
    EXPECT_TRUE(box->border);
    EXPECT_EQ(box->borderColour, 0xFFFF00u);
    EXPECT_EQ(box->fillOpacity, 128u);
    EXPECT_EQ(box->caretColour, 0xFFFF00u);
    EXPECT_EQ(box->caretWidth, 6);
    EXPECT_EQ(box->caretHeight, 2);
    EXPECT_FALSE(box->password);
    ASSERT_NE(box->caretAction, nullptr);
    EXPECT_TRUE(OnScreen(box->caretAction));
    EXPECT_EQ(box->caretAction->startTick, static_cast<int32_t>(kStart));
    Rect r;
    box->GetRect(r);
    EXPECT_EQ(r.left, kX);
    EXPECT_EQ(r.top, kY);
    EXPECT_EQ(r.Width(), kWidth);
    EXPECT_EQ(r.Height(), kHeight);
    EXPECT_FALSE(box->HasFocus());
}

TEST_F(TextBox, AcceptsUpToMaxLengthAndTheCaretTurnsRedThere)
{
    CTextBox* box = NewBox(u"");
    box->maxLength = 15;
    // Without the focus no caret would be drawn, and the pixel checks below need one.
    SetInputFocus(box);
    const char16_t* letters = u"abcdefghijklmnopq";
    // Goes one past the limit: the 16th character is refused and the length stays at 15.
    for (int n = 1; n <= 16; ++n) {
        const bool accepted = box->TypeChar(letters[n - 1]);
        EXPECT_EQ(accepted, n <= 15) << n;
        const int length = std::min(n, 15);
        EXPECT_EQ(box->text.Length(), length) << n;

        auto target = uifix::Filled(130, 50);
        box->Draw(target.get());
        // The caret: a 6 x 2 bar right after the text, at the foot of the line.
        const int left = kX + 2 + 5 * length;
        const uint32_t caret = ToPixel(length < 15 ? 0xFFFF00u : 0x0000FFu);
        for (int dx : {0, 5})
            for (int dy : {kTextTop + 7, kTextTop + 8}) EXPECT_EQ(At(*target, left + dx, dy), caret) << n;
        // One pixel to the right of the bar and one row above it, to pin its size.
        EXPECT_NE(At(*target, left + 6, kTextTop + 8), caret) << n;
        EXPECT_NE(At(*target, left, kTextTop + 6), caret) << n;
    }
    EXPECT_TRUE(CWString::Equals(box->text, u"abcdefghijklmno"));
}

TEST_F(TextBox, AppendTextIsAllOrNothing)
{
    struct Case {
        int maxLength;
        const char16_t* added;
        bool accepted;
        const char16_t* text;
    };
    // With a limit of 3, adding two characters to two would make four, so neither is added. An
    // empty addition is accepted even when the box is full.
    const Case cases[] = {
        {4, u"cd", true, u"abcd"},
        {3, u"cd", false, u"ab"},
        {2, u"", true, u"ab"},
    };
    for (const Case& c : cases) {
        CTextBox* box = NewBox(u"ab");
        box->maxLength = c.maxLength;
        EXPECT_EQ(box->AppendText(CWString(c.added)), c.accepted) << c.maxLength;
        EXPECT_TRUE(CWString::Equals(box->text, c.text)) << c.maxLength;
        screen_->RemoveElement(box);
    }
}

TEST_F(TextBox, BackspaceRemovesTheLastCharacterAndRefusesOnEmpty)
{
    struct Case {
        const char16_t* before;
        bool removed;
        const char16_t* after;
    };
    const Case cases[] = {{u"", false, u""}, {u"a", true, u""}, {u"abc", true, u"ab"}};
    for (const Case& c : cases) {
        CTextBox* box = NewBox(c.before);
        EXPECT_EQ(box->Backspace(), c.removed);
        EXPECT_TRUE(CWString::Equals(box->text, c.after));
        // The width has to follow the shorter text, because the caret is placed after it.
        EXPECT_EQ(box->textWidth, 5 * box->text.Length());  // re-measured
        screen_->RemoveElement(box);
    }
}

TEST_F(TextBox, PasswordShowsStarsAndKeepsTheRealText)
{
    auto font = VariedFont(9);
    CTextBox* secret = NewBox(u"abcd", font.get());
    secret->password = true;
    // Without border and fill the surroundings stay at the sentinel, and without the focus there
    // is no caret, so the drawings can differ just in their text.
    secret->SetBorder(false, 0);
    CTextBox* stars = NewBox(u"****", font.get());
    stars->SetBorder(false, 0);
    CTextBox* plain = NewBox(u"abcd", font.get());
    plain->SetBorder(false, 0);

    const auto draw = [](CTextBox* box) {
        auto target = uifix::Filled(130, 50);
        box->Draw(target.get());
        return target;
    };
    // Loops over the size of a, so both surfaces must be equally large, as those from draw are.
    const auto same = [](const CSurface& a, const CSurface& b) {
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (At(a, x, y) != At(b, x, y)) return false;
        return true;
    };
    const auto shown = draw(secret);
    EXPECT_TRUE(same(*shown, *draw(stars)));
    EXPECT_FALSE(same(*shown, *draw(plain)));  // the fixture can tell them apart

    CWString text;
    secret->GetText(text);
    EXPECT_TRUE(CWString::Equals(text, u"abcd"));
    // The real text is measured, not the stars: abcd is 5 + 3 + 4 + 5 = 17 wide, four stars would
    // be 16.
    EXPECT_EQ(secret->textWidth, plain->textWidth);
    ASSERT_TRUE(secret->DumpText().has_value());
    EXPECT_TRUE(CWString::Equals(*secret->DumpText(), u"abcd"));
}

TEST_F(TextBox, ALongTextShowsItsLastPixelsBesideTheCaret)
{
    // 30 characters of 5 pixels: 150 wide; room for 100 - 6 - 2 = 92, of which 91 show: text
    // columns 58 to 148 (the label leaves out the very last column).
    const char16_t* text = u"abcdefghijklmnopqrstuvwxyz0123";
    CLabel whole(CWString(text), 0, 0, 0, true, false, 0);
    whole.SetFont(font_.get());
    auto reference = uifix::Filled(160, 9, 0);
    whole.Draw(reference.get());

    CTextBox* box = NewBox(text);
    // The 30 characters exceed the default limit of 20; a higher limit keeps the caret in its
    // normal colour.
    box->maxLength = 40;
    box->SetBorder(false, 0);
    SetInputFocus(box);
    auto target = uifix::Filled(130, 50);
    box->Draw(target.get());
    int ink = 0;
    for (int col = 0; col < 91; ++col) {
        for (int row = 0; row < 9; ++row) {
            // The text is 150 wide and the room 92, so the first 58 columns are cut.
            const uint32_t expected = At(*reference, 58 + col, row);
            ink += expected != 0;
            EXPECT_EQ(At(*target, kX + 2 + col, kTextTop + row), expected == 0 ? kSentinel : expected)
                << col << "," << row;
        }
    }
    // Without this the loop would also pass if both surfaces were blank.
    EXPECT_GT(ink, 0);
    for (int row = 0; row < 7; ++row) EXPECT_EQ(At(*target, kX + 2 + 91, kTextTop + row), kSentinel);
    // The caret stands at the end of the room.
    EXPECT_EQ(At(*target, kX + 2 + 92, kTextTop + 8), ToPixel(0xFFFF00u));
}

TEST_F(TextBox, TextIsCentredVerticallyInItsFilledAndOutlinedBox)
{
    CTextBox* box = NewBox(u"a");
    box->SetBorder(true, 0x0000FF);
    // Full opacity makes the fill exactly the border colour, so pixels inside can be compared
    // directly.
    box->SetFillOpacity(255);
    auto target = uifix::Filled(130, 50);
    box->Draw(target.get());
    EXPECT_EQ(At(*target, kX, kY), ToPixel(0x0000FFu));
    EXPECT_EQ(At(*target, kX + kWidth - 1, kY + kHeight - 1), ToPixel(0x0000FFu));
    EXPECT_EQ(At(*target, kX + kWidth, kY), kSentinel);
    EXPECT_EQ(At(*target, kX + 50, kY + 8), ToPixel(0x0000FFu));
    // One row below the text top, since row 0 of a glyph holds the font's markers.
    EXPECT_EQ(At(*target, kX + 2, kTextTop + 1), kInk);  // the glyph's first ink row
    // The text is 9 rows high, so this is the first row below it and shows the fill.
    EXPECT_EQ(At(*target, kX + 2, kTextTop + 9), ToPixel(0x0000FFu));
    // No focus, no caret.
    EXPECT_EQ(At(*target, kX + 7, kTextTop + 8), ToPixel(0x0000FFu));
}

TEST_F(TextBox, CaretNeedsFocusAndItsAction)
{
    CTextBox* box = NewBox(u"ab");
    box->SetBorder(false, 0);
    const auto caretShown = [&] {
        auto target = uifix::Filled(130, 50);
        box->Draw(target.get());
        // Two glyphs of 5 end at kX + 12, where the caret begins; the last text row is one of its
        // two rows.
        return At(*target, kX + 12, kTextTop + 8) == ToPixel(0xFFFF00u);
    };
    EXPECT_FALSE(caretShown());
    SetInputFocus(box);
    EXPECT_TRUE(caretShown());

    CAction* first = box->caretAction;
    // Switching the caret off also takes its action off the screen, and switching it on again adds
    // one.
    box->SetCaret(false, 0xFFFF00, 6, 2);
    EXPECT_EQ(box->caretAction, nullptr);
    EXPECT_FALSE(OnScreen(first));
    EXPECT_FALSE(caretShown());

    box->SetCaret(true, 0x00FF00, 4, 3);
    ASSERT_NE(box->caretAction, nullptr);
    EXPECT_TRUE(OnScreen(box->caretAction));
    // A narrower caret leaves more room for the text: 100 - 4 - 2 = 94.
    EXPECT_EQ(box->maxWidth, kWidth - 4 - 2);
    auto target = uifix::Filled(130, 50);
    box->Draw(target.get());
    // The new caret is 4 x 3 and stands on the line's foot, so its corners are in rows 6 and 8 of
    // the text.
    EXPECT_EQ(At(*target, kX + 12, kTextTop + 6), ToPixel(0x00FF00u));
    EXPECT_EQ(At(*target, kX + 15, kTextTop + 8), ToPixel(0x00FF00u));
}

TEST_F(TextBox, CaretPulsesAsASawtoothOfTheTick)
{
    struct Case {
        uint32_t tick;
        uint32_t opacity;
    };
    // The opacity is 255 - (tick / 3) % 255: tick 762 gives 255 - 254 = 1, and tick 765 wraps back
    // to 255. It never reaches 0. The last tick is above the signed range, so the division must be
    // unsigned.
    const Case cases[] = {{0, 255},   {2, 255},         {3, 254},          {762, 1},
                          {765, 255}, {1000000, 255 - 333333 % 255}, {0x80000001u, 255 - (0x80000001u / 3) % 255}};
    for (const Case& c : cases) EXPECT_EQ(CCaretPulseAction::OpacityAt(c.tick), c.opacity) << c.tick;

    CTextBox* box = NewBox(u"");
    screen_->StepActions(false);  // started this very tick: not stepped yet
    EXPECT_EQ(box->caretOpacity, 255u);
    for (uint32_t ms : {1u, 5u, 300u}) {
        Advance(ms);
        screen_->StepActions(false);
        // The opacity depends on the clock itself, not on the time since the caret was created.
        EXPECT_EQ(box->caretOpacity, CCaretPulseAction::OpacityAt(Now())) << ms;
        EXPECT_LE(box->caretOpacity, 255u);
        EXPECT_GE(box->caretOpacity, 1u);
    }
    EXPECT_TRUE(OnScreen(box->caretAction));  // it never finishes by itself
}

TEST_F(TextBox, ATapDimsTheFillBrieflyAndTakesTheFocus)
{
    CTextBox* first = NewBox(u"");
    auto* second = new CTextBox(CWString(u""), 10, 60, 0, 50, 17, 0);
    screen_->AddElement(second);
    SetInputFocus(first);

    std::vector<uint32_t> during;
    app_.onPresent = [&](uint32_t) { during.push_back(second->fillOpacity); };
    // The box covers x 10 to 59 and y 60 to 76. These three points are just outside, and a miss
    // must neither present a frame nor move the focus.
    EXPECT_FALSE(second->HitTest(9, 60));
    EXPECT_FALSE(second->HitTest(60, 60));
    EXPECT_FALSE(second->HitTest(10, 77));
    EXPECT_EQ(app_.presents, 0);
    EXPECT_TRUE(first->HasFocus());

    // Only a down is queued, in the box's last pixel: the tap is reported without waiting for an
    // up.
    screen_->QueueStylusDown(59, 76);
    const uint32_t before = Now();
    screen_->DispatchInput();
    EXPECT_EQ(Take(), (Log{"Down 59,76", "Tap 0 at 59,76"}));
    EXPECT_FALSE(during.empty());
    // The opacity is raised from 128 to 200 for about 25 ms and has to be back at 128 once the
    // dispatch returns.
    for (uint32_t opacity : during) EXPECT_EQ(opacity, 200u);
    EXPECT_GE(Now() - before, 25u);
    EXPECT_LT(Now() - before, 25u + CFakeApp::kFrameMs);
    EXPECT_EQ(second->fillOpacity, 128u);
    EXPECT_TRUE(second->HasFocus());
    EXPECT_FALSE(first->HasFocus());
    EXPECT_EQ(InputFocus(), second);
}

TEST_F(TextBox, DestroyingTheFocusedBoxClearsTheFocusAndTakesItsCaretAlong)
{
    CTextBox* box = NewBox(u"x");
    // Kept just for comparing addresses, because the action goes away with the box.
    CAction* caret = box->caretAction;
    SetInputFocus(box);
    const int actions = screen_->actions.Count();
    // Drops the only reference, so the box is destroyed here and must clear the focus that still
    // points at it.
    screen_->RemoveElement(box);
    EXPECT_EQ(InputFocus(), nullptr);
    EXPECT_EQ(screen_->actions.Count(), actions - 1);
    EXPECT_FALSE(OnScreen(caret));
}
