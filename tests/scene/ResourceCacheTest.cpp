#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/GfxTestUtil.h"
#include "platform/gfx/Surface.h"
#include "platform/sys/ResourceDir.h"
#include "scene/ResourceCache.h"
#include "scene/Screen.h"
#include "ui/ImageVisual.h"
#include "sound/MusicModule.h"
#include "sound/SoundEffect.h"
#include "support/TempDir.h"

namespace {
// A resource folder of its own; pictures are written as GIF files under the names the loader
// looks for (the decoder goes by content, not by name).
class ResourceCacheTest : public ::testing::Test {
protected:
    ResourceCacheTest() : previous_(platform::ResourceDir())
    {
        std::filesystem::create_directories(dir_ + "/pictures");
        platform::SetResourceDir(dir_);
    }
    ~ResourceCacheTest() override
    {
        ReleaseAllResources();
        platform::SetResourceDir(previous_);
    }

    // Writes a width x height GIF filled with `pixel` (XRGB), with `corner` at (0, 4).
    void WritePicture(const std::string& name, int width, int height, uint32_t pixel, uint32_t corner)
    {
        const uint32_t palette[4] = {pixel, corner, 0, 0};
        std::vector<uint8_t> indices(static_cast<size_t>(width) * height, 0);
        // Index 4 * width is the first pixel of row 4, so 800 in a picture 200 wide. A lower
        // picture has no such row and stays one colour, as the 4 x 3 one does.
        if (height > 4) indices[4 * static_cast<size_t>(width)] = 1;
        const std::vector<uint8_t> gif = gfxtest::MakeGif(width, height, palette, indices.data());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a loader opens it; a second write under the same name replaces the first.
        std::ofstream(dir_ + "/pictures/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    }

    std::string previous_;
    testsupport::CTempDir folder_;
    // Must stay declared after folder_: members are initialised in this order, and the path is
    // read from it.
    const std::string dir_ = folder_.Path();
};
}  // namespace

TEST_F(ResourceCacheTest, SameIdGivesTheSameSurface)
{
    WritePicture("145.jpg", 4, 3, 0x00112233, 0x00112233);
    CSurface* first = LoadSurface(145, u"JPEG");
    CSurface* second = LoadSurface(145, u"JPEG");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetWidth(), 4);
    // Lookup is by id alone.
    EXPECT_EQ(LoadSurface(145, u"GIF"), first);
}

TEST_F(ResourceCacheTest, MissingPictureIsCachedEmpty)
{
    CSurface* missing = LoadSurface(999, u"GIF");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->IsEmpty());
    EXPECT_EQ(LoadSurface(999, u"GIF"), missing);
}

TEST_F(ResourceCacheTest, ReleasedPictureIsDecodedAgain)
{
    WritePicture("108.gif", 76, 90, 0x00FFFFFF, 0x00FFFFFF);
    CSurface* logo = LoadSurface(108, u"GIF");
    SetColorKeyFromPixel(logo, 0, 0);
    ReleaseSurface(108);
    ReleaseSurface(108);  // nothing left: nothing happens
    // The new size tells a fresh decode from a cached surface: 76 wide before, 10 now. The colour
    // key set on the old surface is gone too, so a caller has to set it again after a reload.
    WritePicture("108.gif", 10, 20, 0x00FFFFFF, 0x00FFFFFF);
    CSurface* again = LoadSurface(108, u"GIF");
    EXPECT_EQ(again->GetWidth(), 10);  // read from the file anew
    EXPECT_FALSE(again->HasColorKey());
}

TEST_F(ResourceCacheTest, FontKeyComesFromPixelFourOfTheFirstColumn)
{
    WritePicture("123.gif", 200, 17, 0x00000000, 0x00123456);
    CBitmapFont* font = LoadFont(123, u"GIF");
    ASSERT_TRUE(font->HasColorKey());
    EXPECT_EQ(gfx::ToPixel(font->GetColorKey()), 0x00123456u);
    EXPECT_EQ(LoadFont(123, u"GIF"), font);
}

TEST_F(ResourceCacheTest, SetColorKeyFromPixelReadsThatPixel)
{
    WritePicture("126.gif", 15, 15, 0x00445566, 0x00010203);
    CSurface* arrow = LoadSurface(126, u"GIF");
    SetColorKeyFromPixel(arrow, 0, 4);
    EXPECT_EQ(gfx::ToPixel(arrow->GetColorKey()), 0x00010203u);
    CSurface empty;
    SetColorKeyFromPixel(&empty, 0, 0);  // no pixel there: no key
    EXPECT_FALSE(empty.HasColorKey());
}

