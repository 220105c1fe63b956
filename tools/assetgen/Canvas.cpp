/*
 * Draws into a grid of float colours that are rounded only when Pack turns one into an integer.
 * Shape fills sample a distance function at pixel centres, turn the distance into edge coverage
 * and end in Blend, which clips to the picture and mixes. Gradients, crops, pastes and
 * enlargements write pixels outright through Set. Since Get and Set do not check coordinates,
 * those methods keep within the bounds themselves.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Rgb Hex(uint32_t v)
{
    return {float((v >> 16) & 0xFF), float((v >> 8) & 0xFF), float(v & 0xFF)};
}

Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, float f) { return {c.r * f, c.g * f, c.b * f}; }

static uint32_t Channel(float v)
{
    // Without the clamp a value such as 300 would spill into the neighbouring channel when Pack
    // shifts it.
    const long n = std::lround(v);
    return uint32_t(std::clamp(n, 0L, 255L));
}

uint32_t Pack(Rgb c) { return (Channel(c.r) << 16) | (Channel(c.g) << 8) | Channel(c.b); }

float RoundedBox(float x, float y, float left, float top, float width, float height, float radius)
{
    const float hx = width / 2, hy = height / 2;
    // Measures how far the point lies beyond an inner box that is smaller by the radius on each
    // side. For a 10 x 10 box at (0, 0) with radius 2, the point (5, 1) gives qx = -3 and qy = 1,
    // so the result is 1 + 0 - 2 = -1: one pixel inside the top edge.
    const float qx = std::fabs(x - (left + hx)) - (hx - radius);
    const float qy = std::fabs(y - (top + hy)) - (hy - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Both radii must be above 0, since the offsets are divided by them.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry)
{
    // Scaled distance: exact for circles, close enough for the flat pills used here.
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), px_(size_t(width) * size_t(height), fill)
{
}

void Canvas::Blend(int x, int y, Rgb c, float a)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0) return;
    Rgb& p = px_[y * width_ + x];
    p = Mix(p, c, std::min(a, 1.0f));
}

void Canvas::Fill(Rgb c) { std::fill(px_.begin(), px_.end(), c); }

void Canvas::VerticalGradient(int top, int bottom, Rgb from, Rgb to)
{
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
        // Dividing by the rows less one makes the last row exactly the end colour: from 10 to 20,
        // row 19 gives 9 / 9. A single row takes the start colour instead of dividing by zero. The
        // unclipped top is used, so clipping does not change the slope.
        const float t = bottom - top > 1 ? float(y - top) / float(bottom - top - 1) : 0.0f;
        for (int x = 0; x < width_; ++x) Set(x, y, Mix(from, to, t));
    }
}

void Canvas::FillShape(const Sdf& shape, const Paint& paint, float opacity)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            // A distance of 0 covers half the pixel, -0.5 or less all of it, 0.5 or more nothing.
            const float cover = std::clamp(0.5f - shape(cx, cy), 0.0f, 1.0f);
            if (cover > 0) Blend(x, y, paint(cx, cy), cover * opacity);
        }
}

void Canvas::FillShape(const Sdf& shape, Rgb colour, float opacity)
{
    FillShape(shape, [colour](float, float) { return colour; }, opacity);
}

void Canvas::StrokeShape(const Sdf& shape, float width, Rgb colour, float opacity)
{
    FillShape([&](float x, float y) {
        const float d = shape(x, y);
        // Cuts the shape's inside out of itself. With width 2, a depth of 1 gives max(-1, -1) =
        // -1, in the ring, and a depth of 3 gives max(-3, 1) = 1, outside it.
        return std::max(d, -(d + width));
    }, colour, opacity);
}

void Canvas::BlendCoverage(int x, int y, const std::vector<uint8_t>& cov, int w, int h, Rgb colour,
                           float opacity)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (uint8_t c = cov[j * w + i]) Blend(x + i, y + j, colour, c / 255.0f * opacity);
}

Canvas Canvas::Crop(int x, int y, int w, int h) const
{
    // Parts of the rectangle that lie outside this picture stay black.
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < width_ && y + j < height_)
                out.Set(i, j, Get(x + i, y + j));
    return out;
}

void Canvas::Paste(const Canvas& src, int x, int y)
{
    for (int j = 0; j < src.Height(); ++j)
        for (int i = 0; i < src.Width(); ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < width_ && y + j < height_)
                Set(x + i, y + j, src.Get(i, j));
}

Canvas Canvas::Scaled(int factor) const
{
    // The factor must be at least 1. With 2, target columns 0 and 1 both read source column 0.
    Canvas out(width_ * factor, height_ * factor);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.Set(x, y, Get(x / factor, y / factor));
    return out;
}

}  // namespace assetgen
