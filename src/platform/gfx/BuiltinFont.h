#pragma once
// The built-in font: a fixed 5 x 7 pixel cell per character, advancing 6 pixels (one column of
// spacing), covering U+0020..U+007E. Any other character is drawn as '?'. Capitals and digits
// stand in rows 0..5, descenders use row 6.
#include <cstdint>

namespace gfx {

constexpr int kBuiltinGlyphWidth = 5;
constexpr int kBuiltinFontHeight = 7;
constexpr int kBuiltinAdvance = 6;

// The kBuiltinFontHeight rows of the glyph of ch; bit 4 is the leftmost column.
const uint8_t* BuiltinGlyph(char16_t ch);

}  // namespace gfx
