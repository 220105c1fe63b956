// The board operations of the game screen: fitting, placing, bursting and the search for a move.
#include <gtest/gtest.h>

#include "anim/EffectsRandom.h"
#include "anim/ShatterAction.h"
#include "game/GameFixture.h"
#include "rules/PieceTable.h"
#include "ui/ImageVisual.h"

namespace {
using Cells = std::vector<std::pair<int, int>>;

// Puts the game in level 1 before each test body runs, since placing and bursting need a running
// level and its colour.
class GameBoardTest : public GameFixture {
protected:
    GameBoardTest() { StartFirstLevel(); }

    // Picks the shatter effects out of the screen's running actions, in list order. The burst
    // order test relies on that order, and an effect drops out once it has run its time.
    std::vector<CShatterAction*> Shatters()
    {
        std::vector<CShatterAction*> found;
        for (CAction* action : game->actions)
            if (auto* shatter = dynamic_cast<CShatterAction*>(action)) found.push_back(shatter);
        return found;
    }
    // Compares addresses and never reads through the pointer, so it can be asked about a ball that
    // has already left the screen.
    bool Listed(CVisual* element)
    {
        for (CVisual* e : game->elements)
            if (e == element) return true;
        return false;
    }
};

struct PlaceCase {
    const char* name;
    int piece;
    // The cell the anchor is dropped on, not the piece's corner: the domino at (0, 1) covers (0,
    // 0) and (0, 1).
    int col, row;
    Cells blocked;
    // What PlacePiece returns: 0 for a refusal, 4 for success. It is no ball count, as the
    // two-ball domino gives 4 too.
    int32_t expected;
    Cells placed;  // cells the drop occupies when it fits
};

// Piece 18 is a ball above its anchor; piece 0 is ooXo in its grid row 2.
const PlaceCase kPlaceCases[] = {
    {"DominoInTheTopLeftCorner", 18, 0, 1, {}, 4, {{0, 0}, {0, 1}}},
    {"DominoBallAboveTheTopEdge", 18, 0, 0, {}, 0, {}},
    {"DominoInTheBottomRightCorner", 18, 7, 5, {}, 4, {{7, 4}, {7, 5}}},
    {"AnchorOnRowSixBelowTheBoard", 18, 3, 6, {}, 0, {}},
    {"AnchorRightOfTheBoard", 18, 8, 3, {}, 0, {}},
    {"AnchorLeftOfTheBoard", 18, -1, 3, {}, 0, {}},
    {"BallOnAnOccupiedCell", 18, 3, 3, {{3, 2}}, 0, {}},
    {"AnchorOnAnOccupiedCell", 18, 3, 2, {{3, 2}}, 0, {}},
    {"NextToAnOccupiedCell", 18, 4, 3, {{3, 2}}, 4, {{4, 2}, {4, 3}}},
    {"StraightFourAgainstTheLeftEdge", 0, 2, 0, {}, 4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {"StraightFourOverTheLeftEdge", 0, 1, 0, {}, 0, {}},
    {"StraightFourAgainstTheRightEdge", 0, 6, 5, {}, 4, {{4, 5}, {5, 5}, {6, 5}, {7, 5}}},
    {"StraightFourOverTheRightEdge", 0, 7, 5, {}, 0, {}},
};

class PlacePieceTest : public GameBoardTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlacePieceTest, PlacesOnlyWhenEveryBallLandsOnAFreeCell)
{
    const PlaceCase& c = GetParam();
    // The blocked cells go in before the snapshot, so a refused drop is compared with the board as
    // it stood at the tap.
    Fill(c.blocked);
    Hold(c.piece);
    const auto before = Board();

    EXPECT_EQ(game->PlacePiece(c.col, c.row), c.expected);

