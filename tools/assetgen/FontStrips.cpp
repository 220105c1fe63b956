// The four bitmap-font strips (format in resources/README.md): 95 glyphs U+0020..U+007E side by
// side, a magenta marker in row 0 over the first column of every glyph and one after the last,
// ink in rows 1 .. height-1 on the black key colour.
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

struct Layout {
    int size = 0;
    int baseline = 0;  // row of the baseline in the strip
    std::vector<GlyphBitmap> glyphs;
    std::vector<int> origin, cell;  // pen x inside each glyph's cell, and the cell width
    int total = 0;
};

int Extra(const StripSpec& s) { return s.outline + s.shadow; }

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
            const int origin = std::max(0, s.outline - g.left);
            const int right = g.width > 0 ? origin + g.left + g.width + Extra(s) : 0;
            l.origin.push_back(origin);
            // Texts are drawn with spacing -1; a wider space keeps words apart.
            l.cell.push_back(std::max({g.advance + (ch == ' ' ? 1 : 0), right, 1}));
            l.total += l.cell.back();
            l.glyphs.push_back(std::move(g));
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

PictureAsset Strip(const StripSpec& s)
{
    const Layout l = Fit(s);
    const int w = s.width, h = s.height;
    std::vector<float> ink(size_t(w) * size_t(h), 0.0f);
    std::vector<int> starts;
    int x0 = 0;
    for (size_t i = 0; i < l.glyphs.size(); ++i) {
        const GlyphBitmap& g = l.glyphs[i];
        starts.push_back(x0);
        const int left = x0 + l.origin[i] + g.left, top = l.baseline - g.top;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                ink[size_t((top + y) * w + left + x)] = g.coverage[size_t(y * g.width + x)] / 255.0f;
        x0 += l.cell[i];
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
    std::printf("  font %d: %s at %d px, %d of %d columns used\n", s.id, s.face, l.size, x0 + 1, w);
    return {s.id, true, c, {0x000000, 0xFF00FF}, s.what};
}

}  // namespace

std::vector<PictureAsset> MakeFontStrips()
{
    const StripSpec specs[] = {
        {123, 1150, 17, "DejaVuSansCondensed.ttf", 11, theme::kInk, 0, 1, "font 123: counters, menus, tables"},
        {127, 1140, 13, "DejaVuSansCondensed.ttf", 13, theme::kInk, 0, 1, "font 127: keyboard and text boxes"},
        {132, 2974, 31, "DejaVuSans-Bold.ttf", 23, theme::kGold, 1, 1, "font 132: messages"},
        {139, 1215, 15, "DejaVuSansCondensed-Bold.ttf", 11, theme::kInk, 0, 1, "font 139: small game texts"},
    };
    std::vector<PictureAsset> out;
    for (const StripSpec& s : specs) out.push_back(Strip(s));
    return out;
}

}  // namespace assetgen
