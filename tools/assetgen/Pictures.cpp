// Every picture of the game except the font strips.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Assets.h"
#include "Shading.h"
#include "TextRenderer.h"
#include "Theme.h"

namespace assetgen {
namespace {

using namespace theme;

constexpr int kScreenW = 320, kScreenH = 240;

// Text

enum class Align { Left, Centre, Right };

int CapHeight(const TextRenderer& r) { return r.Glyph('H').top; }

// Draws one line with its baseline at `baseline`; x is the left edge, centre or right edge.
void Text(Canvas& c, const TextRenderer& r, const std::string& s, float x, int baseline, Rgb ink,
          Align align = Align::Centre, float shadow = 0.85f)
{
    const TextBitmap t = r.Line(s);
    int left = int(std::lround(x));
    if (align == Align::Centre) left = int(std::lround(x - t.width / 2.0f));
    if (align == Align::Right) left = int(std::lround(x)) - t.width;
    const int top = baseline - t.baseline;
    if (shadow > 0) c.BlendCoverage(left + 1, top + 1, t.coverage, t.width, t.height, kShadow, shadow);
    c.BlendCoverage(left, top, t.coverage, t.width, t.height, ink);
}

// Centres a caption in a rectangle, by its capital height.
void Caption(Canvas& c, const TextRenderer& r, const std::string& s, float left, float top, float w,
             float h, Rgb ink)
{
    const int baseline = int(std::lround(top + (h + CapHeight(r)) / 2.0f));
    Text(c, r, s, left + w / 2.0f, baseline, ink);
}

// Alpha of mask pixels comes in 32 steps so that the palette has room for the colours.
constexpr int kAlphaSteps = 31;
float MaskGrey(float alpha) { return std::round(std::round(alpha * kAlphaSteps) * 255.0f / kAlphaSteps); }

std::vector<uint32_t> MaskGreys()
{
    std::vector<uint32_t> greys;
    for (int q = 0; q <= kAlphaSteps; ++q) {
        const uint32_t g = uint32_t(std::lround(q * 255.0f / kAlphaSteps));
        greys.push_back((g << 16) | (g << 8) | g);
    }
    return greys;
}

// A shaded ball with a soft shadow: colour in rows 0..h-1, its mask in rows h..2h-1. Pixels that
// the mask leaves out are black, the key colour at (0, 0).
void DrawMaskedBall(Canvas& c, Rgb base, int w, int h, float cx, float cy, float radius,
                    float shadowOffset)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = std::hypot(px - cx, py - cy);
            const float ds = std::hypot(px - cx - shadowOffset, py - cy - shadowOffset);
            const float sphere = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
            const float shade = 0.42f * std::clamp((radius + 1.0f - ds) / 2.0f, 0.0f, 1.0f);
            const float alpha = sphere + shade * (1.0f - sphere);
            const float grey = MaskGrey(alpha);
            Rgb colour = kKeyBlack;
            if (grey > 0) {
                const Rgb ball = SphereShade(base, (px - cx) / radius, (py - cy) / radius);
                const Rgb dark = Hex(0x0E0E18);
                colour = sphere > 0 ? Mix(dark, ball, sphere / alpha) : dark;
            }
            c.Set(x, y, colour);
            c.Set(x, y + h, {grey, grey, grey});
        }
}

PictureAsset Ball(int id, int colour)
{
    Canvas c(30, 58);
    DrawMaskedBall(c, kBall[colour], 30, 29, 14.5f, 14.0f, 13.4f, 1.4f);
    std::vector<uint32_t> exact = MaskGreys();
    return {id, true, c, exact, "ball, colour " + std::to_string(colour) + ", mask below"};
}

PictureAsset Dot(int id, int colour)
{
    // 13 x 12 dot, its mask in rows 12..23; row 24 is unused and transparent.
    Canvas c(13, 25);
    DrawMaskedBall(c, kBall[colour], 13, 12, 6.3f, 5.8f, 4.7f, 0.8f);
    return {id, true, c, MaskGreys(), "preview dot, colour " + std::to_string(colour) + ", mask below"};
}

