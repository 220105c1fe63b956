/*
 * Checks the picture header reader and the full decoder on the shipped pictures and on byte
 * strings built in memory. Small GIFs come from gfxtest::MakeGif, the other formats from SDL, and
 * the tests then cut them or overwrite fields at fixed offsets, so they depend on the exact layout
 * MakeGif writes. In the table of sizes both functions must accept and refuse the same inputs, and
 * a refused decode must leave the image without pixels.
 */
#include "platform/gfx/PictureHeader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/GfxTestUtil.h"
#include "support/TempDir.h"
#include "platform/gfx/ImageDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector and no error of its own, so the failure shows
// up in the caller's checks.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A width x height picture saved by SDL in one of its formats, read back as bytes.
Bytes SavedBySdl(const char* format, int width, int height)
{
    testsupport::CTempDir dir;
    const std::string path = dir.Path() + "/p";
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    EXPECT_NE(picture, nullptr);
    SDL_FillRect(picture, nullptr, 0x336699);
    // As a std::string the format is compared by its text and not by its address. Names other than
    // png and jpg end up as BMP.
    const std::string f = format;
    const int rc = f == "png" ? IMG_SavePNG(picture, path.c_str())
                   : f == "jpg" ? IMG_SaveJPG(picture, path.c_str(), 90)
                                : SDL_SaveBMP(picture, path.c_str());
    EXPECT_EQ(rc, 0) << SDL_GetError();
    SDL_FreeSurface(picture);
    return ReadAll(path);
}

// GIF stores its sizes low byte first and JPEG high byte first, hence two helpers. Both overwrite
// in place without a bounds check, so b must already hold at + 2 bytes.
void Put16Le(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
void Put16Be(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v); }

// Where the first JPEG frame header's height field is.
size_t JpegHeightAt(const Bytes& b)
{
    // The walk starts behind the two-byte start marker. Each step skips the two marker bytes plus
    // the segment's length, which already counts its own two bytes.
    for (size_t i = 2; i + 4 < b.size();) {
        const uint8_t marker = b[i + 1];
        // A frame header is marker (2), length (2) and precision (1), so the height is at i + 5
        // and the width follows at i + 7. The range ends at 0xC3 because 0xC4 marks a Huffman
        // table.
        if (marker >= 0xC0 && marker <= 0xC3) return i + 5;
        i += 2 + (size_t(b[i + 2]) << 8 | b[i + 3]);
    }
    ADD_FAILURE() << "no frame header";
    return 0;
}

const uint32_t kPalette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
const uint8_t kIndices[6] = {0, 1, 2, 3, 2, 1};

}  // namespace

TEST(PictureHeader, EveryShippedPictureDeclaresTheSizeItDecodesTo)
{
    int checked = 0;
    // The folder is not filtered: anything in it that does not end in .gif is expected to be a
    // JPEG, so a stray file of another kind fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUILLO_SOURCE_RESOURCES) + "/pictures")) {
        SCOPED_TRACE(entry.path().filename().string());
        const Bytes bytes = ReadAll(entry.path());
        gfx::PictureFormat format;
        int width = 0, height = 0;
        ASSERT_TRUE(gfx::ReadPictureSize(bytes.data(), bytes.size(), format, width, height));
        EXPECT_EQ(format, entry.path().extension() == ".gif" ? gfx::PictureFormat::kGif : gfx::PictureFormat::kJpeg);
        gfx::DecodedImage image;
        ASSERT_EQ(gfx::DecodeImage(entry.path(), image), gfx::kOk);
        EXPECT_EQ(width, image.width);
        EXPECT_EQ(height, image.height);
        ++checked;
    }
    // With an empty folder the loop would check nothing and still pass.
    EXPECT_GT(checked, 0) << "no pictures found";
}

