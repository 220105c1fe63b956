/*
 * Renders the text into a private surface in the constructor and points the base class's surface
 * at it. Changing text, font or spacing afterwards does not alter the picture.
 */
#include "ui/TextImage.h"

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Surface.h"
#include "ui/TextMetrics.h"

CTextImage::CTextImage(const CWString& text_, CBitmapFont* font_, int x_, int y_, int z_,
                       bool visible_, bool enabled_, bool masked_, int spacing_)
    : CImageVisual(x_, y_, z_, nullptr, 0, 0, 0, 0, visible_, enabled_, masked_),
      text(text_),
      font(font_),
      spacing(spacing_),
      rendered_(std::make_unique<CSurface>())
{
    // Measure sets the width and height that CreateSurface needs, so it comes first.
    Measure();
    rendered_->CreateSurface(gfx::kSurfaceBlank, width, height);
    if (font) textmetrics::DrawByCharacter(rendered_.get(), 0, 0, text, font, spacing);
    surface = rendered_.get();
}

// Defined where CSurface is a complete type, which unique_ptr needs to delete it.
CTextImage::~CTextImage() = default;

void CTextImage::GetText(CWString& out) const { out = text; }

CBitmapFont* CTextImage::GetFont() const { return font; }

void CTextImage::Measure()
{
    // Spacing goes between characters only.
    const int gaps = text.Length() > 0 ? text.Length() - 1 : 0;
    // Five units with spacing 2 have 4 gaps, adding 8 pixels.
    width = (font ? textmetrics::Width(text, font) : 0) + spacing * gaps;
    height = font ? font->GetHeight() : 0;
}
