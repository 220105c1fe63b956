#pragma once
// CSurface: a picture in memory, 32-bit XRGB8888, owned by the surface (or attached to a buffer
// that someone else owns, like the display's back buffer). Every drawing call clips against both
// surfaces: whatever the rectangles, nothing outside either buffer is read or written. An empty
// surface (0 x 0, e.g. a picture whose file is missing) draws nothing and receives nothing.
// Drawing calls answer gfx::kInvalidArgs for a null surface or text, a flag that needs an effect
// record without one, or an inverted rectangle (right < left or bottom < top), and then draw
// nothing; a rectangle that merely lies partly or wholly outside is clipped and answers kOk.
// Blending is exact to the nearest value (see Blit.h). Not thread-safe; one thread draws at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Blit.h"
#include "platform/gfx/GfxTypes.h"

class CBitmapFont;

class CSurface {
public:
    CSurface() = default;
    virtual ~CSurface() = default;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // Loads picture resource `id` of type u"GIF" or u"JPEG" from the resource folder. A missing or
    // undecodable file leaves the surface empty, is said on stderr (once per file) and answers a
    // failure.
    int32_t CreateSurface(int id, const char16_t* type);
    // A blank width x height surface, filled with black. Sizes below 1 give an empty surface.
    int32_t CreateSurface(uint32_t flags, int width, int height);
    // Decodes an image file by path (what CreateSurface(id, type) uses); why, when given, gets
    // the reason of a failure.
    int32_t LoadFile(const std::string& path, std::string* why = nullptr);
    // Uses a caller-owned XRGB8888 buffer (pitch in pixels) without copying it.
    void Attach(uint32_t* pixels, int width, int height, int pitch);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }

    int32_t GetPixel(int x, int y, Colour& colour) const;
    int32_t SetColorKey(Colour colour);
    bool HasColorKey() const { return hasKey_; }
    Colour GetColorKey() const { return key_; }

    // The two blits are inline: a frame draws hundreds of 10 x 9 sprites, and a call less is a
    // tenth of such a draw.
    //
    // Copies sourceRect (null: the whole source) of source to (x, y), with the flags
    // gfx::kBltKeySrc and gfx::kBltOpacity (fx may be null when kBltOpacity is not given).
    int32_t BltFast(int x, int y, const CSurface* source, const Rect* sourceRect, uint32_t flags,
                    const gfx::BltFx* fx)
    {
        const bool blend = flags & gfx::kBltOpacity;
        if (!source || (blend && !fx)) return gfx::kInvalidArgs;
        const Rect rect = sourceRect ? *sourceRect : source->Bounds();
        if (rect.IsInverted()) return gfx::kInvalidArgs;
        const bool useKey = (flags & gfx::kBltKeySrc) && source->hasKey_;
        gfx::Blit(*this, x, y, *source, rect, useKey, gfx::ToPixel(source->key_), blend ? fx->opacity : 255);
        return gfx::kOk;
    }
    // Blends sourceRect of source onto (x, y); the brightness of the same-sized alphaRect of
    // alphaSource is each pixel's alpha (white opaque, black transparent).
    int32_t AlphaBltFast(int x, int y, const CSurface* source, const Rect* sourceRect,
                         const CSurface* alphaSource, const Rect* alphaRect)
    {
        if (!source || !alphaSource) return gfx::kInvalidArgs;
        const Rect rect = sourceRect ? *sourceRect : source->Bounds();
        const Rect mask = alphaRect ? *alphaRect : alphaSource->Bounds();
        if (rect.IsInverted() || mask.IsInverted()) return gfx::kInvalidArgs;
        gfx::BlitMasked(*this, x, y, *source, rect, *alphaSource, mask);
        return gfx::kOk;
    }
    // Fills rect (null: the whole surface), blended when flags has gfx::kFillOpacity.
    int32_t FillRect(const Rect* rect, Colour colour, uint32_t flags, const gfx::FillFx* fx);
    // One-pixel outline just inside rect.
    int32_t DrawRect(const Rect* rect, Colour colour);
    // Draws text with a bitmap font, or measures it only (gfx::kTextMeasure); *width (may be
    // null) receives the width of the text in pixels.
    int32_t DrawText(int x, int y, const char16_t* text, const CBitmapFont* font, uint32_t flags,
                     int* width);
    // The same with the built-in 7-pixel font in one colour.
    int32_t DrawText(int x, int y, const char16_t* text, Colour colour, uint32_t flags, int* width);

    // Raw access for the blitters, the presenters and tests. Taking the writable pointer counts
    // as changing the pixels: write through it before the surface is next used as a mask.
    uint32_t* Pixels()
    {
        alphaFresh_ = false;
        return pixels_;
    }
    const uint32_t* Pixels() const { return pixels_; }
    // The MaskAlpha of every pixel, a byte each, width bytes a row: the form the mask blitter
    // reads. Made at the first use after the pixels changed (a picture used as a mask makes it
    // once, at its first draw or when an element takes it); made anew on every use when the
    // buffer is someone else's (Attach), who may change it unseen. Null for an empty surface.
    const uint8_t* AlphaPlane() const { return alphaFresh_ ? alpha_.data() : MakeAlphaPlane(); }
    int Pitch() const { return pitch_; }  // in pixels
    Rect Bounds() const { return {0, 0, width_, height_}; }

protected:
    void Reset();
    const uint8_t* MakeAlphaPlane() const;
    // Storage for count pixels, filled with black; answers where they start.
    uint32_t* Allocate(size_t count);

    std::vector<uint32_t> storage_;
    uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    bool hasKey_ = false;
    Colour key_ = 0;
    mutable std::vector<uint8_t> alpha_;
    mutable bool alphaFresh_ = false;
};