// Backgrounds

Canvas Sky()
{
    Canvas c(kScreenW, kScreenH);
    c.VerticalGradient(0, kScreenH, kSkyTop, kSkyBottom);
    return c;
}

// A few big soft bubbles in the ball colours, for decoration outside the working areas.
void Bubble(Canvas& c, float cx, float cy, float r, int colour, float opacity)
{
    c.FillShape([=](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
                [=](float x, float y) { return SphereShade(kBall[colour], (x - cx) / r, (y - cy) / r); },
                opacity);
}

// A rounded button with a lit top, a dark rim and its caption.
void Button(Canvas& c, const TextRenderer& font, const std::string& caption, float left, float top,
            float w, float h, Rgb face)
{
    const float radius = h / 2.0f - 1.0f;
    const auto shape = [=](float x, float y) { return RoundedBox(x, y, left, top, w, h, radius); };
    c.FillShape([=](float x, float y) { return RoundedBox(x, y, left + 1, top + 2, w, h, radius); },
                kShadow, 0.6f);
    c.FillShape(shape, [=](float, float y) {
        const float t = (y - top) / h;
        return Mix(Mix(face, Hex(0xFFFFFF), 0.35f), Scale(face, 0.65f), t);
    });
    c.StrokeShape(shape, 1.0f, Scale(face, 0.45f));
    c.FillShape([=](float x, float y) {
        return RoundedBox(x, y, left + 3, top + 2, w - 6, h / 2.0f - 2, radius - 2);
    }, Hex(0xFFFFFF), 0.18f);
    Caption(c, font, caption, left, top, w, h, kInk);
}

PictureAsset MainMenuBackground()
{
    Canvas c = Sky();
    Bubble(c, 28, 200, 22, 0, 0.55f);
    Bubble(c, 292, 206, 18, 1, 0.55f);
    Bubble(c, 46, 112, 12, 2, 0.45f);
    Bubble(c, 276, 104, 14, 3, 0.45f);
    Bubble(c, 22, 40, 9, 1, 0.4f);
    Bubble(c, 300, 34, 10, 0, 0.4f);
    TextRenderer title("DejaVuSans-Bold.ttf", 34);
    Text(c, title, "Quillo", 160, 48, kGold);

    TextRenderer font("DejaVuSans-Bold.ttf", 13);
    struct Item {
        const char* caption;
        int x, y, w, h;
        Rgb face;
    };
    // The rectangles of the menu's invisible buttons; each caption is painted inside its own.
    const Item items[] = {
        {"Start game", 109, 59, 107, 22, Hex(0xD8541E)}, {"Hall of Fame", 102, 83, 120, 22, Hex(0x2E6FD0)},
        {"Help", 142, 106, 44, 22, Hex(0x2E6FD0)},       {"Options", 128, 133, 69, 22, Hex(0x2E6FD0)},
        {"Tournament", 110, 154, 107, 22, Hex(0x14946E)}, {"Exit", 143, 204, 37, 22, Hex(0x7A3E9E)},
    };
    // Drawn one pixel inside the rectangle: Options and Tournament overlap by a row.
    for (const Item& i : items) Button(c, font, i.caption, i.x + 1, i.y + 1, i.w - 2, i.h - 2, i.face);
    return {144, false, c, {}, "main menu background with its six buttons"};
}

// A pill-shaped ball with a word on it.
void LabelledBall(Canvas& c, const TextRenderer& font, const std::string& word, float x, float y,
                  float w, float h, int colour)
{
    const float cx = x + w / 2, cy = y + h / 2, rx = w / 2 - 0.5f, ry = h / 2 - 0.5f;
    c.FillShape([=](float px, float py) { return Ellipse(px, py, cx + 1, cy + 1.5f, rx, ry); }, kShadow, 0.6f);
    c.FillShape([=](float px, float py) { return Ellipse(px, py, cx, cy, rx, ry); },
                [=](float px, float py) {
                    return SphereShade(kBall[colour], (px - cx) / rx, (py - cy) / ry);
                });
    Caption(c, font, word, x, y, w, h, kInk);
}

Canvas SubScreenBackground()
{
    Canvas c = Sky();
    // Top band; everything below y 34 is the plain gradient, so that pictures drawn without a
    // key colour (the arrow, the slider, the switches) can carry the background they sit on.
    c.FillShape([](float x, float y) { return RoundedBox(x, y, -8, -8, 336, 38, 8); },
                [](float, float y) { return Mix(Hex(0x3A2C86), Hex(0x241A5C), y / 30.0f); });
    c.FillShape([](float x, float y) { return RoundedBox(x, y, -8, 29, 336, 1.5f, 0.5f); }, kGold, 0.8f);
    TextRenderer title("DejaVuSans-Bold.ttf", 20);
    Text(c, title, "Quillo", 160, 22, kGold);
    Bubble(c, 20, 14, 7, 0, 0.9f);
    Bubble(c, 40, 18, 5, 1, 0.9f);
    Bubble(c, 300, 14, 7, 2, 0.9f);
    Bubble(c, 280, 18, 5, 3, 0.9f);
    TextRenderer font("DejaVuSans-Bold.ttf", 12);
    LabelledBall(c, font, "Menu", 5, 36, 46, 23, 0);
    LabelledBall(c, font, "Start", 261, 36, 49, 23, 1);
    return c;
}

PictureAsset Heading(int id, const std::string& words, const Canvas& under)
{
    // Painted over the part of the sub-screen background it covers, so its corners match.
    Canvas c = under.Crop(92, 54, 139, 36);
    const auto plate = [](float x, float y) { return RoundedBox(x, y, 1, 1, 137, 34, 9); };
    c.FillShape(plate, [](float, float y) { return Mix(Hex(0x4A3A9E), Hex(0x231A5A), y / 36.0f); }, 0.9f);
    c.StrokeShape(plate, 1.5f, kGold);
    TextRenderer font("DejaVuSans-Bold.ttf", words.size() > 8 ? 18 : 21);
    Caption(c, font, words, 0, 0, 139, 36, kGold);
    return {id, false, c, {}, "heading \"" + words + "\""};
}

PictureAsset Logo()
{
    Canvas c(76, 90, kKeyBlack);
    const float r = 13.0f;
    const float centres[4][2] = {{24, 20}, {52, 20}, {24, 47}, {52, 47}};
    for (int i = 0; i < 4; ++i) {
        const float cx = centres[i][0], cy = centres[i][1];
        c.FillShape([=](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
                    [=](float x, float y) { return SphereShade(kBall[i], (x - cx) / r, (y - cy) / r); });
    }
    TextRenderer font("DejaVuSans-Bold.ttf", 19);
    Text(c, font, "Quillo", 38, 82, kGold, Align::Centre, 0.0f);
    return {108, true, c, {}, "splash logo on black"};
}

// One shortcut: the keys in gold, then what they do, the pair centred on cx.
void Shortcut(Canvas& c, const TextRenderer& keyFont, const TextRenderer& font, const std::string& keys,
              const std::string& does, float cx, int baseline)
{
    constexpr int kGap = 5;
    const int keyWidth = keyFont.Line(keys).width, width = keyWidth + kGap + font.Line(does).width;
    const float left = cx - width / 2.0f;
    Text(c, keyFont, keys, left, baseline, kGold, Align::Left);
    Text(c, font, does, left + float(keyWidth + kGap), baseline, kInk, Align::Left);
}

PictureAsset HelpText()
{
    Canvas c(320, 150, kKeyBlack);
    TextRenderer font("DejaVuSans-Bold.ttf", 11);
    TextRenderer keyFont("DejaVuSans-Bold.ttf", 10);
    TextRenderer small("DejaVuSans.ttf", 10);
    const char* lines[] = {
        "Tap the piece on the right to turn it.",
        "Tap a free cell to drop the piece there.",
        "Fill a 3 x 3 block and it bursts for points.",
        "Burst quickly: the multiplier sinks to 1.",
        "Empty the board for a big bonus.",
        "Place the level's pieces within 90 seconds.",
        "No room for your piece? The game is over.",
    };
    int baseline = 11;
    for (const char* line : lines) {
        Text(c, font, line, 160, baseline, kInk);
        baseline += 13;
    }
    // The keyboard's shortcuts, as the README lists them.
    Shortcut(c, keyFont, small, "P, Space", "pause", 82, 104);
    Shortcut(c, keyFont, small, "M", "sound on or off", 236, 104);
    Shortcut(c, keyFont, small, "Esc", "menu or back", 82, 116);
    Shortcut(c, keyFont, small, "F11, Alt+Enter", "full screen", 236, 116);
    Shortcut(c, keyFont, small, "Arrows, Enter", "choose and press a menu button", 160, 128);
    Text(c, small, "Pictures, music and sounds: CC-BY-SA-4.0", 160, 143, kGold);
    // The key colour must not occur in the text: lift anything that came out pure black.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (Pack(c.Get(x, y)) != 0 && Pack(c.Get(x, y)) < 0x040404) c.Set(x, y, Hex(0x080808));
    return {167, true, c, {0x000000}, "help text and shortcuts, keyed on its black top-left pixel"};
}

// Game background

constexpr int kBoardX = 24, kBoardY = 36, kCell = 28;

void Field(Canvas& c, float x, float y, float w, float h)
{
    const auto box = [=](float px, float py) { return RoundedBox(px, py, x, y, w, h, 4); };
    c.FillShape(box, Hex(0x0A0E20), 0.85f);
    c.StrokeShape(box, 1.0f, Hex(0x5A6AA8), 0.9f);
}

void SmallCaption(Canvas& c, const TextRenderer& font, const std::string& s, float cx, int baseline)
{
    Text(c, font, s, cx, baseline, kGold, Align::Centre, 0.9f);
}

PictureAsset GameBackground()
{
    Canvas c(kScreenW, kScreenH);
    c.VerticalGradient(0, kScreenH, Hex(0x1A1650), Hex(0x081A38));
    TextRenderer title("DejaVuSans-Bold.ttf", 20);
    Text(c, title, "Quillo", 12, 26, kGold, Align::Left);
    TextRenderer caption("DejaVuSans-Bold.ttf", 8);

    // Counters at the top: best score from x 163, score from x 256, centred on y 23.
    // Both fields end two rows above the board's frame, so neither is cut off by it.
    SmallCaption(c, caption, "BEST", 192, 11);
    Field(c, 159, 14, 68, 16);
    SmallCaption(c, caption, "SCORE", 285, 11);
    Field(c, 252, 14, 65, 16);

    // Board: a frame and one well per cell, each exactly on its 28-pixel cell.
    const auto frame = [](float x, float y) { return RoundedBox(x, y, 19, 33, 234, 176, 7); };
    c.FillShape(frame, Hex(0x0C1230), 0.9f);
    c.StrokeShape(frame, 1.5f, Hex(0x6E7EC0));
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 6; ++row) {
            const float x = float(kBoardX + kCell * col), y = float(kBoardY + kCell * row);
            const auto well = [=](float px, float py) { return RoundedBox(px, py, x + 1, y + 1, 26, 26, 5); };
            c.FillShape(well, [=](float, float py) {
                return Mix(Hex(0x0A0F2A), Hex(0x232C5E), (py - y) / kCell);
            });
            c.StrokeShape(well, 1.0f, Hex(0x3A4684), 0.8f);
        }

    // Right column: pieces left (centred on 285, 70), the preview, the multiplier (297, 230).
    // Captions and frames keep 2 px clear of the picture's edges; the multiplier's caption is
    // wider than its box, so both end at the same right edge.
    SmallCaption(c, caption, "PIECES LEFT", 286, 50);
    Field(c, 261, 55, 50, 30);
    SmallCaption(c, caption, "PIECE", 289, 133);
    Field(c, 261, 137, 56, 60);
    Text(c, caption, "MULTIPLIER", 317, 215, kGold, Align::Right, 0.9f);
    Field(c, 275, 219, 42, 18);

    // Bottom panel with the time bar's trough (50, 220) and the three buttons from x 185.
    const auto panel = [](float x, float y) { return RoundedBox(x, y, 19, 213, 238, 24, 6); };
    c.FillShape(panel, kPanel);
    c.StrokeShape(panel, 1.0f, Hex(0x5A6AA8));
    SmallCaption(c, caption, "TIME", 34, 227);
    return {169, false, c, {}, "game background: board, counters, preview, time bar, buttons"};
}

// Game controls

// A strip of frames of the level clock: frame k shows (22 - k) / 22 of the time left.
PictureAsset TimeBar()
{
    constexpr int kFrames = 23, kW = 131, kH = 8;
    Canvas c(kW * kFrames, kH * 2);
    for (int f = 0; f < kFrames; ++f) {
        const float left = float((kFrames - 1 - f)) / (kFrames - 1);
        const float fill = left * kW;
        const Rgb colour = left > 0.5f ? Mix(Hex(0xF4C41C), Hex(0x18B46E), (left - 0.5f) * 2)
                                       : Mix(Hex(0xE4371B), Hex(0xF4C41C), left * 2);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float trough = std::clamp(0.5f - RoundedBox(px, py, 0, 0, kW, kH, 4), 0.0f, 1.0f);
                const float bar = fill > 0 ? std::clamp(0.5f - RoundedBox(px, py, 0, 0, std::max(fill, 8.0f), kH, 4), 0.0f, 1.0f) *
                                                 std::clamp(fill - x, 0.0f, 1.0f)
                                           : 0.0f;
                const float alpha = bar + 0.6f * trough * (1 - bar);
                const float grey = MaskGrey(alpha);
                Rgb col = kKeyBlack;
                if (grey > 0) {
                    const Rgb lit = Mix(Mix(colour, Hex(0xFFFFFF), 0.3f), Scale(colour, 0.75f), py / kH);
                    const Rgb dark = Hex(0x06081A);
                    col = bar > 0 ? Mix(dark, lit, bar / alpha) : dark;
                }
                c.Set(f * kW + x, y, col);
                c.Set(f * kW + x, y + kH, {grey, grey, grey});
            }
    }
    return {135, true, c, MaskGreys(), "time bar: 23 frames full to empty, mask below"};
}

