#include "platform/gfx/BitmapFont.h"

#include "platform/gfx/Blit.h"

namespace {
constexpr char16_t kFirstChar = u' ';
constexpr int kGlyphCount = 0x7F - kFirstChar;  // U+0020..U+007E
}  // namespace

// Text drawn with a bitmap font is the surface's operation, but it reads the font's glyphs, so it
// lives here and the surface needs to know the font by name only.
int32_t CSurface::DrawText(int x, int y, const char16_t* text, const CBitmapFont* font,
                           uint32_t flags, int* width)
{
    if (width) *width = 0;
    if (!text || !font) return gfx::kInvalidArgs;
    Rect fallback;
    if (!font->GlyphRect(u'?', fallback)) return gfx::kFail;  // no font was made from the strip
    const bool draw = !(flags & gfx::kTextMeasure);
    const bool useKey = font->HasColorKey();
    const uint32_t key = gfx::ToPixel(font->GetColorKey());

    int64_t pen = 0;
    for (const char16_t* p = text; *p; ++p) {
        Rect glyph;
        const bool known = font->GlyphRect(*p, glyph);
        const int64_t at = x + pen;
        if (draw && known && y < height_ && at < width_ && at + glyph.Width() > 0) {
            // Row 0 holds the glyph markers, never ink.
            const Rect ink = {glyph.left, glyph.top + 1, glyph.right, glyph.bottom};
            gfx::Blit(*this, static_cast<int>(at), y + 1, *font, ink, useKey, key, 255);
        }
        pen += known ? glyph.Width() : fallback.Width();
    }
    if (width) *width = gfx::ClampToInt(pen);
    return gfx::kOk;
}

int32_t CBitmapFont::CreateFont()
{
    glyphs_.clear();
    // Row 0 holds the markers, so a glyph needs at least one row of ink below it.
    if (width_ < kGlyphCount + 1 || height_ < 2) return gfx::kFail;
    const uint32_t marker = pixels_[0] & gfx::kRgbMask;
    std::vector<int> columns;
    for (int x = 0; x < width_ && static_cast<int>(columns.size()) <= kGlyphCount; ++x) {
        if ((pixels_[x] & gfx::kRgbMask) == marker) columns.push_back(x);
    }
    if (static_cast<int>(columns.size()) < kGlyphCount + 1) return gfx::kFail;
    // The key is normally set by the loader from (0, 4); a strip without one still draws right.
    if (!hasKey_ && height_ > 4) SetColorKey(gfx::FromPixel(pixels_[4 * pitch_] & gfx::kRgbMask));

    glyphs_.reserve(kGlyphCount);
    for (int k = 0; k < kGlyphCount; ++k) {
        const Rect rect = {columns[k], 0, columns[k + 1], height_};
        glyphs_.push_back({static_cast<char16_t>(kFirstChar + k), rect});
    }
    return gfx::kOk;
}

bool CBitmapFont::GlyphRect(char16_t ch, Rect& rect) const
{
    if (ch < kFirstChar || ch - kFirstChar >= static_cast<int>(glyphs_.size())) return false;
    rect = glyphs_[ch - kFirstChar].rect;
    return true;
}
