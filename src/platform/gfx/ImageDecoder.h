#pragma once
// Decoding of picture files (GIF, JPEG and whatever else SDL2_image reads) into XRGB8888 pixels.
// Needs no SDL_Init; safe to call from any one thread at a time.
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

struct DecodedImage {
    std::vector<uint32_t> pixels;  // width * height, row after row, X byte 0
    int width = 0;
    int height = 0;
};

// Decodes the file at path. On failure (missing, unreadable, not a picture) answers a negative
// status and leaves image empty.
int32_t DecodeImage(const std::string& path, DecodedImage& image);

}  // namespace gfx
