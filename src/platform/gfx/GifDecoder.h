#pragma once
// GIF decoding on giflib: the first image of the file, in its own size, each pixel its colour
// from the image's colour table (else the file's). Pictures outside the decoder's size limits
// (ImageDecoder.h) are refused before their pixels are read.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/ImageDecoder.h"

namespace gfx {

// A negative status, and image empty, for a damaged or oversized file.
int32_t DecodeGif(const uint8_t* data, size_t size, DecodedImage& image);

}  // namespace gfx
