/*
 * Rebuilds the sphere's surface normal from a 2D offset, then combines ambient, diffuse, bounce
 * and highlight terms into one colour.
 */
#include "Shading.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Rgb SphereShade(Rgb base, float nx, float ny)
{
    // The clamp keeps the root below real for offsets outside the rim.
    const float rr = std::min(nx * nx + ny * ny, 1.0f);
    const float nz = std::sqrt(1.0f - rr);
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const float diffuse = std::max(0.0f, (nx * lx + ny * ly + nz * lz) / ll);
    // Half vector between the light and a viewer at (0, 0, 1).
    float hx = lx / ll, hy = ly / ll, hz = lz / ll + 1.0f;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hl, hy /= hl, hz /= hl;
    const float spec = std::pow(std::max(0.0f, nx * hx + ny * hy + nz * hz), 28.0f);
    const float bounce = 0.18f * std::max(0.0f, ny) * (1.0f - nz);
    Rgb col = Scale(base, 0.30f + 0.80f * diffuse + bounce);
    col = {std::min(col.r, 255.0f), std::min(col.g, 255.0f), std::min(col.b, 255.0f)};
    return Mix(col, Hex(0xFFFFFF), 0.85f * spec);
}

}  // namespace assetgen
