#include "Icons.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "ImageWriter.h"
#include "Shading.h"
#include "Theme.h"

namespace assetgen {
namespace {

// Where the balls sit, as fractions of the icon's side; the order is the logo's colours.
constexpr float kNear = 0.29f, kFar = 0.71f, kRadius = 0.205f;
constexpr float kShadowOffset = 0.025f, kShadowOpacity = 0.45f;
const float kCentres[4][2] = {{kNear, kNear}, {kFar, kNear}, {kNear, kFar}, {kFar, kFar}};

bool WritePngIcon(const std::string& path, int size)
{
    Canvas colour(size, size), alpha(size, size);
    const float s = float(size), r = kRadius * s, off = kShadowOffset * s;
    const Rgb white = Hex(0xFFFFFF);
    for (int i = 0; i < 4; ++i) {
        const float cx = kCentres[i][0] * s, cy = kCentres[i][1] * s;
        const Sdf shadow = [=](float x, float y) { return std::hypot(x - cx - off, y - cy - off) - r; };
        const Sdf ball = [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
        // The same shapes drawn twice: once in colour, once as coverage, so the PNG's alpha is
        // exactly how much of each pixel the picture covers.
        colour.FillShape(shadow, theme::kShadow, kShadowOpacity);
        alpha.FillShape(shadow, white, kShadowOpacity);
        colour.FillShape(ball, [=](float x, float y) {
            return SphereShade(theme::kBall[i], (x - cx) / r, (y - cy) / r);
        });
        alpha.FillShape(ball, white);
    }
    return WritePngWithAlpha(path, colour, alpha);
}

std::string HexColour(Rgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(Pack(c)));
    return text;
}

std::string Number(float v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", double(v));
    return text;
}

// The same light as the PNGs, as a radial gradient sampled from the sphere shading.
std::string SvgGradient(int i)
{
    const Rgb base = theme::kBall[i];
    std::string g = "    <radialGradient id=\"ball" + std::to_string(i) +
                    "\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\" fx=\"0.3\" fy=\"0.27\">\n";
    const float stops[] = {0.0f, 0.3f, 0.7f, 1.0f};
    for (float t : stops) {
        // Sampled along the line from the highlight through the centre to the far edge.
        const float n = -0.56f + t * 1.26f;
        g += "      <stop offset=\"" + Number(t) + "\" stop-color=\"" +
             HexColour(SphereShade(base, n * 0.78f, n * 0.62f)) + "\"/>\n";
    }
    return g + "    </radialGradient>\n";
}

bool WriteSvgIcon(const std::string& path)
{
    constexpr float kSide = 256.0f;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                      "viewBox=\"0 0 256 256\">\n  <defs>\n";
    for (int i = 0; i < 4; ++i) svg += SvgGradient(i);
    svg += "  </defs>\n";
    const std::string r = Number(kRadius * kSide), off = Number(kShadowOffset * kSide);
    for (int i = 0; i < 4; ++i) {
        const std::string cx = Number(kCentres[i][0] * kSide), cy = Number(kCentres[i][1] * kSide);
        svg += "  <circle cx=\"" + cx + "\" cy=\"" + cy + "\" r=\"" + r + "\" transform=\"translate(" + off +
               " " + off + ")\" fill=\"" + HexColour(theme::kShadow) + "\" fill-opacity=\"" +
               Number(kShadowOpacity) + "\"/>\n";
        svg += "  <circle cx=\"" + cx + "\" cy=\"" + cy + "\" r=\"" + r + "\" fill=\"url(#ball" +
               std::to_string(i) + ")\"/>\n";
    }
    svg += "</svg>\n";
    std::ofstream out(path, std::ios::binary);
    out << svg;
    return bool(out);
}

}  // namespace

bool WriteIcons(const std::string& dir)
{
    bool ok = true;
    for (int size : kIconSizes) ok = WritePngIcon(dir + "/quillo-" + std::to_string(size) + ".png", size) && ok;
    return WriteSvgIcon(dir + "/quillo.svg") && ok;
}

}  // namespace assetgen