TEST(PictureHeader, ShippedGifsDecodeToTheSamePixelsAsSdlImageGives)
{
    // The pictures were drawn against SDL2_image's decoder; the game's own must not change them.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUILLO_SOURCE_RESOURCES) + "/pictures")) {
        if (entry.path().extension() != ".gif") continue;
        SCOPED_TRACE(entry.path().filename().string());
        gfx::DecodedImage ours;
        ASSERT_EQ(gfx::DecodeImage(entry.path(), ours), gfx::kOk);
        SDL_Surface* loaded = IMG_Load(entry.path().c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        // RGB888 in SDL is 32 bits per pixel with an unused top byte, the same layout as the
        // decoder's pixels, so whole words can be compared.
        SDL_Surface* theirs = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(theirs, nullptr);
        ASSERT_EQ(ours.width, theirs->w);
        ASSERT_EQ(ours.height, theirs->h);
        // Differences are counted so that a bad picture gives one failure, not one for each pixel.
        int differing = 0;
        for (int y = 0; y < theirs->h; ++y) {
            // SDL's pitch is in bytes, so the row is found on a byte pointer before the cast. Only
            // SDL's side is masked below: the decoder's own top byte has to be zero.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(theirs->pixels) + y * theirs->pitch);
            for (int x = 0; x < theirs->w; ++x)
                differing += (row[x] & 0xFFFFFF) != ours.pixels[static_cast<size_t>(y) * ours.width + x];
        }
        SDL_FreeSurface(theirs);
        EXPECT_EQ(differing, 0);
    }
}

TEST(PictureHeader, SizesOfEachFormat)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        int width, height;
    };
    Bytes gifScreen = gfxtest::MakeGif(3, 2, kPalette, kIndices);
    // The logical screen's width is at offset 6, behind the six signature bytes, and its height at
    // 8. The case below expects 200 x 2, so the screen decides the size and not the 3 x 2 image.
    Put16Le(gifScreen, 6, 200);  // a logical screen larger than its image
    // MakeGif's image descriptor starts at offset 25: 6 signature bytes, 4 for the screen size, 3
    // for flags and 12 for the palette.
    Bytes gifExtension = gfxtest::MakeGif(3, 2, kPalette, kIndices);
    // A graphic control extension before the image.
    gifExtension.insert(gifExtension.begin() + 25, {0x21, 0xF9, 4, 0, 0, 0, 0, 0});
    const Bytes gif = gfxtest::MakeGif(3, 2, kPalette, kIndices);
    const Bytes jpeg = SavedBySdl("jpg", 37, 23);
    // The cut at 25 ends just before the image descriptor, and the one at 30 keeps 5 of its 10
    // bytes. The JPEG cut at height - 3 keeps the frame marker's two bytes but none of its length
    // or sizes.
    const std::vector<Case> cases = {
        {"gif", gif, true, 3, 2},
        {"gif screen", gifScreen, true, 200, 2},
        {"gif extension", gifExtension, true, 3, 2},
        {"gif without an image", Bytes(gif.begin(), gif.begin() + 25), false, 0, 0},
        {"gif cut in its image descriptor", Bytes(gif.begin(), gif.begin() + 30), false, 0, 0},
        {"jpeg", jpeg, true, 37, 23},
        {"jpeg cut before its frame header", Bytes(jpeg.begin(), jpeg.begin() + JpegHeightAt(jpeg) - 3), false, 0, 0},
        // The game ships no other formats and reads none.
        {"png", SavedBySdl("png", 37, 23), false, 0, 0},
        {"bmp", SavedBySdl("bmp", 37, 23), false, 0, 0},
        {"text", Bytes{'G', 'I', 'F', '8'}, false, 0, 0},
        {"empty", Bytes{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gfx::PictureFormat format;
        // With -1 as the starting value, a failed read that wrote to the width is noticed.
        int width = -1, height = -1;
        EXPECT_EQ(gfx::ReadPictureSize(c.bytes.data(), c.bytes.size(), format, width, height), c.ok);
        if (c.ok) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        } else {
            EXPECT_EQ(width, -1) << "sizes touched on failure";
        }
        // The decoder gets the same bytes, so a header that reads well must also belong to a
        // picture that decodes.
        gfx::DecodedImage image;
        EXPECT_EQ(gfx::DecodeImageData(c.bytes.data(), c.bytes.size(), image) == gfx::kOk, c.ok);
    }
}