    if (c.expected == 0) {
        // A refusal must leave the player able to try again: same board, same piece, same
        // rotation.
        EXPECT_EQ(Board(), before);
        EXPECT_EQ(game->heldPiece, c.piece);
        EXPECT_EQ(game->heldRotation, 0);
        return;
    }
    // Counting the whole board catches stray balls that checking the placed cells alone would
    // miss. NextToAnOccupiedCell expects 1 blocked + 2 placed = 3.
    Cells expected = c.blocked;
    expected.insert(expected.end(), c.placed.begin(), c.placed.end());
    int occupied = 0;
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 6; ++row) occupied += game->Occupied(col, row);
    EXPECT_EQ(occupied, static_cast<int>(expected.size()));
    for (auto [col, row] : c.placed) {
        ASSERT_TRUE(game->Occupied(col, row)) << col << "," << row;
        CImageVisual* ball = game->balls[CGameScreen::CellIndex(col, row)];
        ASSERT_NE(ball, nullptr);
        // Cells are 28 pixels apart, so the ball in (7, 5) sits at x = 24 + 196 = 220 and y = 36 +
        // 140 = 176. Balls are slightly larger than a cell and overlap their neighbours.
        EXPECT_EQ(ball->x, 24 + 28 * col);
        EXPECT_EQ(ball->y, 36 + 28 * row);
        EXPECT_EQ(ball->width, 30);
        EXPECT_EQ(ball->height, 29);
        EXPECT_EQ(ball->z, 3);
        EXPECT_TRUE(ball->masked && ball->visible);
        EXPECT_EQ(ball->surface, game->ballSurfaces[game->levelColour]);
    }
    // The next piece is shown in rotation 0.
    EXPECT_EQ(game->heldRotation, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacePieceTest, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

struct BurstCase {
    const char* name;
    int cols, rows;
    // Balls removed, not blocks found: 3 x 4 holds two 3 x 3 blocks sharing six cells, which gives
    // 12 and not 18.
    int32_t expected;
};

const BurstCase kBurstCases[] = {
    {"OneBlock", 3, 3, 9},
    {"ThreeByFourIsTwoOverlappingBlocks", 3, 4, 12},
    {"FourByFourIsFourOverlappingBlocks", 4, 4, 16},
    {"TwoByThreeIsNoBlock", 2, 3, 0},
    {"FullBoard", 8, 6, 48},
};

class BurstTest : public GameBoardTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BurstTest, EmptiesEveryFullBlockOnceAndKeepsTheRest)
{
    const BurstCase& c = GetParam();
    // The area sits in the bottom right corner, 3 x 3 starting at (5, 3), which leaves (0, 0) free
    // for the ball that must survive. The full board has no such spare cell.
    const Cells area = Area(8 - c.cols, 6 - c.rows, c.cols, c.rows);
    Fill(area);
    if (c.cols < 8) Fill({{0, 0}});  // a ball outside every block
    // The pointers are taken before the burst, because a burst cell no longer leads to its ball.
    std::vector<CImageVisual*> areaBalls;
    for (auto [col, row] : area) areaBalls.push_back(game->balls[CGameScreen::CellIndex(col, row)]);

    EXPECT_EQ(game->BurstSquares(), c.expected);

