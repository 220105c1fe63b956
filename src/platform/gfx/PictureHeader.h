#pragma once
// Reading a picture's width and height from its header, before anything is decoded, so a file
// that declares a huge size is refused without the decoder allocating for it. Knows the formats
// of the game's pictures: GIF (the logical screen and the first image) and JPEG (the first frame
// header).
#include <cstddef>
#include <cstdint>

namespace gfx {

enum class PictureFormat { kGif, kJpeg };

// False when the bytes are not one of those formats or the header is cut short or broken; then
// the outputs are unchanged.
bool ReadPictureSize(const uint8_t* data, size_t size, PictureFormat& format, int& width, int& height);

}  // namespace gfx
