#pragma once
// Writers for the three picture formats: GIF (giflib, 256-colour palette made by a deterministic
// median cut), JPEG (libjpeg, fixed quality, no chroma subsampling so captions keep clean edges)
// and PNG (zlib, for the contact sheet and the icons).
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

// Pixels in 0x00RRGGBB after rounding; Quantise maps them to at most 256 colours. Colours listed
// in `exact` (key colours, markers, mask greys) keep their exact value and are only used by
// pixels of exactly that value.
struct Indexed {
    int width = 0, height = 0;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> index;
};
Indexed Quantise(const Canvas& picture, const std::vector<uint32_t>& exact);
Canvas FromIndexed(const Indexed& picture);

bool WriteGif(const std::string& path, const Indexed& picture);
bool WriteJpeg(const std::string& path, const Canvas& picture, int quality);
bool WritePng(const std::string& path, const Canvas& picture);
// An RGBA PNG: colours drawn over black (so premultiplied by their coverage) and the coverage
// itself drawn in white over black, of the same size.
bool WritePngWithAlpha(const std::string& path, const Canvas& premultiplied, const Canvas& alpha);

}  // namespace assetgen
