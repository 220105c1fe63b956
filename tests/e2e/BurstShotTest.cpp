// The first frame of a burst in the built game, as its screenshot shows it: the shards stand
// where the balls were, so each burst cell still shows its whole ball, pixel for pixel, with no
// line of the well between two rows of shards.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/DecodedPicture.h"
#include "support/GameBot.h"

using testsupport::CGameBot;
using testsupport::CTempDir;
using testsupport::DecodePicture;
using testsupport::Picture;

namespace {

// Inside the ball's disc (centre 14.5, 14, radius 13.4) the picture is opaque.
bool InDisc(int x, int y)
{
    const double dx = x + 0.5 - 14.5, dy = y + 0.5 - 14.0;
    return dx * dx + dy * dy <= 12.5 * 12.5;
}

// Disc pixels of the ball at (left, top) of the shot that differ from the shipped ball picture
// of the colour that matches its centre; -1 when no ball colour matches.
int DifferingPixels(const Picture& shot, const std::vector<Picture>& balls, int left, int top)
{
    for (const Picture& ball : balls) {
        if (ball.At(14, 14) != shot.At(left + 14, top + 14)) continue;
        int differing = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 30; ++x)
                differing += InDisc(x, y) && shot.At(left + x, top + y) != ball.At(x, y);
        return differing;
    }
    return -1;
}

}  // namespace

TEST(BurstShot, TheFirstFrameOfABurstShowsEveryBurstBallWhole)
{
    std::vector<Picture> balls(4);
    for (int c = 0; c < 4; ++c)
        ASSERT_TRUE(DecodePicture(std::string(QUILLO_SOURCE_RESOURCES) + "/pictures/" + std::to_string(109 + c) + ".gif",
                         balls[size_t(c)]))
            << IMG_GetError();
    CTempDir dir;
    CGameBot bot(dir);
    ASSERT_TRUE(bot.ToGame()) << bot.Last();
    const std::string shotFile = dir.File("burst.png");
    int checked = 0;
    for (int drops = 0; drops < 100 && checked == 0; ++drops) {
        const nlohmann::json before = bot.Dump();
        ASSERT_TRUE(bot.Play(before, true, 1)) << "the game ran out of moves before a burst";
        ASSERT_TRUE(bot.Cmd("shot " + shotFile));
        const nlohmann::json after = bot.Dump();
        const auto& was = before["game"]["board"];
        const auto& now = after["game"]["board"];
        Picture shot;
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 8; ++col) {
                const std::string w = was[size_t(row)], n = now[size_t(row)];
                if (w[size_t(col)] != 'o' || n[size_t(col)] == 'o') continue;
                if (shot.pixels.empty()) {
                    ASSERT_TRUE(DecodePicture(shotFile, shot)) << IMG_GetError();
                }
                SCOPED_TRACE("cell " + std::to_string(col) + ", " + std::to_string(row));
                EXPECT_EQ(DifferingPixels(shot, balls, 24 + 28 * col, 36 + 28 * row), 0);
                ++checked;
            }
        ASSERT_TRUE(bot.Cmd("wait 400"));  // the shatter ends before the next drop
    }
    EXPECT_GT(checked, 0) << "no burst in 100 drops";
    EXPECT_TRUE(bot.Cmd("quit"));
}
