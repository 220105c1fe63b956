/*
 * Copies surface pixels into a buffer that a pixman image reads in place. The copying constructors
 * delegate to the blank one, which sizes the buffer and wraps it as x8r8g8b8, then fill it and
 * call Make again if it carries alpha. The buffer is never resized, so the image's pointer stays
 * valid.
 */
#include "PixmanPicture.h"

#include "platform/gfx/Blit.h"
#include "platform/gfx/Surface.h"

CPixmanPicture::CPixmanPicture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height)
{
    Make(PIXMAN_x8r8g8b8);
}

CPixmanPicture::CPixmanPicture(const CSurface& source, const Rect& rect, bool useKey,
                               uint32_t keyPixel)
    : CPixmanPicture(rect.Width(), rect.Height())
{
    alpha_ = useKey;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Pitch counts pixels here, and nothing clips, so rect must lie inside source.
            const uint32_t p = source.Pixels()[(rect.top + y) * source.Pitch() + rect.left + x] & gfx::kRgbMask;
            uint32_t& out = pixels_[static_cast<size_t>(y) * width_ + x];
            // Key pixels become 0, since premultiplied transparent must be black too; others get
            // alpha 255, so 0x123456 becomes 0xFF123456.
            out = !useKey ? p : p == (keyPixel & gfx::kRgbMask) ? 0 : 0xFF000000u | p;
        }
    if (useKey) Make(PIXMAN_a8r8g8b8);
}

CPixmanPicture::CPixmanPicture(const CSurface& colour, const Rect& rect, const CSurface& mask,
                               const Rect& maskRect)
    : CPixmanPicture(rect.Width(), rect.Height())
{
    alpha_ = true;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const uint32_t c = colour.Pixels()[(rect.top + y) * colour.Pitch() + rect.left + x];
            // Only maskRect's corner is used; the size comes from rect.
            const uint32_t a =
                gfx::MaskAlpha(mask.Pixels()[(maskRect.top + y) * mask.Pitch() + maskRect.left + x]);
            // BlendPixel onto black is the premultiplied colour, rounded the same way.
            pixels_[static_cast<size_t>(y) * width_ + x] = a << 24 | gfx::BlendPixel(c, 0, a);
        }
    Make(PIXMAN_a8r8g8b8);
}

CPixmanPicture::~CPixmanPicture()
{
    if (image_) pixman_image_unref(image_);
}

void CPixmanPicture::Make(pixman_format_code_t format)
{
    if (image_) pixman_image_unref(image_);
    // pixman wants the stride in bytes: 30 pixels give 120.
    image_ = pixman_image_create_bits(format, width_, height_, pixels_.data(),
                                      width_ * static_cast<int>(sizeof(uint32_t)));
}

namespace pixmanbench {

pixman_image_t* Opacity(uint32_t a)
{
    // Times 257 widens 8 bits to 16 exactly: 255 gives 65535.
    const pixman_color_t c = {0, 0, 0, static_cast<uint16_t>(a * 257)};
    return pixman_image_create_solid_fill(&c);
}

pixman_image_t* SolidColour(uint32_t pixel, uint32_t a)
{
    // Colour channels premultiplied, 16 bits each.
    auto channel = [&](int shift) { return static_cast<uint16_t>(((pixel >> shift) & 0xFF) * a * 257 / 255); };
    // With a = 128, channel 255 gives 32896, equal to the alpha, so no channel exceeds it.
    const pixman_color_t c = {channel(16), channel(8), channel(0), static_cast<uint16_t>(a * 257)};
    return pixman_image_create_solid_fill(&c);
}

}  // namespace pixmanbench
