#pragma once
// CPixmanPicture: one of our pictures (or a part of one) as a pixman image, the second outside
// anchor of the benchmarks beside SDL. Each form is what a program written for pixman would hand
// it to get the same effect: a plain copy from x8r8g8b8 with SRC, a colour key as an a8r8g8b8
// picture whose key pixels are transparent, an alpha mask premultiplied into a8r8g8b8, all three
// drawn with OVER (constant opacity through a solid mask). The picture owns its pixels.
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxTypes.h"

class CSurface;

class CPixmanPicture {
public:
    // A blank x8r8g8b8 picture, e.g. a target.
    CPixmanPicture(int width, int height);
    // rect of source as x8r8g8b8 (useKey false) or with its key pixels transparent.
    CPixmanPicture(const CSurface& source, const Rect& rect, bool useKey, uint32_t keyPixel);
    // rect of colour, premultiplied with the MaskAlpha of the same-sized maskRect of mask.
    CPixmanPicture(const CSurface& colour, const Rect& rect, const CSurface& mask, const Rect& maskRect);
    ~CPixmanPicture();
    CPixmanPicture(const CPixmanPicture&) = delete;
    CPixmanPicture& operator=(const CPixmanPicture&) = delete;

    pixman_image_t* Image() const { return image_; }
    uint32_t* Bits() { return pixels_.data(); }
    int Stride() const { return width_; }  // in pixels
    // Whether OVER is needed (the picture has transparent pixels), else SRC.
    bool HasAlpha() const { return alpha_; }

private:
    void Make(pixman_format_code_t format);

    int width_, height_;
    bool alpha_ = false;
    std::vector<uint32_t> pixels_;
    pixman_image_t* image_ = nullptr;
};

namespace pixmanbench {
// A solid mask of constant opacity a (0..255), or a solid premultiplied colour; release with
// pixman_image_unref.
pixman_image_t* Opacity(uint32_t a);
pixman_image_t* SolidColour(uint32_t pixel, uint32_t a);
}  // namespace pixmanbench
