/*
 * Tests CSurface in two groups: surfaces made or attached in memory, and pictures loaded from
 * files. GetPixel and FillRect speak Colour, with red in the low byte, while Pixels() holds XRGB,
 * so many expected values have their bytes swapped. A creation that fails must leave the surface
 * empty, and drawing from or onto an empty surface returns kOk and changes nothing. The picture
 * tests write their own files to a temporary folder, and those that load by id point the resource
 * folder there.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gfx/GfxTestUtil.h"
#include "support/TempDir.h"
#include "platform/gfx/Surface.h"
#include "platform/sys/ResourceDir.h"

using gfxtest::PixelAt;

namespace {

// The folders are made first because ofstream does not create them. The stream is a temporary that
// closes at the end of its statement, so the file is complete when a test loads it.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Only 0x102030 changes when red and blue are swapped (to 0x302010), so it is the entry that would
// reveal a wrong channel order.
constexpr uint32_t kPalette[4] = {0xFF00FF, 0x102030, 0xFFFFFF, 0x00C000};  // XRGB
constexpr uint8_t kIndices[15] = {0, 1, 2, 3, 0, 3, 3, 2, 1, 1, 2, 0, 0, 1, 3};  // 5 x 3

// Restores the resource folder a test changes.
class ResourceDirGuard {
public:
    // Construct it before calling SetResourceDir, or it saves the changed folder. As a destructor
    // does the restoring, an ASSERT that leaves the test early is covered too.
    ResourceDirGuard() : saved_(platform::ResourceDir()) {}
    ~ResourceDirGuard() { platform::SetResourceDir(saved_); }

private:
    std::string saved_;
};

}  // namespace

TEST(Surface, BlankIsBlackAndOfItsSize)
{
    CSurface s;
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.CreateSurface(gfx::kSurfaceBlank, 3, 2), gfx::kOk);
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.GetWidth(), 3);
    EXPECT_EQ(s.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(s, x, y), 0u);
}

TEST(Surface, BadSizesGiveAnEmptySurface)
{
    // 100000 x 100000 is 10^10 pixels, more than 32 bits can count, though each side alone is an
    // ordinary int.
    const int sizes[][2] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {100000, 100000}};
    for (const auto& size : sizes) {
        CSurface s;
        // The surface starts out valid, so the failed call has to drop the old pixels and not just
        // decline to make new ones.
        s.CreateSurface(gfx::kSurfaceBlank, 2, 2);
        EXPECT_LT(s.CreateSurface(gfx::kSurfaceBlank, size[0], size[1]), 0) << size[0] << "x" << size[1];
        EXPECT_TRUE(s.IsEmpty());
        // 7 is a marker: a failed GetPixel must leave the caller's colour alone.
        Colour c = 7;
        EXPECT_LT(s.GetPixel(0, 0, c), 0);
        EXPECT_EQ(c, 7u);
    }
}

TEST(Surface, GetPixelConvertsAndChecksBounds)
{
    CSurface s;
    s.CreateSurface(gfx::kSurfaceBlank, 2, 2);
    s.Pixels()[1 * s.Pitch() + 1] = 0xFF112233;  // X byte set: not part of the colour
    Colour c = 0;
    EXPECT_EQ(s.GetPixel(1, 1, c), gfx::kOk);
    EXPECT_EQ(c, 0x332211u);
    // One point just past each edge: left, top, right and bottom. On a 2 x 2 surface, 2 is the
    // first coordinate outside.
    for (const auto& at : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        c = 5;
        EXPECT_LT(s.GetPixel(at.first, at.second, c), 0);
        EXPECT_EQ(c, 5u);
    }
}

TEST(Surface, ColourKeyFromAPixelLeavesThatColourOut)
{
    CSurface sprite, target;
    sprite.CreateSurface(gfx::kSurfaceBlank, 3, 1);
    target.CreateSurface(gfx::kSurfaceBlank, 3, 1);
    sprite.FillRect(nullptr, 0xFF00FF, 0, nullptr);
    // The right and bottom edges are exclusive, so this covers only the pixel at x 1.
    const Rect middle = {1, 0, 2, 1};
    sprite.FillRect(&middle, 0x00D3FF, 0, nullptr);
    target.FillRect(nullptr, 0x123456, 0, nullptr);

    EXPECT_FALSE(sprite.HasColorKey());
    Colour key = 0;
    sprite.GetPixel(0, 0, key);
    EXPECT_EQ(sprite.SetColorKey(key), gfx::kOk);
    EXPECT_TRUE(sprite.HasColorKey());
    EXPECT_EQ(sprite.GetColorKey(), 0xFF00FFu);
    target.BltFast(0, 0, &sprite, nullptr, gfx::kBltKeySrc, nullptr);
    // The outer sprite pixels equal the key and leave the target's colour in place; only the
    // middle one is copied.
    const Colour want[3] = {0x123456, 0x00D3FF, 0x123456};
    for (int x = 0; x < 3; ++x) {
        Colour c = 0;
        target.GetPixel(x, 0, c);
        EXPECT_EQ(c, want[x]) << x;
    }
}

TEST(Surface, AttachDrawsIntoTheCallersBufferByPitch)
{
    // Three rows of four pixels, of which the surface uses the first two. Columns 2 and 3 must
    // stay 0, which shows that the fill steps by the pitch and stops at the width.
    uint32_t buffer[3 * 4] = {};
    CSurface s;
    s.Attach(buffer, 2, 3, 4);
    EXPECT_EQ(s.GetWidth(), 2);
    EXPECT_EQ(s.Pitch(), 4);
    s.FillRect(nullptr, 0x0000FF, 0, nullptr);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(buffer[i], i % 4 < 2 ? 0xFF0000u : 0u) << i;
}

TEST(ImageFile, GifDecodesToItsExactColours)
{
    testsupport::CTempDir dir;
    const std::string path = dir.Path() + "/p.gif";
    WriteFile(path, gfxtest::MakeGif(5, 3, kPalette, kIndices));
    CSurface s;
    ASSERT_EQ(s.LoadFile(path), gfx::kOk) << SDL_GetError();
    ASSERT_EQ(s.GetWidth(), 5);
    ASSERT_EQ(s.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(s, x, y), kPalette[kIndices[y * 5 + x]]) << x << "," << y;
}

TEST(ImageFile, JpegDecodesCloseToItsColours)
{
    // Two flat 16 x 16 blocks, so compression leaves the block centres almost unchanged.
    testsupport::CTempDir dir;
    const std::string path = dir.Path() + "/p.jpg";
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(picture, nullptr);
    // SDL_Rect takes a width and height, unlike Rect with its right and bottom edges.
    const SDL_Rect left = {0, 0, 16, 16}, right = {16, 0, 16, 16};
    SDL_FillRect(picture, &left, 0xC03020);
    SDL_FillRect(picture, &right, 0x2040E0);
    ASSERT_EQ(IMG_SaveJPG(picture, path.c_str(), 95), 0) << SDL_GetError();
    SDL_FreeSurface(picture);

    CSurface s;
    ASSERT_EQ(s.LoadFile(path), gfx::kOk);
    ASSERT_EQ(s.GetWidth(), 32);
    ASSERT_EQ(s.GetHeight(), 16);
    // Each channel may be off by 6, so for 0xC0 the value 0xC6 passes and 0xC7 does not. The
    // unused top byte must be exactly zero.
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 6) return false;
        }
        return (got >> 24) == 0;
    };
    EXPECT_PRED2(near, PixelAt(s, 8, 8), 0xC03020u);
    EXPECT_PRED2(near, PixelAt(s, 24, 8), 0x2040E0u);
}

TEST(ImageFile, ResourceByIdAndType)
{
    ResourceDirGuard guard;
    testsupport::CTempDir dir;
    platform::SetResourceDir(dir.Path());
    WriteFile(dir.Path() + "/pictures/108.gif", gfxtest::MakeGif(5, 3, kPalette, kIndices));

    CSurface s;
    EXPECT_EQ(s.CreateSurface(108, u"GIF"), gfx::kOk);
    EXPECT_EQ(s.GetWidth(), 5);
    // The picture loaded above must be gone after this failure, although 108.gif is still in the
    // folder.
    EXPECT_LT(s.CreateSurface(108, u"BMP"), 0);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(ImageFile, MissingOrBrokenFileGivesAnEmptySurfaceThatDrawsNothing)
{
    ResourceDirGuard guard;
    testsupport::CTempDir dir;
    platform::SetResourceDir(dir.Path());
    WriteFile(dir.Path() + "/pictures/120.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x01});  // cut short

    // 119 has no file at all and 120 has a broken one; both must end the same way.
    for (int id : {119, 120}) {
        CSurface picture;
        picture.CreateSurface(gfx::kSurfaceBlank, 4, 4);
        EXPECT_LT(picture.CreateSurface(id, u"JPEG"), 0) << id;
        EXPECT_TRUE(picture.IsEmpty());

        CSurface target;
        target.CreateSurface(gfx::kSurfaceBlank, 4, 4);
        target.FillRect(nullptr, 0x445566, 0, nullptr);
        // Larger than the empty picture on purpose: the blit must cope with a source rectangle
        // that has no pixels behind it.
        const Rect r = {0, 0, 4, 4};
        EXPECT_EQ(target.BltFast(0, 0, &picture, &r, 0, nullptr), gfx::kOk);
        EXPECT_EQ(target.AlphaBltFast(0, 0, &picture, nullptr, &picture, nullptr), gfx::kOk);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(target, x, y), 0x665544u);
        // Drawing onto it is harmless too.
        EXPECT_EQ(picture.FillRect(nullptr, 0, 0, nullptr), gfx::kOk);
        EXPECT_EQ(picture.BltFast(0, 0, &target, nullptr, 0, nullptr), gfx::kOk);
    }
}
