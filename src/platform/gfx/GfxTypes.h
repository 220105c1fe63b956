#pragma once
// Shared value types of the graphics layer.
//
// Colours are 32-bit values 0x00BBGGRR (red in the low byte): 0x0000FF is red, 0xFF0000 blue.
// Pixels in memory are XRGB8888 (0x00RRGGBB); the layer converts at its edges.
// Status codes are 32-bit: negative means failure.
#include <cstdint>

using Colour = uint32_t;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsInverted() const { return right < left || bottom < top; }
};

namespace gfx {

constexpr int32_t kOk = 0;
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kInvalidArgs = static_cast<int32_t>(0xC8660010u);

// A text's pen position, which may run past what an int holds, as a width.
constexpr int ClampToInt(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int>(v); }

// BltFast flags
constexpr uint32_t kBltKeySrc = 1;   // leave out the source's colour key
constexpr uint32_t kBltOpacity = 4;  // blend with BltFx::opacity
// FillRect flags
constexpr uint32_t kFillOpacity = 1;  // blend with FillFx::opacity
// DrawText flags
constexpr uint32_t kTextMeasure = 0x10;  // report the width only, draw nothing
constexpr uint32_t kTextDraw = 0x100;
// CreateSurface(flags, w, h)
constexpr uint32_t kSurfaceBlank = 1;

struct BltFx {
    uint32_t opacity = 255;  // 0 invisible .. 255 opaque
};
struct FillFx {
    uint32_t opacity = 255;
};

constexpr uint32_t ToPixel(Colour c)  // 0x00BBGGRR -> 0x00RRGGBB
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr Colour FromPixel(uint32_t p) { return ToPixel(p); }  // the swap is its own inverse

}  // namespace gfx