// A 13 x 13 button plate at (ox, 0) over the game's bottom panel; the rest is the key colour.
void Plate(Canvas& c, int ox, Rgb face)
{
    const auto box = [=](float x, float y) { return RoundedBox(x, y, ox, 0, 13, 13, 3.5f); };
    Canvas under(c.Width(), c.Height(), kPanel);
    under.FillShape(box, [=](float, float y) { return Mix(Mix(face, Hex(0xFFFFFF), 0.3f), Scale(face, 0.7f), y / 13); });
    under.StrokeShape(box, 1.0f, Scale(face, 0.4f));
    for (int y = 0; y < 13; ++y)
        for (int x = ox; x < ox + 13; ++x)
            if (0.5f - box(x + 0.5f, y + 0.5f) > 0) c.Set(x, y, under.Get(x, y));
}

// Icon ink on a plate: blended against the plate pixels only.
void Icon(Canvas& c, const Sdf& shape, Rgb ink)
{
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < c.Width(); ++x) {
            if (Pack(c.Get(x, y)) == Pack(kKeyMagenta)) continue;
            const float cover = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            c.Blend(x, y, ink, cover);
        }
}

float Segment(float x, float y, float ax, float ay, float bx, float by, float r)
{
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t) - r;
}

float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy)
{
    // Signed distance to a triangle given clockwise or anticlockwise.
    const auto edge = [&](float x0, float y0, float x1, float y1) {
        const float ex = x1 - x0, ey = y1 - y0, l = std::hypot(ex, ey);
        return ((x - x0) * ey - (y - y0) * ex) / l;
    };
    const float e0 = edge(ax, ay, bx, by), e1 = edge(bx, by, cx, cy), e2 = edge(cx, cy, ax, ay);
    const float s = (e0 + e1 + e2) > 0 ? 1.0f : -1.0f;
    return -std::min({e0 * s, e1 * s, e2 * s});
}

