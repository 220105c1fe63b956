#pragma once
// Reading a picture's width and height from its header, before anything is decoded, so a file
// that declares a huge size is refused without the decoder allocating for it. Knows GIF (the
// logical screen and the first image), JPEG (the first frame header), PNG and BMP.
#include <cstddef>
#include <cstdint>

namespace gfx {

// False when the bytes are not one of those formats or the header is cut short or broken.
bool ReadPictureSize(const uint8_t* data, size_t size, int& width, int& height);

}  // namespace gfx
