/*
 * Checks the table of piece grids from several independent sides. Rotation zero of each piece is
 * compared with a text copy of the design, a few pieces are compared in all rotations with grids
 * turned by hand, and a separately written turning rule links each rotation to the next. Together
 * these tie every grid to the design: the text fixes rotation zero and the others follow from it.
 * Counts of balls and anchors then guard the cell values themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/PieceTable.h"

namespace {

using Rows = std::vector<std::string>;

// A grid as text, top row first: '.' empty, 'o' ball, 'X' anchor, '?' anything else.
Rows Render(const PieceGrid& grid)
{
    Rows rows;
    for (const auto& row : grid) {
        std::string text;
        // Any other value turns into '?', which no expected grid contains, so a stray cell value
        // fails the comparison instead of passing as empty.
        for (int32_t cell : row) text += cell == 0 ? '.' : cell == 1 ? 'o' : cell == 2 ? 'X' : '?';
        rows.push_back(text);
    }
    return rows;
}

// Rotation 0 of every piece, copied from the design table.
const Rows kRotationZero[kPieceCount] = {
    {".....", ".....", "ooXo.", ".....", "....."}, {".....", ".....", ".oXo.", "..o..", "....."},
    {".....", ".o...", ".oX..", "..o..", "....."}, {".....", "..oo.", "..X..", "..o..", "....."},
    {".....", "..o..", ".oX..", ".o...", "....."}, {".....", ".oo..", ".oX..", ".....", "....."},
    {".....", "...o.", ".oXo.", ".....", "....."}, {"..o..", "..o..", "..X..", "..oo.", "....."},
    {".....", "..oo.", "..X..", "..o..", "..o.."}, {".....", "..o..", ".oX..", ".oo..", "....."},
    {".....", "..o..", "..Xo.", "..oo.", "....."}, {"..o..", "..o..", ".oX..", ".o...", "....."},
    {"..o..", "..o..", "..Xo.", "...o.", "....."}, {".....", "..o..", ".oXo.", "..o..", "....."},
    {".....", ".o.o.", ".oXo.", ".....", "....."}, {".....", ".oo..", "..X..", "..oo.", "....."},
    {".....", "..oo.", "..X..", ".oo..", "....."}, {".....", "..o..", ".oX..", ".....", "....."},
    {".....", "..o..", "..X..", ".....", "....."}, {".....", ".....", "..Xoo", "..o..", "..o.."},
};

// The anchor counts as a ball here: piece 0 is "ooXo.", three 'o' and one 'X', hence 4.
const int kBalls[kPieceCount] = {4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 2, 5};

// Turned by hand, all four rotations.
struct Expected {
    int piece;
    Rows rotations[4];
};
const Expected kTurnedByHand[] = {
    {0,
     {{".....", ".....", "ooXo.", ".....", "....."},
      {".....", "..o..", "..X..", "..o..", "..o.."},
      {".....", ".....", ".oXoo", ".....", "....."},
      {"..o..", "..o..", "..X..", "..o..", "....."}}},
    {1,
     {{".....", ".....", ".oXo.", "..o..", "....."},
      {".....", "..o..", ".oX..", "..o..", "....."},
      {".....", "..o..", ".oXo.", ".....", "....."},
      {".....", "..o..", "..Xo.", "..o..", "....."}}},
    {7,
     {{"..o..", "..o..", "..X..", "..oo.", "....."},
      {".....", ".....", ".oXoo", ".o...", "....."},
      {".....", ".oo..", "..X..", "..o..", "..o.."},
      {".....", "...o.", "ooXo.", ".....", "....."}}},
    {14,
     {{".....", ".o.o.", ".oXo.", ".....", "....."},
      {".....", "..oo.", "..X..", "..oo.", "....."},
      {".....", ".....", ".oXo.", ".o.o.", "....."},
      {".....", ".oo..", "..X..", ".oo..", "....."}}},
    {19,
     {{".....", ".....", "..Xoo", "..o..", "..o.."},
      {".....", ".....", "ooX..", "..o..", "..o.."},
      {"..o..", "..o..", "ooX..", ".....", "....."},
      {"..o..", "..o..", "..Xoo", ".....", "....."}}},
};

// The turning rule, written independently of the table's own: clockwise (i, j) -> (j, 4 - i),
// anticlockwise (i, j) -> (4 - j, i).
PieceGrid TurnOnce(const PieceGrid& g, bool clockwise)
{
    // Each source cell lands on a target of its own, and the centre (2, 2) maps to itself either
    // way, so the anchor stays put. For (2, 0), the end of the straight four, clockwise gives (0,
    // 2) and anticlockwise (4, 2).
    PieceGrid out{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) (clockwise ? out[j][4 - i] : out[4 - j][i]) = g[i][j];
    return out;
}

}  // namespace

TEST(PieceTable, RotationZeroMatchesTheDesignTable)
{
    for (int p = 0; p < kPieceCount; ++p) EXPECT_EQ(Render(PieceTable[p][0]), kRotationZero[p]) << p;
}

TEST(PieceTable, HandTurnedPiecesInEveryRotation)
{
    for (const Expected& e : kTurnedByHand)
        for (int r = 0; r < kPieceRotations; ++r)
            EXPECT_EQ(Render(PieceTable[e.piece][r]), e.rotations[r]) << "piece " << e.piece << " rotation " << r;
}

TEST(PieceTable, EveryRotationIsAQuarterTurnOfThePreviousAndFourComeBack)
{
    for (int p = 0; p < kPieceCount; ++p) {
        // Piece 0 alone turns anticlockwise, which is why its rotation 1 fills rows 1 to 4 of the
        // centre column; a clockwise turn would give the cells of rotation 3 instead.
        const bool clockwise = p != 0;
        for (int r = 1; r < kPieceRotations; ++r)
            EXPECT_EQ(PieceTable[p][r], TurnOnce(PieceTable[p][r - 1], clockwise)) << p << "/" << r;
        // Closes the circle: the loop above links rotations 0 to 3, and this last turn has to lead
        // back to the start.
        EXPECT_EQ(TurnOnce(PieceTable[p][3], clockwise), PieceTable[p][0]) << p;
    }
}

TEST(PieceTable, OneAnchorAtTheCentreAndTheBallCountInEveryRotation)
{
    for (int p = 0; p < kPieceCount; ++p)
        for (int r = 0; r < kPieceRotations; ++r) {
            const PieceGrid& g = PieceGridOf(p, r);
            int anchors = 0, balls = 0, others = 0;
            for (const auto& row : g)
                for (int32_t cell : row) {
                    anchors += cell == 2;
                    // An anchor adds to both counts, to match kBalls; piece 18 has one of each
                    // mark and so counts 2.
                    balls += cell == 1 || cell == 2;
                    others += cell < 0 || cell > 2;
                }
            EXPECT_EQ(anchors, 1) << p << "/" << r;
            EXPECT_EQ(g[2][2], 2) << p << "/" << r;
            EXPECT_EQ(balls, kBalls[p]) << p << "/" << r;
            EXPECT_EQ(others, 0) << p << "/" << r;
        }
}

TEST(PieceTable, StraightFourAlternatesRowsAndColumns)
{
    // Rotation 1 lies in grid column 2, rows 1..4; rotation 3 in column 2, rows 0..3; rotation 2
    // in row 2, columns 1..4.
    for (int i = 0; i < 5; ++i) {
        // Each comparison demands an empty cell at one end as well as balls on the other four.
        // With the total of 4 checked above, no ball can lie off the line.
        EXPECT_EQ(PieceTable[0][1][i][2] != 0, i >= 1) << i;
        EXPECT_EQ(PieceTable[0][3][i][2] != 0, i <= 3) << i;
        EXPECT_EQ(PieceTable[0][2][2][i] != 0, i >= 1) << i;
    }
}