float Speaker(float x, float y, float ox)
{
    const float body = RoundedBox(x, y, ox + 2.5f, 4.5f, 2.5f, 4, 0.3f);
    const float cone = Triangle(x, y, ox + 4.5f, 4.5f, ox + 7.5f, 2.0f, ox + 7.5f, 11.0f);
    const float cone2 = Triangle(x, y, ox + 4.5f, 8.5f, ox + 7.5f, 2.0f, ox + 7.5f, 11.0f);
    return std::min({body, cone, cone2});
}

PictureAsset SoundButton()
{
    Canvas c(36, 22, kKeyMagenta);
    Plate(c, 0, Hex(0x2E6FD0));
    Plate(c, 18, Hex(0x6A6A7A));
    Icon(c, [](float x, float y) {
        if (x >= 18) return 9.0f;
        const float wave = std::fabs(std::hypot(x - 6.5f, y - 6.5f) - 3.6f) - 0.55f;
        const float arc = std::max(wave, 8.2f - x);
        return std::min(Speaker(x, y, 0), arc);
    }, kInk);
    Icon(c, [](float x, float y) {
        if (x < 18) return 9.0f;
        const float cross = std::min(Segment(x, y, 26.5f, 4.5f, 30.0f, 8.5f, 0.6f),
                                     Segment(x, y, 26.5f, 8.5f, 30.0f, 4.5f, 0.6f));
        return std::min(Speaker(x, y, 18), cross);
    }, kInk);
    return {129, true, c, {Pack(kKeyMagenta)}, "sound button: on | muted (two 18 x 22 frames)"};
}

