#include "platform/gfx/BitmapFont.h"

#include "platform/gfx/Blit.h"

namespace {
constexpr char16_t kFirstChar = u' ';
constexpr int kGlyphCount = 0x7F - kFirstChar;  // U+0020..U+007E
}  // namespace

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
