/*
 * Loads a picture from a path or from bytes and answers its pixels or a short reason for refusing.
 * DecodeImage reads the file and passes the bytes to DecodeImageData, which checks file size,
 * header and declared dimensions in that order before it picks the GIF or JPEG decoder. JPEG
 * pixels come through SDL surfaces and CopyPixels; GIF pixels come straight from DecodeGif.
 */
#include "platform/gfx/ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/gfx/Blit.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/GifDecoder.h"
#include "platform/gfx/PictureHeader.h"

namespace gfx {
namespace {

// False with the reason when the file cannot be read whole.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& why)
{
    // Opened at its end, so that tellg below answers the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    const std::streamoff size = in.tellg();
    // Checked before the buffer is sized. An empty file passes here and is refused later, for
    // having no picture signature.
    if (size < 0 || static_cast<uint64_t>(size) > kMaxFileBytes) {
        why = size < 0 ? "it cannot be read" : "it is larger than 16 MiB";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (in.read(reinterpret_cast<char*>(bytes.data()), size)) return true;
    why = "it cannot be read";
    return false;
}

int32_t CopyPixels(SDL_Surface* rgb, DecodedImage& image)
{
    // The decoded surface's own size is checked, not the header's. The lock comes last in the
    // test, so a refusal has nothing to unlock.
    if (!AcceptedPictureSize(rgb->w, rgb->h) || SDL_LockSurface(rgb) != 0) return kFail;
    image.width = rgb->w;
    image.height = rgb->h;
    image.pixels.resize(static_cast<size_t>(rgb->w) * rgb->h);
    const auto* row = static_cast<const uint8_t*>(rgb->pixels);
    // SDL's pitch is in bytes and may include padding after the pixels, so rows are copied one by
    // one into the tightly packed image.
    for (int y = 0; y < rgb->h; ++y, row += rgb->pitch) {
        uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * rgb->w;
        std::memcpy(out, row, static_cast<size_t>(rgb->w) * sizeof(uint32_t));
        for (int x = 0; x < rgb->w; ++x) out[x] &= kRgbMask;
    }
    SDL_UnlockSurface(rgb);
    return kOk;
}

int32_t DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image)
{
    // The cast to int cannot overflow, as DecodeImageData has already refused anything over 16
    // MiB.
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* loaded = source ? IMG_LoadJPG_RW(source) : nullptr;
    SDL_RWclose(source);
    if (!loaded) return kFail;
    // Whatever layout the JPEG loader answers, this makes it 32 bits a pixel, which the memcpy in
    // CopyPixels relies on.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return kFail;
    const int32_t status = CopyPixels(rgb, image);
    SDL_FreeSurface(rgb);
    return status;
}

}  // namespace

bool AcceptedPictureSize(int width, int height)
{
    // Both limits count: 4096 x 256 is exactly kMaxPixels and passes, while 4096 x 257 fails
    // although each side is allowed.
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           int64_t{width} * height <= kMaxPixels;
}

int32_t DecodeImage(const std::string& path, DecodedImage& image, std::string* why)
{
    image = {};
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadFileBytes(path, bytes, reason)) {
        if (why) *why = reason;
        return kFail;
    }
    return DecodeImageData(bytes.data(), bytes.size(), image, why);
}

int32_t DecodeImageData(const uint8_t* data, size_t size, DecodedImage& image, std::string* why)
{
    image = {};
    PictureFormat format = PictureFormat::kGif;
    int width = 0, height = 0;
    const char* reason = nullptr;
    if (size > kMaxFileBytes) reason = "it is larger than 16 MiB";
    else if (!ReadPictureSize(data, size, format, width, height)) reason = "it is not a GIF or JPEG picture";
    else if (!AcceptedPictureSize(width, height)) reason = "its size is outside the limits";
    if (reason) {
        if (why) *why = reason;
        return kFail;
    }
    const int32_t status =
        format == PictureFormat::kGif ? DecodeGif(data, size, image) : DecodeJpeg(data, size, image);
    if (status != kOk) {
        // Cleared here too, so a failure leaves the same empty image whichever decoder ran.
        image = {};
        if (why) *why = format == PictureFormat::kGif ? "its GIF data is damaged" : "its JPEG data is damaged";
    }
    return status;
}

}  // namespace gfx
