// The four bitmap-font strips and their extensions (format in resources/README.md).
//
// A strip holds 95 glyphs U+0020..U+007E side by side, a magenta marker in row 0 over the first
// column of every glyph and one after the last, ink in rows 1 .. height-1 on the black key
// colour. Its extension holds every other character the font draws (Latin-1, Latin
// Extended-A, Greek, Cyrillic, common punctuation and the replacement box U+FFFD) at the same
// size and baseline, in bands of the strip's height stacked one below the other, each band
// marked as a strip is; a text file lists the extension's characters in order.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Assets.h"
#include "TextRenderer.h"
#include "Theme.h"

namespace assetgen {
namespace {

constexpr char32_t kFirst = 0x20, kLast = 0x7E;
constexpr char32_t kReplacement = 0xFFFD;
// Wide enough for hundreds of glyphs a band, narrow enough for every GIF decoder.
constexpr int kBandWidth = 2048;
const Rgb kMarker = Hex(0xFF00FF);

struct StripSpec {
    int id, width, height;
    const char* face;
    int maxSize;  // the largest pixel size tried; smaller ones are tried until the glyphs fit
    Rgb ink;
    int outline;  // 0 or 1: a dark ring around the ink
    int shadow;   // drop-shadow offset in pixels
    const char* what;
};

// One glyph in its cell: the bitmap, the pen's x inside the cell, the cell's width.
struct Cell {
    GlyphBitmap glyph;
    int origin = 0;
    int width = 0;
};

struct Layout {
    int size = 0;
    int baseline = 0;  // row of the baseline in the strip
    std::vector<Cell> cells;
    int total = 0;
};

int Extra(const StripSpec& s) { return s.outline + s.shadow; }

Cell MakeCell(GlyphBitmap g, char32_t ch, const StripSpec& s)
{
    Cell c;
    c.origin = std::max(0, s.outline - g.left);
    const int right = g.width > 0 ? c.origin + g.left + g.width + Extra(s) : 0;
    // Texts are drawn with spacing -1; a wider space keeps words apart.
    c.width = std::max({g.advance + (ch == ' ' ? 1 : 0), right, 1});
    c.glyph = std::move(g);
    return c;
}

// The largest size whose glyphs fit the strip's height (rows 1 .. height-1) and width.
Layout Fit(const StripSpec& s)
{
    for (int size = s.maxSize; size > 4; --size) {
        TextRenderer r(s.face, size);
        Layout l;
        l.size = size;
        int above = 0, below = 0;
        for (char32_t ch = kFirst; ch <= kLast; ++ch) {
            GlyphBitmap g = r.Glyph(ch);
            if (g.width > 0) {
                above = std::max(above, g.top + s.outline);
                below = std::max(below, g.height - g.top + Extra(s));
            }
            l.cells.push_back(MakeCell(std::move(g), ch, s));
            l.total += l.cells.back().width;
        }
        const int rows = s.height - 1;
        if (above + below > rows || l.total + 1 > s.width) continue;
        l.baseline = 1 + above + (rows - above - below) / 2;
        return l;
    }
    std::fprintf(stderr, "assetgen: font %d does not fit its strip\n", s.id);
    std::exit(1);
}

// Coverage in 32 steps keeps the strip within one palette with room to spare.
float Step(float a) { return std::round(a * 31.0f) / 31.0f; }

// A hollow box as tall as a capital letter: what a character no font has is drawn as.
GlyphBitmap ReplacementBox(const TextRenderer& r)
{
    const GlyphBitmap capital = r.Glyph(U'H');
    GlyphBitmap g;
    g.height = std::max(capital.height, 4);
    g.width = std::max(capital.width - 1, 4);
    g.top = g.height;
    g.left = 1;
    g.advance = g.width + 2;
    g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1) g.coverage[size_t(y * g.width + x)] = 255;
    return g;
}

// One band: the cells side by side from x 0 with their markers, ink shaded as every strip is.
// Ink outside rows 1 .. height-1 is cut (only accents of a few capitals reach that far).
Canvas Band(const StripSpec& s, int width, int baseline, const std::vector<const Cell*>& cells)
{
    const int w = width, h = s.height;
    std::vector<float> ink(size_t(w) * size_t(h), 0.0f);
    std::vector<int> starts;
    int x0 = 0;
    for (const Cell* cell : cells) {
        const GlyphBitmap& g = cell->glyph;
        starts.push_back(x0);
        const int left = x0 + cell->origin + g.left, top = baseline - g.top;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                if (top + y < 1 || top + y >= h) continue;
                ink[size_t((top + y) * w + left + x)] = g.coverage[size_t(y * g.width + x)] / 255.0f;
            }
        x0 += cell->width;
    }
    starts.push_back(x0);