    if (c.cols < 8) {
        EXPECT_TRUE(game->Occupied(0, 0));
    }
    for (size_t k = 0; k < area.size(); ++k) {
        // All or nothing works here because every area is either covered completely by full blocks
        // or contains none.
        const bool burst = c.expected > 0;
        EXPECT_EQ(game->Occupied(area[k].first, area[k].second), !burst);
        EXPECT_EQ(Listed(areaBalls[k]), !burst) << "a burst ball leaves the screen at once";
    }
    EXPECT_EQ(static_cast<int>(Shatters().size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BurstTest, ::testing::ValuesIn(kBurstCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(GameBoardTest, BurstVisitsCellsColumnByColumnAndDrawsScattersInThatOrder)
{
    Fill(Area(2, 1, 4, 4));
    // Seeding directly before the burst keeps earlier draws out of the sequence checked below.
    EffectsRandom::Seed(12345);
    ASSERT_EQ(game->BurstSquares(), 16);

    const auto shatters = Shatters();
    ASSERT_EQ(shatters.size(), 16u);
    uint32_t state = 12345;
    for (size_t k = 0; k < shatters.size(); ++k) {
        // Rows run fastest: k = 5 is column 3, row 2, so its effect is anchored at (108, 92).
        const int col = 2 + static_cast<int>(k) / 4;
        const int row = 1 + static_cast<int>(k) % 4;
        CShatterAction* s = shatters[k];
        EXPECT_EQ(s->element->anchorX, 24 + 28 * col) << k;
        EXPECT_EQ(s->element->anchorY, 36 + 28 * row) << k;
        ASSERT_EQ(s->shards.size(), 9u);
        EXPECT_EQ(s->spread, 50);
        EXPECT_EQ(s->duration, 300);
        EXPECT_TRUE(s->explode);
        for (size_t shard = 0; shard < 9; ++shard) {
            // Each shard takes two draws, x before y, giving offsets from -50 to 49. The state
            // runs on from ball to ball, 18 draws each, so one extra, missing or swapped draw
            // shifts everything after it.
            const uint32_t g1 = state = EffectsRandom::Step(state);
            const uint32_t g2 = state = EffectsRandom::Step(state);
            EXPECT_EQ(s->targets[shard].x - s->homes[shard].x, static_cast<int>(g1 % 100) - 50);
            EXPECT_EQ(s->targets[shard].y - s->homes[shard].y, static_cast<int>(g2 % 100) - 50);
        }
    }
}

TEST_F(GameBoardTest, HidingBallsFadeInPlaceAndWithNeitherEffectBallsJustGo)
{
    burstBalls = false;
    hidingBalls = true;
    Fill(Area(0, 0, 3, 3));
    ASSERT_EQ(game->BurstSquares(), 9);
    auto shatters = Shatters();
    ASSERT_EQ(shatters.size(), 9u);
    // Fading uses the same action as bursting, with a single shard instead of nine and almost no
    // spread.
    EXPECT_EQ(shatters[0]->shards.size(), 1u);
    EXPECT_EQ(shatters[0]->spread, 1);

    // Lets the fades finish, so that the empty list checked after the second burst says something
    // about that burst.
    Run(400);
    ASSERT_TRUE(Shatters().empty());
    hidingBalls = false;
    Fill(Area(0, 0, 3, 3));
    std::vector<CImageVisual*> gone;
    for (auto [c, r] : Area(0, 0, 3, 3)) gone.push_back(game->balls[CGameScreen::CellIndex(c, r)]);
    EXPECT_EQ(game->BurstSquares(), 9);
    EXPECT_TRUE(Shatters().empty());
    for (CImageVisual* ball : gone) EXPECT_FALSE(Listed(ball));
    EXPECT_TRUE(game->IsBoardEmpty());
}

TEST_F(GameBoardTest, HasMoveTriesEveryRotation)
{
    // Only column 7, rows 0..3, is free: the straight four fits upright but not as shown.
    Hold(0);
    Cells all = Area(0, 0, 7, 6);
    Fill(all);
    Fill({{7, 4}, {7, 5}});
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 6; ++row) {
            // The first two arguments are 2 minus the anchor's cell, 2 being the anchor's row and
            // column in the 5 x 5 piece grid.
            EXPECT_FALSE(game->PieceFits(2 - col, 2 - row, 0)) << col << "," << row;
        }
    EXPECT_TRUE(game->HasMove());

    // Three free cells remain in the column, too few for a straight four in any rotation.
    game->FillCell(7, 0);
    EXPECT_FALSE(game->HasMove());
}

TEST_F(GameBoardTest, HasMoveOnAnEmptyBoardForEveryPiece)
{
    for (int piece = 0; piece < kPieceCount; ++piece) {
        Hold(piece);
        EXPECT_TRUE(game->HasMove()) << piece;
    }
}

TEST_F(GameBoardTest, PreviewShowsTheHeldRotationInTheLevelColour)
{
    // Level 1 has colour 2; piece 0 turns anticlockwise, so rotation 1 lies in column 2, rows 1..4.
    Hold(0);
    game->RotatePiece(0);
    ASSERT_EQ(game->heldRotation, 1);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // Each of the 25 grid cells has six pictures: 0 to 3 are the ball colours, 4 and 5 the
            // anchor variants. At most one may show.
            const auto& cell = game->preview.dots[i * 5 + j];
            // The turn takes grid column 3 to row 1 and columns 1 and 0 to rows 3 and 4; the
            // anchor in the centre stays put.
            const bool ball = j == 2 && (i == 1 || i == 3 || i == 4);
            EXPECT_EQ(cell[2]->visible, ball) << i << "," << j;
            EXPECT_EQ(cell[4]->visible, i == 2 && j == 2) << i << "," << j;
            EXPECT_FALSE(cell[0]->visible || cell[1]->visible || cell[3]->visible || cell[5]->visible);
            EXPECT_EQ(cell[2]->x, 265 + 10 * j);
            EXPECT_EQ(cell[2]->y, 141 + 10 * i);
        }
    // Three more turns make four, which brings the rotation back to 0.
    for (int k = 0; k < 3; ++k) game->RotatePiece(0);
    EXPECT_EQ(game->heldRotation, 0);
}
}  // namespace
