/*
 * Implements an editable label whose width and height mean the box, while textWidth and textHeight
 * hold the size of the text. Measure keeps the two apart, and Draw lends the text's size and place
 * to CLabel::Draw before restoring the box. Edits pass through AppendText or Backspace to SetText,
 * which re-measures. A tap moves the shared focus pointer, on which drawing the caret depends.
 */
#include "ui/TextBox.h"

#include <algorithm>

#include "platform/gfx/Surface.h"
#include "scene/Screen.h"
#include "scene/ScreenRegistry.h"

namespace {
CTextBox* focus = nullptr;

constexpr Colour kDefaultColour = 0xFFFF00;
// The caret turns to this colour value once no more characters fit.
constexpr Colour kFullCaretColour = 255;
constexpr uint32_t kTappedFillOpacity = 200;
constexpr uint32_t kFillOpacity = 128;
constexpr uint32_t kTapFlashMs = 25;
constexpr int kTextIndent = 2;
constexpr int kBoxMargin = 4;
}  // namespace

CTextBox* InputFocus() { return focus; }
void SetInputFocus(CTextBox* box) { focus = box; }

CTextBox::CTextBox(const CWString& text_, int x_, int y_, int z_, int width_, int height_,
                   int spacing_)
    : CLabel(text_, x_, y_, z_, true, true, spacing_)
{
    // The label measured the text into its own size; from here on that is the box.
    width = width_;
    height = height_;
    // The base constructor could not reach this override, so the text is measured again, now into
    // textWidth and textHeight; the placing that follows uses the box size.
    Measure();
    SetPosition(anchorX, anchorY);
    SetMaxSize(width, height - kBoxMargin);
    SetCaret(true, kDefaultColour, 6, 2);
    SetBorder(true, kDefaultColour);
}

CTextBox::~CTextBox()
{
    // The pulse action was given a pointer to this box, so it is finished and released while the
    // box still exists.
    SetCaret(false, kDefaultColour, 6, 2);
    if (focus == this) focus = nullptr;
}

bool CTextBox::HasFocus() const { return focus == this; }

// Drawing

void CTextBox::Draw(CSurface* target)
{
    if (!target) return;
    CWString real;
    if (password) {
        // The swap puts in one star per unit, so the caret's length test still holds, while
        // textWidth becomes the width of the stars. The real text must be back before Draw
        // returns, since typing edits the same field.
        real = text;
        std::u16string stars(static_cast<size_t>(real.Length()), u'*');
        SetText(CWString(stars.c_str()));
    }
    if (border) DrawBox(target);

    // The label draws the text as if it stood where the text goes, at the text's own size.
    const int textTop = y + (height - textHeight) / 2;
    const int boxX = x, boxY = y, boxWidth = width, boxHeight = height;
    // CLabel::Draw chooses direct or clipped drawing by comparing width with maxWidth, so it must
    // see the text's size, not the box's.
    x = boxX + kTextIndent;
    y = textTop;
    width = textWidth;
    height = textHeight;
    CLabel::Draw(target);
    x = boxX;
    y = boxY;
    width = boxWidth;
    height = boxHeight;

    if (caretAction && HasFocus()) DrawCaret(target, textTop);
    if (password) SetText(real);
}

void CTextBox::DrawBox(CSurface* target)
{
    const Rect box{x, y, x + width, y + height};
    const gfx::FillFx fx{fillOpacity};
    target->FillRect(&box, borderColour, fillOpacity != 255 ? gfx::kFillOpacity : 0, &fx);
    target->DrawRect(&box, borderColour);
}

void CTextBox::DrawCaret(CSurface* target, int textTop)
{
    // In a box 100 wide with a caret 6 wide, maxWidth is 92, so a long text holds the caret at 94
    // to 100, ending at the box's right edge.
    const int left = x + kTextIndent + std::min(textWidth, maxWidth);
    const int top = textTop + textHeight - caretHeight;
    const Rect caret{left, top, left + caretWidth, top + caretHeight};
    const Colour fill = text.Length() < maxLength ? caretColour : kFullCaretColour;
    const gfx::FillFx fx{caretOpacity};
    target->FillRect(&caret, fill, caretOpacity != 255 ? gfx::kFillOpacity : 0, &fx);
}

// Taps

bool CTextBox::HitTest(int px, int py)
{
    // A hit waits and changes the focus, so this cannot serve as a mere probe of a point.
    if (px < x || px >= x + width || py < y || py >= y + height) return false;
    SetFillOpacity(kTappedFillOpacity);
    if (CScreen* screen = ScreenRegistry::Current()) screen->Wait(kTapFlashMs, true, false, false, true);
    SetFillOpacity(kFillOpacity);
    SetInputFocus(this);
    return true;
}

void CTextBox::GetRect(Rect& rect) { rect = Rect{x, y, x + width, y + height}; }

void CTextBox::Measure()
{
    // The label's rule, into the text's own size rather than the box's.
    const int boxWidth = width, boxHeight = height;
    CLabel::Measure();
    textWidth = width;
    textHeight = height;
    width = boxWidth;
    height = boxHeight;
}

// Caret and box

void CTextBox::SetCaret(bool show, Colour colour_, int width_, int height_)
{
    caretColour = colour_;
    caretWidth = width_;
    caretHeight = height_;
    SetMaxSize(width - caretWidth - 2, height - kBoxMargin);
    CScreen* screen = ScreenRegistry::Current();
    // Showing a caret that is already shown changes only its colour and size; the running action
    // is kept.
    if (show && !caretAction) {
        caretAction = new CCaretPulseAction(this, 1000);
        caretAction->AddRef();
        if (screen) screen->AddAction(caretAction);
        caretAction->Start();
    } else if (!show && caretAction) {
        caretAction->Finish();
        if (screen) screen->RemoveAction(caretAction);
        caretAction->Release(true);
        caretAction = nullptr;
    }
}

void CTextBox::SetBorder(bool show, Colour colour_)
{
    border = show;
    borderColour = colour_;
    SetFillOpacity(kFillOpacity);
}

// Typing

bool CTextBox::Backspace()
{
    const int length = text.Length();
    if (length == 0) return false;
    SetText(text.Left(length - 1));
    return true;
}

bool CTextBox::TypeChar(char16_t ch)
{
    const char16_t one[2] = {ch, u'\0'};
    return AppendText(CWString(one));
}

bool CTextBox::AppendText(const CWString& more)
{
    CWString joined = CWString::Concat(text, more);
    // All or nothing: with 18 units in the box and maxLength 20, adding 2 succeeds, but adding 3
    // leaves the 18 as they were.
    if (joined.Length() > maxLength) return false;
    SetText(joined);
    return true;
}