PictureAsset PauseButton()
{
    Canvas c(36, 22, kKeyMagenta);
    Plate(c, 0, Hex(0x2E6FD0));
    Plate(c, 18, Hex(0xD8841E));
    Icon(c, [](float x, float y) {
        if (x >= 18) return 9.0f;
        return std::min(RoundedBox(x, y, 3.5f, 3, 2.2f, 7, 0.4f), RoundedBox(x, y, 7.3f, 3, 2.2f, 7, 0.4f));
    }, kInk);
    Icon(c, [](float x, float y) {
        if (x < 18) return 9.0f;
        return Triangle(x, y, 22.5f, 3.0f, 22.5f, 10.0f, 28.8f, 6.5f);
    }, kInk);
    return {130, true, c, {Pack(kKeyMagenta)}, "pause button: pause | paused (two 18 x 22 frames)"};
}

PictureAsset ExitButton()
{
    Canvas c(13, 22, kKeyMagenta);
    Plate(c, 0, Hex(0xC0392B));
    Icon(c, [](float x, float y) {
        return std::min(Segment(x, y, 4, 4, 9, 9, 0.8f), Segment(x, y, 4, 9, 9, 4, 0.8f));
    }, kInk);
    return {131, true, c, {Pack(kKeyMagenta)}, "exit button, key colour at (0, 19)"};
}

