#pragma once
// Decoding of the game's picture files, GIF (on giflib) and JPEG (on SDL2_image), into XRGB8888
// pixels. Other formats are refused: the game ships none, and each decoder is more to go wrong
// on a damaged file.
// Needs no SDL_Init; safe to call from any one thread at a time.
//
// The size a header declares is checked before anything is decoded: pictures wider or taller
// than kMaxSide, or with more than kMaxPixels, are refused (the game's largest is 3013 pixels
// wide, and 320 x 240 in area), so a damaged or hostile header cannot make the decoder ask for
// gigabytes. So are files over kMaxFileBytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

inline constexpr int kMaxSide = 4096;
inline constexpr int64_t kMaxPixels = int64_t{1} << 20;
inline constexpr size_t kMaxFileBytes = size_t{16} << 20;

// Within the limits above.
bool AcceptedPictureSize(int width, int height);

struct DecodedImage {
    std::vector<uint32_t> pixels;  // width * height, row after row, X byte 0
    int width = 0;
    int height = 0;
};

// Decodes the file at path. On failure (missing, unreadable, not a picture, too large) answers a
// negative status, leaves image empty and, when why is given, puts the reason there in a few
// words.
int32_t DecodeImage(const std::string& path, DecodedImage& image, std::string* why = nullptr);
// The same for a picture file's bytes in memory.
int32_t DecodeImageData(const uint8_t* data, size_t size, DecodedImage& image, std::string* why = nullptr);

}  // namespace gfx
