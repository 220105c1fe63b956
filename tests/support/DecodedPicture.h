#pragma once
// A picture file decoded with SDL_image, for tests that read pixels back: resources and the
// game's screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Pixels as 0x00RRGGBB values, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

// False (and `out` unchanged) when SDL_image cannot read the file; IMG_GetError says why.
bool DecodePicture(const std::string& path, Picture& out);

}  // namespace testsupport
