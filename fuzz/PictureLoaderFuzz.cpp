// The picture loader: any bytes as a picture file, through the header's size check and the
// decoder behind it. A picture it accepts is within the limits and fully filled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/PictureHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gfx::PictureFormat format;
    int headerWidth = 0, headerHeight = 0;
    const bool sized = gfx::ReadPictureSize(data, size, format, headerWidth, headerHeight);
    gfx::DecodedImage image;
    if (gfx::DecodeImageData(data, size, image) < 0) {
        if (!image.pixels.empty() || image.width != 0 || image.height != 0) std::abort();
        return 0;
    }
    // Nothing decodes without a header that passed the check.
    if (!sized || !gfx::AcceptedPictureSize(headerWidth, headerHeight) || image.width <= 0 || image.height <= 0 || image.width > gfx::kMaxSide ||
        image.height > gfx::kMaxSide || int64_t{image.width} * image.height > gfx::kMaxPixels)
        std::abort();
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) std::abort();
    uint32_t all = 0;
    for (uint32_t pixel : image.pixels) all |= pixel;
    if (all >> 24) std::abort();  // the X byte stays 0
    return 0;
}
