// The board as a value: fits, drops, bursts and the search for a move, drawn as text.
#include "rules/Board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/PieceTable.h"

namespace {

using rules::CBoard;
using Rows = std::vector<std::string>;  // top row first, 'o' a ball

// Expects six rows of eight characters and does not check their size. Any character but 'o' leaves
// the cell empty.
CBoard FromRows(const Rows& rows)
{
    CBoard board;
    for (int row = 0; row < CBoard::kRows; ++row)
        for (int col = 0; col < CBoard::kColumns; ++col)
            if (rows[row][col] == 'o') board.Fill(col, row);
    return board;
}

// The inverse of FromRows, so boards can be compared as text and a mismatch prints as a picture.
Rows ToRows(const CBoard& board)
{
    Rows rows;
    for (int row = 0; row < CBoard::kRows; ++row) {
        std::string line;
        for (int col = 0; col < CBoard::kColumns; ++col) line += board.Occupied(col, row) ? 'o' : '.';
        rows.push_back(line);
    }
    return rows;
}

// Defined above the case tables because they copy it while they are initialised, and objects in
// one file are initialised in order of definition.
const Rows kEmpty = {"........", "........", "........", "........", "........", "........"};

struct DropCase {
    const char* what;
    Rows before;
    int piece, rotation, col, row;
    bool placed;
    Rows after;  // the board after the drop (unchanged when refused)
};

// Columns and rows count from 0 at the top left, and the position given is the piece's anchor, not
// its corner. Piece 0 unturned reaches from two columns left of the anchor to one right: at column
// 2 it covers 0 to 3, and at column 1 a ball would land in column -1. Piece 18 unturned covers the
// anchor and the cell above, so row 0 is refused and row 5 fills rows 4 and 5.
const DropCase kDrops[] = {
    {"StraightFourInRowTwoColumnsZeroToThree", kEmpty, 0, 0, 2, 0, true,
     {"oooo....", "........", "........", "........", "........", "........"}},
    {"StraightFourTurnedLiesInAColumnFromAboveTheAnchor", kEmpty, 0, 1, 7, 1, true,
     {".......o", ".......o", ".......o", ".......o", "........", "........"}},
    {"StraightFourRotationThreeReachesOneRowHigher", kEmpty, 0, 3, 0, 2, true,
     {"o.......", "o.......", "o.......", "o.......", "........", "........"}},
    {"DominoAtTheBottomRight", kEmpty, 18, 0, 7, 5, true,
     {"........", "........", "........", "........", ".......o", ".......o"}},
    {"ABallLeftOfTheBoard", kEmpty, 0, 0, 1, 0, false, kEmpty},
    {"ABallAboveTheBoard", kEmpty, 18, 0, 3, 0, false, kEmpty},
    {"AnchorBelowTheBoard", kEmpty, 18, 0, 3, 6, false, kEmpty},
    {"AnchorRightOfTheBoard", kEmpty, 18, 0, 8, 3, false, kEmpty},
    {"OneBallOnAnOccupiedCell",
     {"........", "..o.....", "........", "........", "........", "........"}, 18, 0, 2, 2, false,
     {"........", "..o.....", "........", "........", "........", "........"}},
    {"NextToABall",
     {"........", "..o.....", "........", "........", "........", "........"}, 18, 0, 3, 2, true,
     {"........", "..oo....", "...o....", "........", "........", "........"}},
};

class BoardDropTest : public ::testing::TestWithParam<DropCase> {};

// Both questions are asked before Place, since a successful Place changes the board they are asked
// about. The three answers must agree, and a refused drop must not leave some of its balls behind.
TEST_P(BoardDropTest, PlacesEveryBallOnAFreeCellOrChangesNothing)
{
    const DropCase& c = GetParam();
    CBoard board = FromRows(c.before);
    EXPECT_EQ(board.FitsAt(c.piece, c.rotation, c.col, c.row), c.placed);
    // The screen's form of the same question: grid cell (i, j) on board cell (j - dc, i - dr).
    EXPECT_EQ(board.PieceFits(c.piece, c.rotation, kPieceAnchorColumn - c.col, kPieceAnchorRow - c.row), c.placed);
    EXPECT_EQ(board.Place(c.piece, c.rotation, c.col, c.row), c.placed);
    EXPECT_EQ(ToRows(board), c.after);
}

// The case's text becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BoardDropTest, ::testing::ValuesIn(kDrops),
                         [](const auto& tested) { return std::string(tested.param.what); });