TEST_F(ResourceCacheTest, SoundObjectsAreSharedAndHeldOnceByTheCache)
{
    CSoundEffect* click = LoadEffect(124, u"WAVE");
    EXPECT_EQ(LoadEffect(124, u"WAVE"), click);
    // Two loads still leave one reference, the cache's own; a caller that wants to keep the object
    // must add one itself.
    EXPECT_EQ(click->RefCount(), 1);
    CMusicModule* tune = LoadMusic(150, u"PTMOD");
    EXPECT_EQ(LoadMusic(150, u"PTMOD"), tune);
    EXPECT_EQ(tune->RefCount(), 1);
    tune->AddRef();  // a holder of our own keeps it past the cache
    ReleaseAllResources();
    EXPECT_EQ(tune->RefCount(), 1);
    tune->Release(true);
    ReleaseAllResources();  // empty caches: nothing happens
}

TEST_F(ResourceCacheTest, ScreenPictureFromAResourceIsShownNotTappableAndCanBeKeyed)
{
    class CBare : public CScreen {
    public:
        CBare() : CScreen(1) {}
        void Create() override {}
        void Destroy() override {}
        void Enter() override {}
        void Leave() override {}
        void Update() override {}
    } screen;
    WritePicture("141.gif", 48, 8, 0x00223344, 0x00223344);
    // No 48 is passed in, so the width checked below has to come from the picture.
    CImageVisual* track = screen.AddImageFromResource(141, u"GIF", 3, 4, 2, 0, 0, -1, -1, false);
    EXPECT_EQ(track->surface, LoadSurface(141, u"GIF"));
    EXPECT_EQ(track->width, 48);
    EXPECT_TRUE(track->visible);
    EXPECT_FALSE(track->enabled);
    EXPECT_EQ(screen.elements.Count(), 1);
    EXPECT_EQ(track->RefCount(), 1);

    screen.SetColorKeyFromPixel(track, 0, 0);
    // Keying needs both halves, the flag on the element and the key on the surface. That surface
    // is the cached one, so the key is shared with whatever else shows picture 141.
    EXPECT_EQ(track->bltFlags & gfx::kBltKeySrc, gfx::kBltKeySrc);
    EXPECT_EQ(gfx::ToPixel(track->surface->GetColorKey()), 0x00223344u);
}

namespace {
int MeasuredWidth(const CBitmapFont* font, const char16_t* text)
{
    CSurface canvas;
    int width = -1;
    canvas.DrawText(0, 0, text, font, gfx::kTextMeasure, &width);
    return width;
}
}  // namespace

// A cached font reads its extension when a character beyond ASCII is first drawn, not when it is
// loaded: ASCII text never touches the files, and the first Cyrillic text measures as with the
// extension read up front.
TEST_F(ResourceCacheTest, AFontReadsItsExtensionAtTheFirstCharacterBeyondAscii)
{
    const std::string shipped = QUILLO_SOURCE_RESOURCES;
    std::filesystem::copy_file(shipped + "/pictures/123.gif", dir_ + "/pictures/123.gif");
    std::filesystem::create_directories(dir_ + "/fonts");
    for (const char* file : {"/fonts/123.gif", "/fonts/123.txt"})
        std::filesystem::copy_file(shipped + file, dir_ + file);
    CBitmapFont eager;
    ASSERT_EQ(eager.LoadFile(shipped + "/pictures/123.gif"), gfx::kOk);
    SetColorKeyFromPixel(&eager, 0, 4);
    ASSERT_EQ(eager.CreateFont(), gfx::kOk);
    ASSERT_EQ(eager.LoadExtension(shipped + "/fonts/123.gif", shipped + "/fonts/123.txt"), gfx::kOk);

    const CBitmapFont* font = LoadFont(123, u"GIF");
    const char16_t* const cyrillic = u"\u0416\u0443\u043A";
    EXPECT_EQ(MeasuredWidth(font, u"Quill"), MeasuredWidth(&eager, u"Quill"));
    EXPECT_EQ(MeasuredWidth(font, cyrillic), MeasuredWidth(&eager, cyrillic));
    EXPECT_NE(MeasuredWidth(font, cyrillic), 3 * MeasuredWidth(font, u"?"));  // not the fallback

    // A second font whose extension is gone before its first use: ASCII is unaffected, and the
    // missing pair is no fault (the characters fall back as without an extension).
    std::filesystem::copy_file(shipped + "/pictures/123.gif", dir_ + "/pictures/124.gif");
    std::filesystem::copy_file(shipped + "/fonts/123.txt", dir_ + "/fonts/124.txt");
    std::filesystem::copy_file(shipped + "/fonts/123.gif", dir_ + "/fonts/124.gif");
    const CBitmapFont* later = LoadFont(124, u"GIF");
    std::filesystem::remove(dir_ + "/fonts/124.gif");
    EXPECT_EQ(MeasuredWidth(later, u"Quill"), MeasuredWidth(&eager, u"Quill"));
    EXPECT_EQ(MeasuredWidth(later, cyrillic), 3 * MeasuredWidth(later, u"?"));
}
