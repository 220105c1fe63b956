// The shatter, the flight and the score flight on a bare screen with a blank 30 x 58 picture.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "anim/EffectsRandom.h"
#include "anim/FlyAction.h"
#include "anim/ScoreFlightAction.h"
#include "anim/ShatterAction.h"
#include "platform/gfx/Surface.h"
#include "scene/SceneFixture.h"
#include "ui/ImageVisual.h"
#include "ui/NumberImage.h"
#include "ui/NumberLabel.h"

namespace {
// The screen hooks are empty, so what changes on this screen comes from the tests and the actions
// they run.
class CBareScreen : public CScreen {
public:
    CBareScreen() : CScreen(7) {}
    void Create() override {}
    void Destroy() override {}
    void Enter() override {}
    void Leave() override {}
    void Update() override {}
};

class ShatterFlightTest : public ::testing::Test {
protected:
    ShatterFlightTest()
    {
        // The surface has twice the 29 rows that the ball shows.
        surface_.CreateSurface(gfx::kSurfaceBlank, 30, 58);
        ball_ = screen_.AddImage(&surface_, 100, 50, 3, 0, 0, 30, 29, true);
    }
    // Compares addresses alone, so it can be asked about an element that has already been
    // released.
    bool Listed(CVisual* element)
    {
        for (CVisual* e : screen_.elements)
            if (e == element) return true;
        return false;
    }

