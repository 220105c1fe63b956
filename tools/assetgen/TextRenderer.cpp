/*
 * Turns characters into grey coverage bitmaps with FreeType. The constructor opens one face and
 * fixes its size, which the other methods rely on. Line calls Glyph for each byte, measures the
 * joint extent, then merges the glyphs into one bitmap on a shared baseline.
 */
#include "TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace assetgen {

TextRenderer::TextRenderer(const std::string& file, int pixelSize)
{
    const std::string path = std::string(QUILLO_DEJAVU_DIR) + "/" + file;
    if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
        std::fprintf(stderr, "assetgen: cannot open font %s\n", path.c_str());
        std::exit(1);
    }
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize));
}

TextRenderer::~TextRenderer()
{
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

bool TextRenderer::Has(char32_t ch) const { return FT_Get_Char_Index(face_, FT_ULong(ch)) != 0; }

GlyphBitmap TextRenderer::Glyph(char32_t ch) const
{
    GlyphBitmap g;
    // A failed load yields an empty glyph with zero advance, so Line draws nothing for it.
    if (FT_Load_Char(face_, FT_ULong(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return g;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    // Advances come in 1/64 pixel; adding 32 before the shift rounds to nearest: 650 gives 10, 672
    // gives 11.
    g.advance = int((slot->advance.x + 32) >> 6);
    g.coverage.resize(size_t(g.width) * size_t(g.height));
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[size_t(y * g.width + x)] = bm.buffer[y * bm.pitch + x];
    return g;
}

int TextRenderer::Ascender() const { return int((face_->size->metrics.ascender + 32) >> 6); }
int TextRenderer::Descender() const { return int((-face_->size->metrics.descender + 32) >> 6); }

TextBitmap TextRenderer::Line(const std::string& text, int spacing) const
{
    std::vector<GlyphBitmap> glyphs;
    int pen = 0, minX = 0, maxX = 0, top = 0, bottom = 0;
    std::vector<int> pens;
    // Each byte is one code point, so 0xE9 means U+00E9; UTF-8 sequences are not decoded.
    for (unsigned char c : text) {
        glyphs.push_back(Glyph(c));
        const GlyphBitmap& g = glyphs.back();
        pens.push_back(pen);
        // A glyph reaching left of the start makes minX negative; subtracting it below keeps
        // columns from 0 up.
        minX = std::min(minX, pen + g.left);
        maxX = std::max(maxX, pen + g.left + g.width);
        top = std::max(top, g.top);
        bottom = std::max(bottom, g.height - g.top);
        pen += g.advance + spacing;
    }
    // Counts the last advance without its spacing, so a trailing space still widens the line.
    maxX = std::max(maxX, pen - spacing);
    TextBitmap out;
    out.width = maxX - minX;
    out.height = top + bottom;
    out.baseline = top;
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphBitmap& g = glyphs[i];
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int ox = pens[i] + g.left + x - minX, oy = top - g.top + y;
                uint8_t& d = out.coverage[size_t(oy * out.width + ox)];
                // The larger value wins, so overlapping neighbours do not erase each other's
                // edges.
                d = std::max(d, g.coverage[size_t(y * g.width + x)]);
            }
    }
    return out;
}

}  // namespace assetgen