TEST(PictureHeader, HugeDeclaredSizesAreRefusedBeforeDecoding)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes gifScreen = gfxtest::MakeGif(3, 2, kPalette, kIndices);
    Put16Le(gifScreen, 6, 65535);
    Put16Le(gifScreen, 8, 65535);
    Bytes gifImage = gfxtest::MakeGif(3, 2, kPalette, kIndices);
    // Inside the descriptor the separator takes 1 byte and the left and top positions 2 each, so
    // the width is at 25 + 5 and the height at 25 + 7. The screen stays 3 x 2 here, so the image's
    // own size has to be checked too.
    Put16Le(gifImage, 25 + 5, 65535);
    Put16Le(gifImage, 25 + 7, 65535);
    Bytes gifWide = gfxtest::MakeGif(3, 2, kPalette, kIndices);
    Put16Le(gifWide, 6, gfx::kMaxSide + 1);
    Bytes gifArea = gfxtest::MakeGif(3, 2, kPalette, kIndices);  // each side allowed, not both
    Put16Le(gifArea, 6, gfx::kMaxSide);
    Put16Le(gifArea, 8, gfx::kMaxSide);
    Bytes jpeg = SavedBySdl("jpg", 37, 23);
    Put16Be(jpeg, JpegHeightAt(jpeg), 65535);
    Put16Be(jpeg, JpegHeightAt(jpeg) + 2, 65535);
    const std::vector<Case> cases = {
        {"gif screen 65535 x 65535", gifScreen}, {"gif image 65535 x 65535", gifImage},
        {"gif one pixel too wide", gifWide},      {"gif of too many pixels", gifArea},
        {"jpeg 65535 x 65535", jpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gfx::DecodedImage image;
        EXPECT_LT(gfx::DecodeImageData(c.bytes.data(), c.bytes.size(), image), 0);
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_EQ(image.width, 0);
    }
    // The largest the game accepts still decodes.
    const Bytes largest = SavedBySdl("jpg", gfx::kMaxSide, int(gfx::kMaxPixels / gfx::kMaxSide));
    gfx::DecodedImage image;
    EXPECT_EQ(gfx::DecodeImageData(largest.data(), largest.size(), image), gfx::kOk);
    EXPECT_EQ(image.width, gfx::kMaxSide);
}

TEST(PictureHeader, DamagedGifsAreRefusedWithoutHarm)
{
    // Found by fuzzing: a 48 x 4 GIF whose image data made the system's SDL2_image crash.
    const Bytes crashed = {
        0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x30, 0x00, 0x04, 0x00, 0xa2, 0x00, 0x00, 0x08, 0x0a, 0x1c, 0x09,
        0x0c, 0x21, 0x12, 0x17, 0x3e, 0x13, 0x17, 0x3f, 0x25, 0x2b, 0x4a, 0x27, 0x2d, 0x4d, 0x41, 0x4b, 0x78,
        0x45, 0x50, 0x7e, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x04, 0x00, 0x00, 0x03, 0x20, 0x38, 0x01,
        0xdc, 0xfe, 0x30, 0x4a, 0x19, 0xd4, 0xbc, 0x38, 0xbb, 0x10, 0x48, 0xf9, 0x60, 0x28, 0x8e, 0x64, 0x59,
        0x12, 0x81, 0x60, 0x1c, 0x6e, 0xeb, 0xbe, 0x70, 0x2c, 0xcb, 0x86, 0x90, 0x00, 0x00, 0x3b};
    const Bytes gif = gfxtest::MakeGif(3, 2, kPalette, kIndices);
    // The six pixels need 10 codes of 3 bits, which is 4 data bytes. Dropping 4 bytes from the end
    // removes the trailer, the terminator and two of those, and the 16 bits left hold clear, 0, 1,
    // clear, 2: three pixels of six.
    Bytes cut(gif.begin(), gif.end() - 4);  // image data cut short
    Bytes noTable = gif;
    // MakeGif writes 0x91 here. Clearing the top bit takes away the table flag, while the 12
    // palette bytes stay in the file.
    noTable[10] = 0x11;  // no global colour table; the image has none either
    // Either outcome is accepted in this loop, as long as the image is consistent: a full set of
    // pixels on success, none on failure. The two checks after it demand a refusal for the inputs
    // where that is certain.
    for (const Bytes& bytes : {crashed, cut, noTable}) {
        gfx::DecodedImage image;
        if (gfx::DecodeImageData(bytes.data(), bytes.size(), image) == gfx::kOk) {
            EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height);
        } else {
            EXPECT_TRUE(image.pixels.empty());
        }
    }
    gfx::DecodedImage image;
    EXPECT_LT(gfx::DecodeImageData(noTable.data(), noTable.size(), image), 0);
    EXPECT_LT(gfx::DecodeImageData(cut.data(), cut.size(), image), 0);
}
