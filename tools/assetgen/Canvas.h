#pragma once
// Canvas: an RGB picture in memory with the few drawing operations the assets need. Shapes are
// given as signed distance functions (negative inside, in pixels) so that every edge is
// anti-aliased the same way; everything is plain arithmetic, so the result is the same on every
// run and machine.
#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

struct Rgb {
    float r = 0, g = 0, b = 0;  // 0..255
};

Rgb Hex(uint32_t rrggbb);
Rgb Mix(Rgb a, Rgb b, float t);  // t = 0 gives a, 1 gives b
Rgb Scale(Rgb c, float f);
uint32_t Pack(Rgb c);  // rounded and clamped to 0x00RRGGBB

using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Rgb(float x, float y)>;

float RoundedBox(float x, float y, float left, float top, float width, float height, float radius);
float Ellipse(float x, float y, float cx, float cy, float rx, float ry);

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgb fill = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb Get(int x, int y) const { return px_[y * width_ + x]; }
    void Set(int x, int y, Rgb c) { px_[y * width_ + x] = c; }
    // Blends c over the pixel with opacity a (0..1); pixels outside are ignored.
    void Blend(int x, int y, Rgb c, float a);

    void Fill(Rgb c);
    void VerticalGradient(int top, int bottom, Rgb from, Rgb to);
    // Fills the shape with paint, edge coverage from the distance; opacity scales everything.
    void FillShape(const Sdf& shape, const Paint& paint, float opacity = 1.0f);
    void FillShape(const Sdf& shape, Rgb colour, float opacity = 1.0f);
    // A ring of the given width just inside the shape's edge.
    void StrokeShape(const Sdf& shape, float width, Rgb colour, float opacity = 1.0f);
    // Blends a coverage map (0..255, w x h) at (x, y) in one colour.
    void BlendCoverage(int x, int y, const std::vector<uint8_t>& cov, int w, int h, Rgb colour,
                       float opacity = 1.0f);

    Canvas Crop(int x, int y, int w, int h) const;
    void Paste(const Canvas& src, int x, int y);
    // Nearest-neighbour enlargement for the contact sheet.
    Canvas Scaled(int factor) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> px_;
};

}  // namespace assetgen
