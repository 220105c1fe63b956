#pragma once
// CTextBox: a one-line text entry field. A filled and outlined box (the label's width and height
// are the box size) with the text vertically centred 2 pixels from its left edge, a pulsing caret
// after the last character, an optional password display and a maximum length. A text wider than
// the room left beside the caret shows its right-hand end, so the characters typed last stay in
// view.
//
// Input focus: one process-wide, uncounted pointer to the box that typing goes to. Tapping a box
// gives it the focus; destroying the focused box leaves the focus empty.
//
// The caret is drawn only while the box has the focus and its pulse action runs. The box owns
// that action (a counted reference) while the caret is shown; the action also sits in the
// action list of the screen that was current when the caret was shown.
//
// Typing (TypeChar, AppendText, Backspace) changes the text only through SetText, so each change
// re-measures it. Screen-code thread only.
#include "anim/CaretPulseAction.h"
#include "core/WString.h"
#include "ui/Label.h"

class CAction;

class CTextBox : public CLabel, public CCaretHolder {
public:
    CTextBox(const CWString& text, int x, int y, int z, int width, int height, int spacing);
    ~CTextBox() override;

    void Draw(CSurface* target) override;
    // A hit anywhere in the box dims its fill for a moment and takes the focus.
    bool HitTest(int x, int y) override;
    // The whole box.
    void GetRect(Rect& rect) override;
    // Measures the text into textWidth and textHeight; the box keeps its size.
    void Measure() override;

    virtual void SetCaret(bool show, Colour colour, int width, int height);
    void SetCaretOpacity(uint32_t opacity) override { caretOpacity = opacity; }
    // The colour is kept whether or not the box is shown; the fill drops to opacity 128.
    virtual void SetBorder(bool show, Colour colour);
    virtual void SetFillOpacity(uint32_t opacity) { fillOpacity = opacity; }
    // False when there is nothing to remove.
    virtual bool Backspace();
    virtual bool TypeChar(char16_t ch);
    // False, and the text unchanged, when the result would exceed maxLength characters.
    virtual bool AppendText(const CWString& more);

    bool HasFocus() const;

    int32_t maxLength = 20;
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    bool border = false;
    Colour borderColour = 0;
    uint32_t fillOpacity = 128;
    Colour caretColour = 0;
    int32_t caretWidth = 0;
    int32_t caretHeight = 0;
    uint32_t caretOpacity = 255;
    CAction* caretAction = nullptr;
    bool password = false;

private:
    void DrawBox(CSurface* target);
    void DrawCaret(CSurface* target, int textTop);
};

// The box that has the input focus, or null.
CTextBox* InputFocus();
// Null clears the focus.
void SetInputFocus(CTextBox* box);
