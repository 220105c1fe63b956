#include "platform/gfx/BitmapFont.h"

#include "platform/gfx/Blit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/sys/ResourceDir.h"

namespace {
constexpr char16_t kFirstChar = u' ';
constexpr int kGlyphCount = 0x7F - kFirstChar;  // U+0020..U+007E

bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch < 0xDC00; }
bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch < 0xE000; }

bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The characters of a UTF-8 list, all in the basic plane; false on anything else.
bool DecodeCharacters(const std::string& utf8, std::u16string& out)
{
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 0;
        if (length == 0 || i + length > utf8.size()) return false;
        uint32_t ch = length == 1 ? b : length == 2 ? (b & 0x1Fu) : (b & 0x0Fu);
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c >> 6) != 2) return false;
            ch = (ch << 6) | (c & 0x3Fu);
        }
        out.push_back(static_cast<char16_t>(ch));
        i += length;
    }
    return true;
}

// The marker columns of row `y`: every pixel in the colour of the band's first pixel.
std::vector<int> MarkerColumns(const CSurface& strip, int y)
{
    std::vector<int> columns;
    Colour marker = 0, pixel = 0;
    strip.GetPixel(0, y, marker);
    for (int x = 0; x < strip.GetWidth(); ++x)
        if (strip.GetPixel(x, y, pixel) >= 0 && pixel == marker) columns.push_back(x);
    return columns;
}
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

    int64_t pen = 0;
    for (const char16_t* p = text; *p; ++p) {
        Rect glyph;
        const CSurface* source = font->FindGlyph(*p, glyph);
        if (!source) {
            // A surrogate pair is one character the font lacks: one box.
            if (IsHighSurrogate(*p) && IsLowSurrogate(p[1])) ++p;
            source = font->FindGlyph(CBitmapFont::kReplacementChar, glyph);
        }
        if (!source) {
            pen += fallback.Width();
            continue;
        }
        const int64_t at = x + pen;
        if (draw && y < height_ && at < width_ && at + glyph.Width() > 0) {
            // Row 0 of every band holds the glyph markers, never ink.
            const Rect ink = {glyph.left, glyph.top + 1, glyph.right, glyph.bottom};
            gfx::Blit(*this, static_cast<int>(at), y + 1, *source, ink, source->HasColorKey(),
                      gfx::ToPixel(source->GetColorKey()), 255);
        }
        pen += glyph.Width();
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

const CSurface* CBitmapFont::FindGlyph(char16_t ch, Rect& rect) const
{
    if (GlyphRect(ch, rect)) return this;
    if (notedExtension_ >= 0) {
        const int id = notedExtension_;
        notedExtension_ = -1;
        const std::string base = platform::ResourceDir() + "/fonts/" + std::to_string(id);
        ReadExtension(base + ".gif", base + ".txt");
    }
    const auto found = std::lower_bound(extra_.begin(), extra_.end(), ch,
                                        [](const Glyph& g, char16_t c) { return g.ch < c; });
    if (found == extra_.end() || found->ch != ch) return nullptr;
    rect = found->rect;
    return extension_.get();
}

void CBitmapFont::NoteExtension(int id) { notedExtension_ = id; }

int32_t CBitmapFont::LoadExtension(const std::string& stripPath, const std::string& charactersPath)
{
    notedExtension_ = -1;
    return ReadExtension(stripPath, charactersPath);
}

int32_t CBitmapFont::ReadExtension(const std::string& stripPath, const std::string& charactersPath) const
{
    std::string utf8;
    if (glyphs_.empty() || !ReadText(charactersPath, utf8)) return gfx::kFail;
    std::u16string characters;
    const bool listed = DecodeCharacters(utf8, characters);
    const int count = static_cast<int>(characters.size());
    auto strip = std::make_unique<CSurface>();
    std::vector<Glyph> extra;
    const int bandHeight = height_;
    bool ok = listed && strip->LoadFile(stripPath) >= 0 && strip->GetHeight() % bandHeight == 0;
    // Every glyph of every band must have its character, and every character its glyph.
    for (int top = 0; ok && top < strip->GetHeight(); top += bandHeight) {
        const std::vector<int> columns = MarkerColumns(*strip, top);
        for (size_t k = 0; ok && k + 1 < columns.size(); ++k) {
            ok = static_cast<int>(extra.size()) < count;
            if (ok) extra.push_back({characters[extra.size()], Rect{columns[k], top, columns[k + 1], top + bandHeight}});
        }
    }
    ok = ok && static_cast<int>(extra.size()) == count && strip->GetHeight() > 4;
    if (!ok) {
        std::fprintf(stderr, "quillo: the font extension %s does not match %s; only ASCII is drawn\n",
                     stripPath.c_str(), charactersPath.c_str());
        return gfx::kFail;
    }
    Colour key = 0;
    strip->GetPixel(0, 4, key);
    strip->SetColorKey(key);
    std::sort(extra.begin(), extra.end(), [](const Glyph& a, const Glyph& b) { return a.ch < b.ch; });
    extension_ = std::move(strip);
    extra_ = std::move(extra);
    return gfx::kOk;
}
