/*
 * Rebuilds game screens from the generated pictures and lays them out with the single pictures,
 * font strips, sound waveforms and music captions on one large canvas, which is written as a PNG.
 * The screen functions stack opaque, keyed and masked copies in painting order and add text cut
 * from the font strips. A sheet object then places the results from left to right in captioned
 * rows. The picture table and the fonts only refer to the caller's canvases, which must outlive
 * them, and looking up an id that is not in the list throws.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "ImageWriter.h"
#include "TextRenderer.h"

namespace assetgen {
namespace {

constexpr int kZoom = 2;

// The drawing the game does, in miniature

void Blit(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, bool keyed,
          uint32_t key)
{
    // Only the target is clipped. The source rectangle must lie inside src, because Get does not
    // check. Keyed pixels are compared in packed form, so fractions lost in rounding do not
    // matter.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb p = src.Get(sx + x, sy + y);
            if (keyed && Pack(p) == key) continue;
            if (dx + x >= 0 && dy + y >= 0 && dx + x < dst.Width() && dy + y < dst.Height())
                dst.Set(dx + x, dy + y, p);
        }
}

void BlitAll(Canvas& dst, const Canvas& src, int dx, int dy) { Blit(dst, src, 0, 0, src.Width(), src.Height(), dx, dy, false, 0); }

void BlitKeyedAt(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, int kx, int ky)
{
    // The key pixel (kx, ky) is counted from the corner of the whole source picture, not from the
    // copied rectangle.
    Blit(dst, src, sx, sy, w, h, dx, dy, true, Pack(src.Get(kx, ky)));
}

// Alpha from the mask directly below the colour rectangle.
void BlitMasked(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, int maskY)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The mask is weighted towards green and scaled to 0..1: white gives (255 + 510 + 255)
            // / 4 / 255 = 1, black gives 0 and leaves the target as it was.
            const Rgb m = src.Get(sx + x, maskY + sy + y);
            dst.Blend(dx + x, dy + y, src.Get(sx + x, sy + y), (m.r + 2 * m.g + m.b) / 4 / 255.0f);
        }
}

void FillRect(Canvas& dst, int x, int y, int w, int h, Rgb c, int opacity, bool border = false)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) dst.Blend(x + i, y + j, c, opacity / 255.0f);
    // The border is painted over the translucent fill at full opacity, so it comes out solid
    // whatever lies beneath.
    if (border)
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (i == 0 || j == 0 || i == w - 1 || j == h - 1) dst.Blend(x + i, y + j, c, 1.0f);
}

void Outline(Canvas& dst, int x, int y, int w, int h, Rgb c)
{
    for (int i = 0; i < w; ++i) dst.Blend(x + i, y, c, 1), dst.Blend(x + i, y + h - 1, c, 1);
    for (int j = 0; j < h; ++j) dst.Blend(x, y + j, c, 1), dst.Blend(x + w - 1, y + j, c, 1);
}

// A font strip read the way the game reads it: markers in row 0, key at (0, 4).
class StripFont {
public:
    explicit StripFont(const Canvas& strip) : strip_(strip)
    {
        // The top left pixel defines the marker colour. Each column with that colour in row 0
        // starts a glyph, so no other pixel of row 0 may use it.
        const uint32_t marker = Pack(strip.Get(0, 0));
        for (int x = 0; x < strip.Width(); ++x)
            if (Pack(strip.Get(x, 0)) == marker) starts_.push_back(x);
        key_ = Pack(strip.Get(0, 4));
    }
    bool Valid() const { return starts_.size() >= 96; }
    int Height() const { return strip_.Height(); }
    int Width(const std::string& s, int spacing) const
    {
        int w = 0;
        for (unsigned char ch : s) w += Glyph(ch).second + spacing;
        // Spacing counts between glyphs only, so the one after the last is taken back. Three
        // glyphs of width 6 with spacing -1 give 3 * 5 + 1 = 16.
        return s.empty() ? 0 : w - spacing;
    }
    // Draws with its top-left at (x, y); row 0 is never drawn.
    void Draw(Canvas& dst, int x, int y, const std::string& s, int spacing = 0) const
    {
        // Goes byte by byte, so a character beyond ASCII comes out as one question mark for each
        // of its UTF-8 bytes.
        for (unsigned char ch : s) {
            const auto [left, width] = Glyph(ch);
            for (int j = 1; j < strip_.Height(); ++j)
                for (int i = 0; i < width; ++i) {
                    const Rgb p = strip_.Get(left + i, j);
                    if (Pack(p) != key_ && x + i >= 0 && y + j >= 0 && x + i < dst.Width() && y + j < dst.Height())
                        dst.Set(x + i, y + j, p);
                }
            x += width + spacing;
        }
    }
    // Alignment 0 left, 1 centre, 2 right; vertical 0 top, 1 middle.
    void DrawAligned(Canvas& dst, int x, int y, const std::string& s, int h, int v, int spacing = -1) const
    {
        const int w = Width(s, spacing);
        // Centring text of width 16 on x = 160 starts it at 152. The height used for the middle
        // includes the marker row, although that row is not drawn.
        Draw(dst, x - (h == 1 ? w / 2 : h == 2 ? w : 0), y - (v == 1 ? Height() / 2 : 0), s, spacing);
    }

private:
    std::pair<int, int> Glyph(unsigned char ch) const
    {
        if (ch < 0x20 || ch > 0x7E) ch = '?';
        const size_t k = size_t(ch - 0x20);
        // A glyph is as wide as the gap to the next marker. The 95 characters from space to tilde
        // therefore need 96 markers, the last one closing the tilde.
        return {starts_[k], starts_[k + 1] - starts_[k]};
    }
    const Canvas& strip_;
    std::vector<int> starts_;
    uint32_t key_ = 0;
};

// Screens as the game lays them out

struct Library {
    std::map<int, const Canvas*> pictures;
    const Canvas& operator[](int id) const { return *pictures.at(id); }
};

Canvas MainMenu(const Library& p)
{
    // A copy, because the outlines must not get into picture 144, which the sheet also shows by
    // itself.
    Canvas c = p[144];
    const int rects[6][4] = {{109, 59, 107, 22}, {102, 83, 120, 22}, {142, 106, 44, 22},
                             {128, 133, 69, 22}, {110, 154, 107, 22}, {143, 204, 37, 22}};
    for (const auto& r : rects) Outline(c, r[0], r[1], r[2], r[3], Hex(0x00FFFF));
    return c;
}

void Corners(Canvas& c)
{
    Outline(c, 5, 36, 46, 23, Hex(0x00FFFF));
    Outline(c, 261, 36, 49, 23, Hex(0x00FFFF));
}

Canvas Help(const Library& p)
{
    Canvas c = p[145];
    BlitAll(c, p[120], 92, 54);
    // Keyed by its own top left pixel, so the background and the heading show through where it has
    // that colour.
    BlitKeyedAt(c, p[167], 0, 0, 320, 150, 0, 90, 0, 0);
    Corners(c);
    return c;
}

Canvas Options(const Library& p, const StripFont& f123)
{
    Canvas c = p[145];
    BlitAll(c, p[121], 92, 54);
    BlitAll(c, p[141], 120, 100);
    // Half of a travel of 41 pixels, cut to 20, puts this picture at x = 140.
    BlitAll(c, p[142], 120 + int(0.5 * 41), 97);
    f123.DrawAligned(c, 75, 101, "Volume:", 0, 1);
    f123.DrawAligned(c, 185, 101, "Sound:", 0, 1);
    // Picture 143 holds two 11 x 11 states side by side: source column 11 picks the right one,
    // column 0 the left one.
    Blit(c, p[143], 11, 0, 11, 11, 235, 96, false, 0);
    f123.DrawAligned(c, 125, 190, "Burst Balls:", 0, 1);
    f123.DrawAligned(c, 125, 167, "Hiding Balls:", 0, 1);
    FillRect(c, 60, 190, 310, 78, Hex(0x6B00DF), 255);
    f123.DrawAligned(c, 105, 140, "Background music:", 0, 1);
    FillRect(c, 80, 190, 310, 78, Hex(0x6B00DF), 255);
    Blit(c, p[143], 11, 0, 11, 11, 210, 134, false, 0);
    Blit(c, p[143], 0, 0, 11, 11, 200, 163, false, 0);
    Blit(c, p[143], 11, 0, 11, 11, 200, 186, false, 0);
    Corners(c);
    return c;
}

Canvas ScoreTable(const Library& p, const StripFont& f123)
{
    Canvas c = p[145];
    BlitAll(c, p[119], 92, 54);
    BlitAll(c, p[126], 4, 58);
    f123.DrawAligned(c, 22, 59, "Back", 0, 0);
    // Bars are filled before their text, as a later fill would tint the letters.
    FillRect(c, 275, 97, 40, 17, Hex(0xFA1E01), 100, true);
    f123.DrawAligned(c, 282, 99, "Clear", 0, 0);
    FillRect(c, 5, 97, 310, 17, Hex(0xFFD300), 100, true);
    f123.DrawAligned(c, 10, 107, "Tournament: Local till ...", 0, 1);
    const char* names[] = {"Player", "Ann", "Bob the Builder", "Zoe", "Quentin"};
    for (int i = 0; i < 5; ++i) {
        // Rows are 17 high and 18 apart, which leaves a line of background between them. The fifth
        // starts at 187 and ends at 203, clear of the bar at 218.
        const int y = 115 + 18 * i;
        if (i == 0) FillRect(c, 5, y, 310, 17, Hex(0x00A30F), 190, true);
        // Ranks and scores are aligned right, names and dates left, so that digits of different
        // lengths line up.
        f123.DrawAligned(c, 22, y + 10, std::to_string(i + 1), 2, 1);
        f123.DrawAligned(c, 32, y + 10, names[i], 0, 1);
        f123.DrawAligned(c, 220, y + 10, std::to_string(98765 / (i + 1)), 2, 1);
        f123.DrawAligned(c, 225, y + 10, "12/24/2026 18:05", 0, 1);
    }
    FillRect(c, 5, 218, 310, 17, Hex(0xFFD300), 100, true);
    f123.DrawAligned(c, 22, 228, "..", 2, 1);
    f123.DrawAligned(c, 32, 228, "Your  Score  :", 0, 1);
    f123.DrawAligned(c, 220, 228, "98765", 2, 1);
    Corners(c);
    return c;
}

Canvas Game(const Library& p, const StripFont& f139, const StripFont& f123, const StripFont& f132, int colour)
{
    Canvas c = p[169];
    const char* board[6] = {"oo......", "ooo..o..", "o...ooo.", "......o.", ".o......", "ooo....o"};
    // Cells are 28 pixels apart but a ball is 30 x 29, so neighbours overlap. The mask lets the
    // earlier ball show where the later one is transparent.
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col)
            if (board[row][col] == 'o') BlitMasked(c, p[109 + colour], 0, 0, 30, 29, 24 + 28 * col, 36 + 28 * row, 29);
    const char* piece[5] = {".....", "..o..", ".oXo.", "..o..", "....."};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const char ch = piece[i][j];
            if (ch == '.') continue;
            // The ball marked X takes the picture of colour 3, to stand out from the rest of the
            // piece. A piece that is itself of colour 3 takes the one of colour 0 instead.
            const int id = ch == 'X' ? (colour == 3 ? 104 : 107) : 104 + colour;
            BlitMasked(c, p[id], 0, 0, 13, 12, 265 + 10 * j, 141 + 10 * i, 12);
        }
    f139.DrawAligned(c, 163, 23, "123456", 0, 1);
    f139.DrawAligned(c, 256, 23, "2430", 0, 1);
    f123.DrawAligned(c, 285, 70, "15", 1, 1);
    f123.DrawAligned(c, 297, 230, "271", 1, 1);
    // Frame 7 of the strip starts at column 131 * 7 = 917. Its colours fill rows 0 to 7 and its
    // mask rows 8 to 15.
    BlitMasked(c, p[135], 131 * 7, 0, 131, 8, 50, 220, 8);
    // This picture's key colour is read at (0, 19), unlike its two neighbours, which have it in
    // the corner.
    BlitKeyedAt(c, p[131], 0, 0, 13, 22, 185, 220, 0, 19);
    BlitKeyedAt(c, p[130], 0, 0, 18, 22, 207, 220, 0, 0);
    BlitKeyedAt(c, p[129], 0, 0, 18, 22, 234, 220, 0, 0);
    // The text varies with the colour, so the sheet shows font 132 with both messages.
    f132.DrawAligned(c, 160, 120, colour == 2 ? "Level 1" : "Game is Paused!", 1, 1);
    return c;
}

Canvas Tournaments(const Library& p, const StripFont& f123, const StripFont& f127)
{
    Canvas c(320, 240, Hex(0x000000));
    Outline(c, 0, 0, 320, 240, Hex(0xFFFFFF));
    FillRect(c, 5, 7, 310, 17, Hex(0xFFD300), 100, true);
    f123.DrawAligned(c, 7, 9, "Tournaments:", 0, 0);
    Blit(c, p[128], 0, 0, 11, 11, 280, 10, false, 0);
    Blit(c, p[128], 11, 0, 11, 11, 300, 10, false, 0);
    FillRect(c, 5, 30, 310, 17, Hex(0x00A30F), 190, true);
    f123.DrawAligned(c, 7, 32, "0. Local  Hall of Fame  till  ...", 0, 0);
    FillRect(c, 5, 49, 310, 17, Hex(0x646464), 190, true);
    f123.DrawAligned(c, 7, 51, "1. 4711  Winter Cup  till  01/31/2027 23:59", 0, 0);
    // The keyboard of the login dialog, as the keyboard lays it out.
    const int x = 92, y = 130;
    const char* rows[4] = {"\\1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
    const int indent[4] = {0, 30, 40, 50};
    const char* special[4] = {"", "Caps", "Shift", "Space"};
    for (int r = 0; r < 4; ++r) {
        const int centre = y + 14 * r;
        if (r > 0) {
            // The special key fills the row's indent less one pixel: for "Caps", 29 of 30, so a
            // gap of one pixel remains before the first letter key.
            FillRect(c, x - 6, centre - 6, indent[r] - 1, 13, Hex(0xC8C8C8), 120, true);
            f127.DrawAligned(c, x - 3, centre, special[r], 0, 1, 0);
        }
        for (int i = 0; rows[r][i]; ++i) {
            // Keys are 13 wide and 14 apart. In the second row, with indent 30, the first starts
            // at 92 - 6 + 30 = 116 and the next at 130.
            const int left = x - 6 + indent[r] + 14 * i;
            FillRect(c, left, centre - 6, 13, 13, Hex(0xC8C8C8), 120, true);
            f127.DrawAligned(c, left + 7, centre, std::string(1, rows[r][i]), 1, 1, 0);
        }
    }
    FillRect(c, x + 176, y - 6, 19, 13, Hex(0xC8C8C8), 120, true);
    f127.DrawAligned(c, x + 185, y, "BS", 1, 1, 0);
    Outline(c, 90, 86, 225, 21, Hex(0xC8C8C8));
    f123.Draw(c, 92, 88, "Quillo_Player42", 0);
    FillRect(c, 5, 211, 40, 20, Hex(0xFFFFFF), 150, true);
    f123.DrawAligned(c, 10, 223, "Menu", 0, 1);
    FillRect(c, 65, 211, 80, 20, Hex(0xFFFFFF), 150, true);
    f123.DrawAligned(c, 70, 223, "Synchronize...", 0, 1);
    return c;
}

// Sheet layout

class Sheet {
public:
    // The height is a fixed budget from which Result cuts the used part. Paste drops what lies
    // below it without a message, so a sheet that grows past 12000 rows needs a larger number.
    explicit Sheet(int width) : canvas_(width, 12000, Hex(0x303038)), label_("DejaVuSans.ttf", 13) {}

    void Place(const Canvas& item, const std::string& caption, int zoom = kZoom)
    {
        const Canvas big = item.Scaled(zoom);
        // Wraps when the picture would reach into the right margin of 10. At the start of a row it
        // is placed even if it is too wide, since a new row would not help. The caption's width is
        // not considered.
        if (x_ + big.Width() > canvas_.Width() - 10 && x_ > 10) NewRow();
        canvas_.Paste(big, x_, y_);
        const TextBitmap t = label_.Line(caption);
        canvas_.BlendCoverage(x_, y_ + big.Height() + 3, t.coverage, t.width, t.height, Hex(0xFFFFFF));
        // Advances by the wider of picture and caption, so that a long caption under a small
        // picture does not run into the next one.
        x_ += std::max(big.Width(), t.width) + 16;
        rowHeight_ = std::max(rowHeight_, big.Height() + t.height + 10);
    }
    void NewRow()
    {
        x_ = 10;
        y_ += rowHeight_ + 8;
        rowHeight_ = 0;
    }
    Canvas Result()
    {
        // Closes the last row first, because y_ does not include its height until then.
        NewRow();
        return canvas_.Crop(0, 0, canvas_.Width(), y_);
    }

private:
    Canvas canvas_;
    TextRenderer label_;
    int x_ = 10, y_ = 10, rowHeight_ = 0;
};

Canvas Waveform(const std::vector<int16_t>& s)
{
    // One column stands for 40 samples, which is 5 ms at 8000 Hz, but even the shortest sound gets
    // 40 columns.
    const int w = std::max(40, int(s.size() / 40)), h = 40;
    Canvas c(w, h, Hex(0x101018));
    for (int x = 0; x < w; ++x) {
        int lo = 0, hi = 0;
        // Neighbouring columns share their bounds, so no sample is skipped or used twice. With 500
        // samples in 40 columns, the first takes 0 to 11 and the second 12 to 24.
        for (size_t i = size_t(x) * s.size() / size_t(w); i < size_t(x + 1) * s.size() / size_t(w); ++i)
            lo = std::min<int>(lo, s[i]), hi = std::max<int>(hi, s[i]);
        // Both extremes start at 0, so the bar touches the middle line and silence still leaves
        // one pixel. A sample of -32768 leads to y = 20 + 20 = 40, which the clamp brings back to
        // row 39.
        for (int y = h / 2 - hi * (h / 2) / 32768; y <= h / 2 - lo * (h / 2) / 32768; ++y)
            c.Blend(x, std::clamp(y, 0, h - 1), Hex(0x7FE0A0), 1);
    }
    return c;
}

}  // namespace

bool WriteContactSheet(const std::string& path, const std::vector<PictureAsset>& pictures,
                       const std::vector<SoundAsset>& sounds, const std::vector<MusicAsset>& music)
{
    Library lib;
    // If two pictures share an id, the later one is used.
    for (const PictureAsset& a : pictures) lib.pictures[a.id] = &a.picture;
    const StripFont f123(lib[123]), f127(lib[127]), f132(lib[132]), f139(lib[139]);
    Sheet sheet(2000);
    // The screens at their real size first, to judge legibility; then everything at 2x.
    sheet.Place(MainMenu(lib), "1x", 1);
    sheet.Place(Help(lib), "1x", 1);
    sheet.Place(Options(lib, f123), "1x", 1);
    sheet.Place(ScoreTable(lib, f123), "1x", 1);
    sheet.Place(Game(lib, f139, f123, f132, 2), "1x", 1);
    sheet.Place(Tournaments(lib, f123, f127), "1x", 1);
    sheet.NewRow();
    sheet.Place(MainMenu(lib), "144 main menu (cyan: button rectangles)");
    sheet.Place(Help(lib), "145 + 120 + 167 help screen");
    sheet.Place(Options(lib, f123), "145 + 121 + 141/142/143 options, font 123");
    sheet.NewRow();
    sheet.Place(ScoreTable(lib, f123), "145 + 119 + 126 score table, font 123");
    sheet.Place(Game(lib, f139, f123, f132, 2), "169 game: balls, dots, time bar, buttons, fonts");
    sheet.Place(Tournaments(lib, f123, f127), "128 arrows, fonts 123 and 127 (keyboard)");
    sheet.NewRow();
    sheet.Place(Game(lib, f139, f123, f132, 3), "169 game, colour 3 (anchor uses colour 0)");
    sheet.Place(Game(lib, f139, f123, f132, 0), "169 game, colour 0");
    sheet.Place(Game(lib, f139, f123, f132, 1), "169 game, colour 1");
    sheet.NewRow();
    for (const PictureAsset& a : pictures) {
        // Full-screen pictures get a row of their own further down.
        if (a.picture.Width() >= 320 && a.picture.Height() >= 150) continue;
        // The font strips and the frames of 135 are too wide to show whole, so they are cut into
        // pieces below.
        if (a.id == 123 || a.id == 127 || a.id == 132 || a.id == 139 || a.id == 135) continue;
        sheet.Place(a.picture, std::to_string(a.id));
    }
    sheet.NewRow();
    for (int f = 0; f < 23; f += 1) {
        sheet.Place(lib[135].Crop(131 * f, 0, 131, 16), "135/" + std::to_string(f));
        // Six frames to a row. The wrapping in Place alone would let a seventh in.
        if (f % 6 == 5) sheet.NewRow();
    }
    sheet.NewRow();
    for (int id : {144, 145, 169, 167}) sheet.Place(lib[id], std::to_string(id));
    sheet.NewRow();
    for (int id : {123, 127, 132, 139}) {
        const Canvas& strip = lib[id];
        // At double size 960 columns take 1920 pixels, which fits the sheet's width of 2000 with
        // its margins. The last piece is whatever remains.
        for (int x = 0; x < strip.Width(); x += 960) {
            sheet.Place(strip.Crop(x, 0, std::min(960, strip.Width() - x), strip.Height()),
                        std::to_string(id) + " strip from column " + std::to_string(x));
            sheet.NewRow();
        }
    }
    // At 8000 Hz a millisecond is 8 samples, hence the division by 8 in the caption.
    for (const SoundAsset& s : sounds)
        sheet.Place(Waveform(s.samples), std::to_string(s.id) + " " + s.what + " (" +
                                             std::to_string(s.samples.size() / 8) + " ms)");
    sheet.NewRow();
    // A module has no picture, so a small black square carries its caption.
    for (const MusicAsset& m : music)
        sheet.Place(Canvas(4, 4), std::to_string(m.id) + " " + m.what + ", " + std::to_string(m.module.size()) + " bytes");
    return WritePng(path, sheet.Result());
}

}  // namespace assetgen