    const auto at = [&](int x, int y) {
        return (x < 0 || y < 1 || x >= w || y >= h) ? 0.0f : ink[size_t(y * w + x)];
    };
    Canvas c(w, h, theme::kKeyBlack);
    for (int y = 1; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The shadow covers right, below and diagonally: a dark edge on the lower right
            // that keeps the ink readable on light bars too.
            float dark = std::max({at(x - s.shadow, y - s.shadow), at(x - s.shadow, y), at(x, y - s.shadow)});
            if (s.outline)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) dark = std::max(dark, at(x + dx, y + dy));
            const float a = Step(at(x, y));
            // Edge pixels are blended towards the dark shadow colour, never towards the key
            // colour, so no coloured fringe appears where the key is cut out.
            if (a > 0.12f || dark > 0.35f) c.Set(x, y, Mix(theme::kShadow, s.ink, a));
        }
    for (int start : starts) c.Set(start, 0, kMarker);
    return c;
}

PictureAsset Strip(const StripSpec& s, const Layout& l)
{
    std::vector<const Cell*> cells;
    for (const Cell& cell : l.cells) cells.push_back(&cell);
    std::printf("  font %d: %s at %d px, %d of %d columns used\n", s.id, s.face, l.size, l.total + 1, s.width);
    return {s.id, true, Band(s, s.width, l.baseline, cells), {0x000000, 0xFF00FF}, s.what};
}

// The characters beyond ASCII an extension offers, where the face has them.
std::vector<char32_t> ExtensionCharacters(const TextRenderer& r)
{
    struct Range {
        char32_t first, last;
    };
    // Latin-1 and Latin Extended-A, Greek, Cyrillic, dashes, quotes and the ellipsis, the euro.
    const Range ranges[] = {{0xA0, 0x17F}, {0x370, 0x3FF}, {0x400, 0x4FF}, {0x2010, 0x2027}, {0x20AC, 0x20AC}};
    std::vector<char32_t> chars;
    for (const Range& range : ranges)
        for (char32_t ch = range.first; ch <= range.last; ++ch)
            if (r.Has(ch)) chars.push_back(ch);
    chars.push_back(kReplacement);
    return chars;
}

std::string Utf8(const std::vector<char32_t>& chars)
{
    std::string out;
    for (char32_t c : chars) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

FontExtension Extension(const StripSpec& s, const Layout& l)
{
    const TextRenderer r(s.face, l.size);
    const std::vector<char32_t> chars = ExtensionCharacters(r);
    std::vector<Cell> cells;
    for (char32_t ch : chars) cells.push_back(MakeCell(ch == kReplacement ? ReplacementBox(r) : r.Glyph(ch), ch, s));

    // Bands filled left to right, one column kept for each band's closing marker.
    std::vector<Canvas> bands;
    std::vector<const Cell*> band;
    int used = 0;
    for (const Cell& cell : cells) {
        if (used + cell.width + 1 > kBandWidth) {
            bands.push_back(Band(s, kBandWidth, l.baseline, band));
            band.clear();
            used = 0;
        }
        band.push_back(&cell);
        used += cell.width;
    }
    bands.push_back(Band(s, kBandWidth, l.baseline, band));

    Canvas strip(kBandWidth, s.height * int(bands.size()), theme::kKeyBlack);
    for (size_t i = 0; i < bands.size(); ++i) strip.Paste(bands[i], 0, s.height * int(i));
    std::printf("  font %d extension: %zu characters in %zu bands\n", s.id, chars.size(), bands.size());
    return {{s.id, true, strip, {0x000000, 0xFF00FF}, std::string(s.what) + ", beyond ASCII"}, Utf8(chars)};
}

const StripSpec kSpecs[] = {
    {123, 1150, 17, "DejaVuSansCondensed.ttf", 11, theme::kInk, 0, 1, "font 123: counters, menus, tables"},
    {127, 1140, 13, "DejaVuSansCondensed.ttf", 13, theme::kInk, 0, 1, "font 127: keyboard and text boxes"},
    {132, 2974, 31, "DejaVuSans-Bold.ttf", 23, theme::kGold, 1, 1, "font 132: messages"},
    {139, 1215, 15, "DejaVuSansCondensed-Bold.ttf", 11, theme::kInk, 0, 1, "font 139: small game texts"},
};

}  // namespace

std::vector<PictureAsset> MakeFontStrips()
{
    std::vector<PictureAsset> out;
    for (const StripSpec& s : kSpecs) out.push_back(Strip(s, Fit(s)));
    return out;
}

std::vector<FontExtension> MakeFontExtensions()
{
    std::vector<FontExtension> out;
    for (const StripSpec& s : kSpecs) out.push_back(Extension(s, Fit(s)));
    return out;
}

}  // namespace assetgen
