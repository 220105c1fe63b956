/*
 * Feeds the headless presenter a frame through a CDisplay, then compares the frame it kept with
 * the PNG it saves, pixel by pixel. Further tests use the presenter on its own, without a display,
 * for an unwritable path and for coordinates that must come back unchanged.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/gfx/Display.h"
#include "platform/presenter/HeadlessPresenter.h"
#include "support/Process.h"

namespace {
// A display surface filled with a pattern of distinct colours, presented once.
void PresentPattern(CHeadlessPresenter& presenter)
{
    // The display is gone when this helper returns, so the presenter's frame has to outlive it. A
    // failed ASSERT leaves only the helper; the caller's count of presented frames then shows it.
    CDisplay display;
    ASSERT_EQ(display.OpenDisplay(presenter, 0), 0);
    CSurface& bb = display.BackBuffer();
    // x is shifted clear of the low 12 bits, so the low byte is y and the rest gives x. No two
    // pixels share a colour, and a shifted or swapped row would show.
    for (int y = 0; y < bb.GetHeight(); ++y)
        for (int x = 0; x < bb.GetWidth(); ++x)
            bb.Pixels()[y * bb.Pitch() + x] = static_cast<uint32_t>((x << 12) ^ (y * 0x10101));
    display.Flip();
}
}  // namespace

TEST(HeadlessPresenter, KeepsTheLastFrameAndSavesItAsOpaquePng)
{
    CHeadlessPresenter presenter;
    EXPECT_EQ(presenter.PresentedFrames(), 0);
    EXPECT_EQ(presenter.LastFrame(), std::vector<uint32_t>(320 * 240, 0u)) << "black before any frame";
    PresentPattern(presenter);
    EXPECT_EQ(presenter.PresentedFrames(), 1);

    testsupport::CTempDir dir;
    std::string reason;
    ASSERT_TRUE(presenter.SavePng(dir.File("f.png"), reason)) << reason;
    SDL_Surface* loaded = IMG_Load(dir.File("f.png").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // ARGB8888 puts alpha in the top byte, so one comparison checks both opacity and colour.
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 320);
    EXPECT_EQ(png->h, 240);
    const std::vector<uint32_t> frame = presenter.LastFrame();
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(png->pixels) + y * png->pitch);
        for (int x = 0; x < 320; ++x)
            wrong += row[x] != (0xFF000000u | (frame[y * 320 + x] & 0xFFFFFF));  // opaque, same RGB
    }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(png);
    SDL_FreeSurface(loaded);
}

TEST(HeadlessPresenter, UnwritablePathIsReported)
{
    CHeadlessPresenter presenter;
    testsupport::CTempDir dir;
    std::string reason;
    // The parent folders do not exist, and the reason must name the path so that the user can tell
    // which file failed.
    EXPECT_FALSE(presenter.SavePng(dir.File("no/such/folder/f.png"), reason));
    EXPECT_NE(reason.find("no/such/folder/f.png"), std::string::npos) << reason;
}

TEST(HeadlessPresenter, DeviceCoordinatesAreLogical)
{
    CHeadlessPresenter presenter;
    int x = 17, y = 230;
    presenter.DeviceToLogical(x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 230);
}
