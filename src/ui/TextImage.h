#pragma once
// CTextImage: a text rendered once, at construction, into a surface of its own, then drawn like
// any picture (so it can be colour-keyed, faded and moved cheaply). Unlike a plain picture
// element it owns its surface, which never enters the resource caches. It cannot be re-texted:
// a new text takes a new element. Creators colour-key it from its top-left pixel so the
// untouched background is transparent.
#include <memory>

#include "core/WString.h"
#include "ui/ImageVisual.h"

class CBitmapFont;

class CTextImage : public CImageVisual {
public:
    CTextImage(const CWString& text, CBitmapFont* font, int x, int y, int z, bool visible,
               bool enabled, bool masked, int spacing);
    ~CTextImage() override;

    virtual void GetText(CWString& text) const;
    virtual CBitmapFont* GetFont() const;
    // Recomputes width and height; the rendered surface is not redone.
    virtual void Measure();

    std::optional<CWString> DumpText() const override { return text; }

    CWString text;
    CBitmapFont* font;
    int32_t spacing;  // extra pixels between characters

private:
    std::unique_ptr<CSurface> rendered_;
};