// Controls of the other screens, each painted on the background it is drawn over.

PictureAsset BackArrow(const Canvas& under)
{
    Canvas c = under.Crop(4, 58, 15, 15);
    c.FillShape([](float x, float y) { return std::hypot(x - 7.5f, y - 7.5f) - 7.0f; },
                [](float x, float y) { return SphereShade(kBall[0], (x - 7.5f) / 7, (y - 7.5f) / 7); });
    c.FillShape([](float x, float y) {
        return std::min(Triangle(x, y, 3.0f, 7.5f, 7.5f, 3.5f, 7.5f, 11.5f), RoundedBox(x, y, 7, 6, 5, 3, 0.5f));
    }, kInk);
    return {126, true, c, {}, "back arrow on the sub-screen background"};
}

PictureAsset UpDownArrows()
{
    // Over the tournament screen's title bar: gold at opacity 100 on black.
    const Rgb bar = Scale(Hex(0xFFD300), 100.0f / 255.0f);
    Canvas c(22, 11, bar);
    const auto up = [](float x, float y) { return Triangle(x, y, 5.5f, 1.5f, 10.0f, 9.0f, 1.0f, 9.0f); };
    const auto down = [](float x, float y) { return Triangle(x, y, 16.5f, 9.5f, 12.0f, 2.0f, 21.0f, 2.0f); };
    c.FillShape([&](float x, float y) { return std::min(up(x, y), down(x, y)) - 1.0f; }, kShadow);
    c.FillShape([&](float x, float y) { return std::min(up(x, y), down(x, y)); }, kInk);
    return {128, true, c, {}, "up and down arrows, 11 x 11 each"};
}