// The count is of cells emptied, not of blocks.
struct BurstCase {
    const char* what;
    Rows before;
    int count;
    Rows after;
};

// A full block is three by three cells. Three rows of four hold two blocks sharing six cells, so 9
// + 9 - 6 = 12 are emptied; four by four holds four blocks but only 16 cells. Overlapping blocks
// must therefore all be found before any is emptied. Balls outside a block stay where they are:
// nothing slides into the gap.
const BurstCase kBursts[] = {
    {"NothingFull",
     {"ooo.....", "ooo.....", "oo......", "........", "........", "........"}, 0,
     {"ooo.....", "ooo.....", "oo......", "........", "........", "........"}},
    {"OneBlockLeavesItsNeighbours",
     {"oooo....", "ooo.....", "ooo.....", "o.......", "........", "........"}, 9,
     {"...o....", "........", "........", "o.......", "........", "........"}},
    {"ThreeByFourIsTwoOverlappingBlocks",
     {"........", ".oooo...", ".oooo...", ".oooo...", "........", "........"}, 12, kEmpty},
    {"FourByFourIsFourBlocks",
     {"........", "........", "....oooo", "....oooo", "....oooo", "....oooo"}, 16, kEmpty},
    {"TwoBlocksApart",
     {"ooo.....", "ooo.....", "ooo.....", ".....ooo", ".....ooo", ".....ooo"}, 18, kEmpty},
    {"AFullBoard",
     {"oooooooo", "oooooooo", "oooooooo", "oooooooo", "oooooooo", "oooooooo"}, 48, kEmpty},
};

class BoardBurstTest : public ::testing::TestWithParam<BurstCase> {};

// IsEmpty is checked against the expected picture as well, so it has to be right both for cleared
// boards and for those with balls left.
TEST_P(BoardBurstTest, EmptiesEveryFullBlockCountingSharedCellsOnce)
{
    const BurstCase& c = GetParam();
    CBoard board = FromRows(c.before);
    EXPECT_EQ(board.Burst(), c.count);
    EXPECT_EQ(ToRows(board), c.after);
    EXPECT_EQ(board.IsEmpty(), c.after == kEmpty);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoardBurstTest, ::testing::ValuesIn(kBursts),
                         [](const auto& tested) { return std::string(tested.param.what); });

TEST(BoardMoves, EveryPieceHasAMoveOnAnEmptyBoard)
{
    const CBoard board;
    EXPECT_TRUE(board.IsEmpty());
    for (int piece = 0; piece < kPieceCount; ++piece) EXPECT_TRUE(board.HasMove(piece)) << piece;
}

TEST(BoardMoves, HasMoveTriesEveryRotationNotOnlyTheShownOne)
{
    // Only one free column of four cells: the straight four fits upright alone.
    Rows rows(6, "oooooooo");
    // Opens rows 0 to 3 of column 5 and leaves the two cells below filled.
    for (int row = 0; row < 4; ++row) rows[row][5] = '.';
    const CBoard board = FromRows(rows);
    // Unturned, the four lies along a row and hits filled cells. Turned once at this same anchor
    // it covers rows 0 to 3, which is the move HasMove has to find.
    EXPECT_FALSE(board.FitsAt(0, 0, 5, 1));
    EXPECT_TRUE(board.HasMove(0));
    EXPECT_FALSE(board.HasMove(7)) << "five balls cannot fit in four cells";
    EXPECT_TRUE(board.HasMove(18));
    EXPECT_FALSE(board.HasMove(19)) << "piece 19 spans two columns in every rotation";
}

// The holes are at column 1 of row 0, column 3 of row 2 and column 6 of row 4. No two touch, so no
// rotation of a two-ball piece can fit.
TEST(BoardMoves, APieceThatFitsNowhere)
{
    // Free cells only as single holes: the domino fits nowhere.
    const CBoard board = FromRows({"o.oooooo", "oooooooo", "ooo.oooo", "oooooooo", "oooooo.o", "oooooooo"});
    EXPECT_FALSE(board.HasMove(18));
}

}  // namespace