    CBareScreen screen_;
    CSurface surface_;
    CImageVisual* ball_;
};

TEST_F(ShatterFlightTest, ThreeByThreeShardsOfABallWithSeedZeroDriftRightAndDown)
{
    // Seed zero makes each random number zero, which fixes the scatter at one known extreme.
    EffectsRandom::Seed(0);
    auto* shatter = new CShatterAction(&screen_, ball_, 3, 3, 50, 300, true, 0, 0);
    shatter->AddRef();
    const int xs[] = {0, 10, 20};
    // Row tops are 29 * row / 3 rounded down: 0, 9 and 19.
    const int ys[] = {0, 9, 19};
    // 29 rows in three: each shard reaches the next one's top, so none is left out.
    const int heights[] = {9, 10, 10};
    ASSERT_EQ(shatter->shards.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        CImageVisual* shard = shatter->shards[k];
        // Shards are stored column by column: k = 5 is column 1, row 2, with its source at (10,
        // 19).
        EXPECT_EQ(shard->srcX, xs[k / 3]) << k;
        EXPECT_EQ(shard->srcY, ys[k % 3]) << k;
        EXPECT_EQ(shard->width, 10);
        EXPECT_EQ(shard->height, heights[k % 3]) << k;
        // The shards lie 100000 layers above the ball's own layer 3.
        EXPECT_EQ(shard->z, 100003);
        EXPECT_FALSE(shard->masked || shard->enabled);
        EXPECT_EQ(shatter->homes[k].x, 100 + xs[k / 3]);
        // With random zero each target is the full spread of 50 to the left of and above its home.
        EXPECT_EQ(shatter->targets[k].x, shatter->homes[k].x - 50);
        EXPECT_EQ(shatter->targets[k].y, shatter->homes[k].y - 50);
    }

    shatter->StartAt(1000);
    screen_.RemoveElement(ball_);  // the caller may drop the ball at once
    // The element is hidden by StartAt, before any Step. Reading it after its removal from the
    // screen relies on the shatter still holding a reference.
    EXPECT_FALSE(ball_->visible);
    shatter->Step(1150);
    // Shard 4 has home (110, 59) and target (60, 9), and it moves away from the target: after 150
    // of 300 ms it is 25 pixels right of and below its home.
    EXPECT_EQ(shatter->shards[4]->x, 110 + 25);
    EXPECT_EQ(shatter->shards[4]->y, 59 + 25);
    // Half the time has passed, so about half of 255 is left.
    EXPECT_EQ(shatter->shards[4]->bltFx.opacity, 128u);
    shatter->Step(1300);
    EXPECT_TRUE(shatter->finished);

    CImageVisual* shard = shatter->shards[0];
    EXPECT_TRUE(Listed(shard));
    // Finishing leaves the shards on the screen; releasing the action takes them off.
    shatter->Release(true);
    EXPECT_FALSE(Listed(shard));
}

// The first frame of a burst, drawn before the shards have moved, is the ball itself: every
// pixel of the shipped ball's disc comes out as it did, with no line of the backdrop between
// two rows of shards.
TEST_F(ShatterFlightTest, TheFirstFrameOfABurstShowsTheWholeBall)
{
    CSurface ballPicture;
    ASSERT_GE(ballPicture.LoadFile(std::string(QUILLO_SOURCE_RESOURCES) + "/pictures/110.gif"), 0);
    CImageVisual* ball = screen_.AddImage(&ballPicture, 40, 30, 3, 0, 0, 30, 29, true);
    screen_.SetColorKeyFromPixel(ball, 0, 0);
    // Leaves the loaded ball as the one element on the screen.
    screen_.RemoveElement(ball_);
    CSurface frame;
    frame.CreateSurface(gfx::kSurfaceBlank, 120, 100);
    // Redraws the screen over a fresh backdrop and returns the 30 x 29 pixels at (40, 30), row by
    // row.
    const auto shot = [&] {
        frame.FillRect(nullptr, 0x00FF00, 0, nullptr);  // a backdrop no ball pixel has
        screen_.DrawElements(&frame);
        std::vector<uint32_t> pixels;
        for (int y = 30; y < 59; ++y)
            for (int x = 40; x < 70; ++x) {
                Colour c = 0;
                frame.GetPixel(x, y, c);
                pixels.push_back(c);
            }
        return pixels;
    };
    // Taken before any shatter exists, as the picture to compare with.
    const std::vector<uint32_t> whole = shot();

    // 29 rows divide evenly by neither 3 nor 6, and 30 columns not by 4, so the shards differ in
    // size and a rounding gap would show.
    for (const auto& [columns, rows] : {std::pair{3, 3}, std::pair{4, 6}}) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        // The previous round's StartAt hid the ball.
        ball->visible = true;
        auto* shatter = new CShatterAction(&screen_, ball, columns, rows, 50, 300, true, 0, 0);
        shatter->AddRef();
        shatter->StartAt(1000);
        // No Step has run since StartAt, so the shards still stand at their homes.
        const std::vector<uint32_t> burst = shot();
        int differing = 0, backdrop = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            // Inside the disc (centre 14.5, 14, radius 13.4) the ball is opaque and unmasked.
            const double dx = double(i % 30) + 0.5 - 14.5, dy = double(i / 30) + 0.5 - 14.0;
            // The test radius is 12.5 rather than 13.4, which leaves out the rim, where a pixel
            // may be partly outside the disc.
            if (dx * dx + dy * dy > 12.5 * 12.5) continue;
            differing += burst[i] != whole[i];
            backdrop += burst[i] == 0x00FF00;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(backdrop, 0) << "the backdrop shows through the ball";
        // Takes this round's shards off the screen, so that the next round draws its own alone.
        shatter->Release(true);
    }
}

// A spread of 1 allows offsets of -1 and 0, so hiding with a single shard is in effect a plain
// fade in place.
TEST_F(ShatterFlightTest, OneByOneHidingMovesItsShardByAtMostOnePixel)
{
    for (uint32_t seed : {1u, 7u, 12345u, 99u}) {
        EffectsRandom::Seed(seed);
        auto* shatter = new CShatterAction(&screen_, ball_, 1, 1, 1, 300, true, 0, 0);
        shatter->AddRef();
        const int dx = shatter->targets[0].x - shatter->homes[0].x;
        const int dy = shatter->targets[0].y - shatter->homes[0].y;
        EXPECT_TRUE(dx == -1 || dx == 0) << seed;
        EXPECT_TRUE(dy == -1 || dy == 0) << seed;
        shatter->StartAt(0);
        // The last millisecond before the end, when the shard is farthest from home.
        shatter->Step(299);
        EXPECT_LE(std::abs(shatter->shards[0]->x - 100), 1);
        EXPECT_LE(std::abs(shatter->shards[0]->y - 50), 1);
        shatter->Release(true);
    }
}