PictureAsset SliderTrack(const Canvas& under)
{
    Canvas c = under.Crop(120, 100, 48, 4);
    const auto groove = [](float x, float y) { return RoundedBox(x, y, 0, 0, 48, 4, 2); };
    c.FillShape(groove, Hex(0x080A1C));
    c.FillShape([](float x, float y) { return RoundedBox(x, y, 1, 2.5f, 46, 1.5f, 0.7f); }, Hex(0x6E7EC0), 0.6f);
    return {141, true, c, {}, "volume slider track"};
}

PictureAsset SliderKnob(const Canvas& under)
{
    Canvas c = under.Crop(140, 97, 7, 10);
    const auto knob = [](float x, float y) { return RoundedBox(x, y, 0, 0, 7, 10, 2.5f); };
    c.FillShape(knob, [](float x, float) { return Mix(Hex(0xFFE9A0), Hex(0xC8901E), x / 7); });
    c.StrokeShape(knob, 1.0f, Hex(0x5A3A08));
    return {142, true, c, {}, "volume slider knob"};
}

PictureAsset Switch(const Canvas& under)
{
    // Off on the left, on on the right; drawn over the background row where the switches sit.
    Canvas c(22, 11);
    c.Paste(under.Crop(235, 96, 11, 11), 0, 0);
    c.Paste(under.Crop(235, 96, 11, 11), 11, 0);
    for (int s = 0; s < 2; ++s) {
        const float ox = 11.0f * s;
        const auto box = [=](float x, float y) { return RoundedBox(x, y, ox, 0, 11, 11, 2.5f); };
        const Rgb face = s ? Hex(0x18B07E) : Hex(0x3A3F5A);
        c.FillShape(box, [=](float, float y) { return Mix(Mix(face, Hex(0xFFFFFF), 0.3f), Scale(face, 0.7f), y / 11); });
        c.StrokeShape(box, 1.0f, Hex(0xC8CCE0));
    }
    c.FillShape([](float x, float y) {
        return std::min(Segment(x, y, 13.5f, 5.5f, 15.5f, 8.0f, 0.8f), Segment(x, y, 15.5f, 8.0f, 19.5f, 2.8f, 0.8f));
    }, kInk);
    c.FillShape([](float x, float y) { return std::fabs(std::hypot(x - 5.5f, y - 5.5f) - 2.4f) - 0.5f; },
                Hex(0x9AA0C0));
    return {143, true, c, {}, "switch: off | on (11 x 11 each)"};
}

}  // namespace

std::vector<PictureAsset> MakePictures()
{
    std::vector<PictureAsset> out;
    for (int i = 0; i < 4; ++i) out.push_back(Dot(104 + i, i));
    out.push_back(Logo());
    for (int i = 0; i < 4; ++i) out.push_back(Ball(109 + i, i));
    const Canvas sub = SubScreenBackground();
    out.push_back(Heading(119, "Hall of Fame", sub));
    out.push_back(Heading(120, "Help", sub));
    out.push_back(Heading(121, "Options", sub));
    out.push_back(BackArrow(sub));
    out.push_back(UpDownArrows());
    out.push_back(SoundButton());
    out.push_back(PauseButton());
    out.push_back(ExitButton());
    out.push_back(TimeBar());
    out.push_back(SliderTrack(sub));
    out.push_back(SliderKnob(sub));
    out.push_back(Switch(sub));
    out.push_back(MainMenuBackground());
    out.push_back({145, false, sub, {}, "sub-screen background with the Menu and Start balls"});
    out.push_back(HelpText());
    out.push_back(GameBackground());
    return out;
}

}  // namespace assetgen
