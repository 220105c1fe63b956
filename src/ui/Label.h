#pragma once
// CLabel: a text drawn anew every frame, with a bitmap font character by character, or, without
// a font, with the built-in 7-pixel font in one colour. The font is borrowed (resource cache).
//
// The label measures itself whenever its text or font changes and re-places itself at its anchor,
// so a centred or right-aligned label stays so as its text grows. A text wider than maxWidth (or
// taller than maxHeight) is drawn through a scratch surface that shows only its right-hand end,
// maxWidth - 1 pixels wide, so the characters typed last stay visible.
#include "core/WString.h"
#include "ui/Visual.h"

class CBitmapFont;

class CLabel : public CVisual {
public:
    CLabel(const CWString& text, int x, int y, int z, bool visible, bool enabled, int spacing);

    void SetPosition(int x, int y) override;
    void Draw(CSurface* target) override;
    bool HitTest(int x, int y) override;
    // At most maxWidth x maxHeight.
    void GetRect(Rect& rect) override;
    void SetOpacity(uint32_t /*alpha*/) override {}

    virtual void SetText(const CWString& text);
    virtual void GetText(CWString& text) const;
    virtual void SetFont(CBitmapFont* font);
    virtual CBitmapFont* GetFont() const;
    virtual void SetColor(Colour colour);
    virtual void GetSize(Size& size) const;
    virtual void Measure();
    virtual void SetMaxSize(int w, int h);

    std::optional<CWString> DumpText() const override { return text; }

    CWString text;
    CBitmapFont* font = nullptr;
    Colour colour = 0x00FFFFFF;
    int32_t width = 0;
    int32_t height = 0;
    int32_t maxWidth = 10000;
    int32_t maxHeight = 10000;
    int32_t spacing;  // extra pixels after every character; -1 lets letters touch

private:
    void DrawTextAt(CSurface* target, int px, int py) const;
};
