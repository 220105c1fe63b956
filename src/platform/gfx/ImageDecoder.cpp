#include "platform/gfx/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/gfx/Blit.h"
#include "platform/gfx/GfxTypes.h"

namespace gfx {
namespace {
// Larger pictures than this are not ours; refusing them keeps a corrupt header from asking for
// gigabytes.
constexpr int kMaxSide = 16384;
}  // namespace

int32_t DecodeImage(const std::string& path, DecodedImage& image)
{
    image = {};
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return kFail;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return kFail;

    int32_t status = kFail;
    if (rgb->w > 0 && rgb->h > 0 && rgb->w <= kMaxSide && rgb->h <= kMaxSide &&
        SDL_LockSurface(rgb) == 0) {
        image.width = rgb->w;
        image.height = rgb->h;
        image.pixels.resize(static_cast<size_t>(rgb->w) * rgb->h);
        const auto* row = static_cast<const uint8_t*>(rgb->pixels);
        for (int y = 0; y < rgb->h; ++y, row += rgb->pitch) {
            uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * rgb->w;
            std::memcpy(out, row, static_cast<size_t>(rgb->w) * sizeof(uint32_t));
            for (int x = 0; x < rgb->w; ++x) out[x] &= kRgbMask;
        }
        SDL_UnlockSurface(rgb);
        status = kOk;
    }
    SDL_FreeSurface(rgb);
    return status;
}

}  // namespace gfx