// The false argument runs the effect backwards: the shards come in from the scattered places and
// the element appears when they arrive.
TEST_F(ShatterFlightTest, GatheringStartsTransparentAndShowsTheElementAtTheEnd)
{
    EffectsRandom::Seed(0);
    auto* shatter = new CShatterAction(&screen_, ball_, 3, 3, 50, 300, false, 0, 0);
    shatter->AddRef();
    // Hidden by hand, so that finding it visible at the end proves that the action showed it.
    ball_->visible = false;
    shatter->StartAt(0);
    shatter->Step(1);
    EXPECT_LT(shatter->shards[0]->bltFx.opacity, 5u);
    // Shard 0 starts 50 pixels right of its home at 100 and has hardly moved after 1 of 300 ms.
    EXPECT_GT(shatter->shards[0]->x, 100 + 40);
    shatter->Step(300);
    EXPECT_TRUE(shatter->finished && ball_->visible);
    shatter->Release(true);
}

TEST_F(ShatterFlightTest, AFlightPausedHalfWayResumesFromTheSamePointAndOpacity)
{
    auto* star = new CImageVisual(0, 0, 40, &surface_, 0, 0, 30, 29, true, false, false);
    auto* flight = new CFlyAction(&screen_, star, {0, 0}, {100, 200}, 1000);
    // The test never adds the star itself; the flight's constructor does.
    EXPECT_TRUE(Listed(star));
    flight->AddRef();
    flight->StartAt(0);
    flight->Step(500);
    EXPECT_EQ(star->x, 50);
    EXPECT_EQ(star->y, 100);
    const uint32_t opacity = star->bltFx.opacity;
    flight->Pause(500);
    // Ignored while paused; otherwise the 1000 ms flight would be over here.
    flight->Step(5000);
    flight->Resume(9000);
    // The 8500 ms of pause do not count, so the elapsed time is still 500 ms.
    flight->Step(9000);
    EXPECT_EQ(star->x, 50);
    EXPECT_EQ(star->bltFx.opacity, opacity);
    // 500 ms before the pause and 500 after it make up the full duration.
    flight->Step(9500);
    EXPECT_TRUE(flight->finished);
    flight->Release(true);
    EXPECT_FALSE(Listed(star)) << "a flight takes its element off the screen at its end";
}

TEST_F(ShatterFlightTest, AScoreFlightPaysOnlyWhenItCollectsAFinishedFlight)
{
    // The label starts at value 100 and stands at (200, 10).
    auto* score = new CNumberLabel(100, 200, 10, 1, true, false, 0);
    screen_.AddElement(score);
    auto* flights = new CScoreFlightAction(&screen_, score);
    screen_.AddAction(flights);
    flights->StartAt(0);
    // With no destination given, the number flies to the score label's position.
    flights->Launch(new CNumberImage(5000, nullptr, 0, 0, 40, true, false, false, 0), {136, 124}, std::nullopt, 1500);
    CFlyAction* flight = flights->flights.At(0);
    EXPECT_EQ(flight->to.x, 200);
    EXPECT_EQ(flight->to.y, 10);

    flights->Step(1600);
    EXPECT_EQ(score->GetValue(), 100) << "not finished yet";
    // The flight runs on its own start tick. Stepping it directly finishes it, but the payment
    // waits for the owning action's next Step.
    flight->Step(flight->startTick + 1500);
    EXPECT_EQ(score->GetValue(), 100);
    // Collecting adds 5000 to 100 and drops the flight from the list.
    flights->Step(flight->startTick + 1520);
    EXPECT_EQ(score->GetValue(), 5100);
    EXPECT_EQ(flights->flights.Count(), 0);

    flights->Launch(new CNumberImage(7, nullptr, 0, 0, 40, true, false, false, 0), {0, 0}, CFlyAction::Point{1, 1}, 1500);
    // The second flight has not been stepped at all, yet its 7 points are added to 5100.
    flights->Finish();
    EXPECT_EQ(score->GetValue(), 5107) << "finishing pays what is still flying";
}
}  // namespace
