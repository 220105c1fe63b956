#pragma once
// TextRenderer: one DejaVu face at one pixel size, rendered with FreeType into grey coverage maps
// (hinted, grey anti-aliasing). Everything the pictures and font strips write as text goes
// through here.
#include <cstdint>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace assetgen {

struct GlyphBitmap {
    int left = 0;     // offset of the bitmap from the pen position
    int top = 0;      // rows above the baseline
    int width = 0, height = 0;
    int advance = 0;  // whole pixels
    std::vector<uint8_t> coverage;  // width x height, 0..255
};

struct TextBitmap {
    int width = 0, height = 0;
    int baseline = 0;  // row of the baseline inside the bitmap
    std::vector<uint8_t> coverage;
};

class TextRenderer {
public:
    // file: a file name in the DejaVu folder, e.g. "DejaVuSans-Bold.ttf". Aborts when missing:
    // the generator cannot do anything useful without its fonts.
    TextRenderer(const std::string& file, int pixelSize);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    GlyphBitmap Glyph(char32_t ch) const;
    // Whether the face has a glyph of its own for the character.
    bool Has(char32_t ch) const;
    // A line of text; spacing is added between letters.
    TextBitmap Line(const std::string& text, int spacing = 0) const;
    int Ascender() const;   // pixels above the baseline
    int Descender() const;  // pixels below the baseline (positive)

private:
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
};

}  // namespace assetgen
