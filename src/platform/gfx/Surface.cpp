/*
 * Backs a surface with pixels of its own or with a caller's buffer, and turns drawing requests
 * into calls of the gfx blitters. Each way of giving it pixels starts with Reset, so old pixels,
 * key and alpha plane go first and a failure leaves it empty. Colours are converted to pixel order
 * here, and rectangles are checked for inversion before gfx::Fill gets them. The alpha plane is
 * derived from the pixels on demand and cached.
 */
#include "platform/gfx/Surface.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/gfx/Blit.h"
#include "platform/gfx/BuiltinFont.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/sys/ResourceDir.h"
#include "platform/sys/ResourceFailure.h"

using gfx::kInvalidArgs;
using gfx::kOk;

namespace {

// Blank surfaces bigger than this are a caller's mistake, not a picture.
constexpr int kMaxSide = 16384;

}  // namespace

// Creation

void CSurface::Reset()
{
    // clear() alone would keep the capacity, so shrink_to_fit() asks for the memory back. The
    // colour key goes too: SetColorKey has to follow loading or attaching, not precede it.
    storage_.clear();
    storage_.shrink_to_fit();
    pixels_ = nullptr;
    width_ = height_ = pitch_ = 0;
    hasKey_ = false;
    key_ = 0;
    alpha_.clear();
    alpha_.shrink_to_fit();
    alphaFresh_ = false;
}

int32_t CSurface::CreateSurface(int id, const char16_t* type)
{
    Reset();
    const std::string path = platform::ResourcePath(id, type);
    if (path.empty()) return kInvalidArgs;
    std::string why;
    const int32_t status = LoadFile(path, &why);
    if (status < 0) platform::ReportResourceFailure(path, why);
    return status;
}

uint32_t* CSurface::Allocate(size_t count)
{
    // The pixels start on a cache line, and so does every row whose pitch is a multiple of 16
    // pixels (a full screen's): the blitters' vector stores then never straddle two lines.
    constexpr size_t kLine = 64 / sizeof(uint32_t);
    // Up to 15 spare pixels leave room to move the start forward to a line boundary.
    storage_.assign(count + kLine - 1, 0);
    // An address 16 bytes past a boundary gives misplaced 4, so 12 pixels are skipped. The outer
    // remainder turns a skip of 16 into 0 when the start is already aligned.
    const size_t misplaced = reinterpret_cast<uintptr_t>(storage_.data()) / sizeof(uint32_t) % kLine;
    return storage_.data() + (kLine - misplaced) % kLine;
}

int32_t CSurface::CreateSurface(uint32_t /*flags*/, int width, int height)
{
    Reset();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return kInvalidArgs;
    pixels_ = Allocate(static_cast<size_t>(width) * height);
    width_ = pitch_ = width;
    height_ = height;
    return kOk;
}

int32_t CSurface::LoadFile(const std::string& path, std::string* why)
{
    Reset();
    gfx::DecodedImage image;
    const int32_t status = gfx::DecodeImage(path, image, why);
    if (status < 0) return status;
    pixels_ = Allocate(image.pixels.size());
    std::copy(image.pixels.begin(), image.pixels.end(), pixels_);
    width_ = pitch_ = image.width;
    height_ = image.height;
    return kOk;
}

void CSurface::Attach(uint32_t* pixels, int width, int height, int pitch)
{
    Reset();
    // A null or empty buffer is a permitted way to leave the surface empty; a pitch below width
    // asserts, or with asserts off also leaves it empty.
    assert((!pixels || width <= 0 || height <= 0 || pitch >= width) && "pitch below width");
    if (!pixels || width <= 0 || height <= 0 || pitch < width) return;
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
}

// Pixels and key

int32_t CSurface::GetPixel(int x, int y, Colour& colour) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kInvalidArgs;
    colour = gfx::FromPixel(pixels_[static_cast<ptrdiff_t>(y) * pitch_ + x] & gfx::kRgbMask);
    return kOk;
}

const uint8_t* CSurface::MakeAlphaPlane() const
{
    if (IsEmpty()) return nullptr;
    // Eight spare bytes, so the mask blitter may read a whole group past any row's end.
    alpha_.assign(static_cast<size_t>(width_) * height_ + 8, 0);
    uint8_t* out = alpha_.data();
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = pixels_ + static_cast<ptrdiff_t>(y) * pitch_;
        for (int x = 0; x < width_; ++x) *out++ = static_cast<uint8_t>(gfx::MaskAlpha(row[x]));
    }
    // An attached surface has pixels but empty storage_, so its plane is never marked fresh.
    alphaFresh_ = !storage_.empty();
    return alpha_.data();
}

int32_t CSurface::SetColorKey(Colour colour)
{
    hasKey_ = true;
    // Kept in Colour order for GetColorKey; BltFast converts it at each blit.
    key_ = colour & gfx::kRgbMask;
    return kOk;
}

// Blits and fills

int32_t CSurface::FillRect(const Rect* rect, Colour colour, uint32_t flags, const gfx::FillFx* fx)
{
    const bool blend = flags & gfx::kFillOpacity;
    if (blend && !fx) return kInvalidArgs;
    const Rect r = rect ? *rect : Bounds();
    if (r.IsInverted()) return kInvalidArgs;
    gfx::Fill(*this, r, gfx::ToPixel(colour), blend ? fx->opacity : 255);
    return kOk;
}

int32_t CSurface::DrawRect(const Rect* rect, Colour colour)
{
    const Rect r = rect ? *rect : Bounds();
    if (r.IsInverted()) return kInvalidArgs;
    // Without this, an empty rectangle with top and bottom both 5 would still get row 5 painted.
    if (r.left == r.right || r.top == r.bottom) return kOk;
    const uint32_t pixel = gfx::ToPixel(colour);
    // Top and bottom rows span the width; the sides fill in between, so no pixel is set twice.
    gfx::Fill(*this, {r.left, r.top, r.right, r.top + 1}, pixel, 255);
    if (r.bottom - 1 > r.top) gfx::Fill(*this, {r.left, r.bottom - 1, r.right, r.bottom}, pixel, 255);
    gfx::Fill(*this, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, pixel, 255);
    if (r.right - 1 > r.left) gfx::Fill(*this, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, pixel, 255);
    return kOk;
}

// Text

int32_t CSurface::DrawText(int x, int y, const char16_t* text, Colour colour, uint32_t flags,
                           int* width)
{
    // Set before the text check, so a null text also reports width 0.
    if (width) *width = 0;
    if (!text) return kInvalidArgs;
    const bool draw = !(flags & gfx::kTextMeasure);
    const uint32_t pixel = gfx::ToPixel(colour);

    int64_t pen = 0;
    // The loop runs on past the right edge because the width covers the whole text: two characters
    // give 12, trailing spacing included.
    for (const char16_t* p = text; *p; ++p, pen += gfx::kBuiltinAdvance) {
        const int64_t at = x + pen;
        // Keeps the cast in range. With x = -8 the first cell ends at -2 and is skipped; the
        // second starts at -2 and is drawn.
        if (draw && at < width_ && at + gfx::kBuiltinAdvance > 0) {
            gfx::DrawBits(*this, static_cast<int>(at), y, gfx::BuiltinGlyph(*p),
                          gfx::kBuiltinGlyphWidth, gfx::kBuiltinFontHeight, pixel);
        }
    }
    if (width) *width = gfx::ClampToInt(pen);
    return kOk;
}
