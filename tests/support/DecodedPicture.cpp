/*
 * Loads a picture through SDL_image, converts it to one 32-bit format and copies the colours out,
 * so callers handle no SDL surfaces.
 */
#include "support/DecodedPicture.h"

#include <SDL.h>
#include <SDL_image.h>

namespace testsupport {

bool DecodePicture(const std::string& path, Picture& out)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return false;
    Picture decoded;
    decoded.width = rgb->w;
    decoded.height = rgb->h;
    decoded.pixels.resize(size_t(rgb->w) * size_t(rgb->h));
    for (int y = 0; y < rgb->h; ++y) {
        // Rows lie pitch bytes apart, which can be more than width * 4, so the row start is
        // computed in bytes.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) decoded.pixels[size_t(y * rgb->w + x)] = row[x] & 0xFFFFFF;
    }
    SDL_FreeSurface(rgb);
    out = std::move(decoded);
    return true;
}

}  // namespace testsupport
