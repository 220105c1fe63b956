/*
 * Builds the piece table at compile time from the drawings of rotation 0. Build parses each
 * drawing and derives each further rotation from the one before, and the static_asserts then check
 * the result. A drawing with a missing, second or off-centre anchor therefore stops compilation,
 * and at run time PieceGridOf just indexes finished data.
 */
#include "rules/PieceTable.h"

#include <cassert>

namespace {

// Rotation 0 of each piece, top row first: '.' empty, 'o' ball, 'X' anchor.
constexpr const char* kRotationZero[kPieceCount][kPieceGridSize] = {
    {".....", ".....", "ooXo.", ".....", "....."},  // 0
    {".....", ".....", ".oXo.", "..o..", "....."},  // 1
    {".....", ".o...", ".oX..", "..o..", "....."},  // 2
    {".....", "..oo.", "..X..", "..o..", "....."},  // 3
    {".....", "..o..", ".oX..", ".o...", "....."},  // 4
    {".....", ".oo..", ".oX..", ".....", "....."},  // 5
    {".....", "...o.", ".oXo.", ".....", "....."},  // 6
    {"..o..", "..o..", "..X..", "..oo.", "....."},  // 7
    {".....", "..oo.", "..X..", "..o..", "..o.."},  // 8
    {".....", "..o..", ".oX..", ".oo..", "....."},  // 9
    {".....", "..o..", "..Xo.", "..oo.", "....."},  // 10
    {"..o..", "..o..", ".oX..", ".o...", "....."},  // 11
    {"..o..", "..o..", "..Xo.", "...o.", "....."},  // 12
    {".....", "..o..", ".oXo.", "..o..", "....."},  // 13
    {".....", ".o.o.", ".oXo.", ".....", "....."},  // 14
    {".....", ".oo..", "..X..", "..oo.", "....."},  // 15
    {".....", "..oo.", "..X..", ".oo..", "....."},  // 16
    {".....", "..o..", ".oX..", ".....", "....."},  // 17
    {".....", "..o..", "..X..", ".....", "....."},  // 18
    {".....", ".....", "..Xoo", "..o..", "..o.."},  // 19
};

// A character other than 'X' and 'o' counts as empty.
constexpr int32_t CellOf(char c)
{
    return c == 'X' ? kPieceAnchor : c == 'o' ? kPieceBall : kPieceEmpty;
}

constexpr PieceGrid Parse(const char* const (&rows)[kPieceGridSize])
{
    PieceGrid grid{};
    for (int i = 0; i < kPieceGridSize; ++i)
        for (int j = 0; j < kPieceGridSize; ++j) grid[i][j] = CellOf(rows[i][j]);
    return grid;
}

constexpr int kLast = kPieceGridSize - 1;

// Quarter turn about the centre cell: clockwise sends (i, j) to (j, 4 - i), anticlockwise sends
// (i, j) to (4 - j, i).
constexpr PieceGrid Turn(const PieceGrid& from, bool clockwise)
{
    // The result needs a grid of its own, since turning in place would overwrite cells not yet
    // read.
    PieceGrid to{};
    for (int i = 0; i < kPieceGridSize; ++i)
        for (int j = 0; j < kPieceGridSize; ++j) {
            // The ball of piece 18 at (1, 2) goes to (2, 3) clockwise or to (2, 1) anticlockwise.
            // The centre (2, 2) maps to itself either way, which keeps the anchor in place.
            if (clockwise) to[j][kLast - i] = from[i][j];
            else to[kLast - j][i] = from[i][j];
        }
    return to;
}

constexpr PieceTableType Build()
{
    PieceTableType table{};
    for (int p = 0; p < kPieceCount; ++p) {
        table[p][0] = Parse(kRotationZero[p]);
        // Rotations must be built in ascending order because each reads the one before it.
        for (int r = 1; r < kPieceRotations; ++r) table[p][r] = Turn(table[p][r - 1], p != 0);
    }
    return table;
}

constexpr bool AnchorsInPlace(const PieceTableType& table)
{
    for (const auto& piece : table)
        for (const PieceGrid& grid : piece) {
            // The count catches a second anchor elsewhere in the grid, which the test of the
            // centre cell alone would miss.
            int anchors = 0;
            for (const auto& row : grid)
                for (int32_t cell : row) anchors += cell == kPieceAnchor;
            if (anchors != 1 || grid[kPieceAnchorRow][kPieceAnchorColumn] != kPieceAnchor)
                return false;
        }
    return true;
}

}  // namespace

// Being constant-initialised, the table is ready before the dynamic initialisers of other files
// run.
constinit const PieceTableType PieceTable = Build();
// Build runs again here because PieceTable is not constexpr and cannot be read in a constant
// expression.
static_assert(AnchorsInPlace(Build()), "every rotation needs exactly one anchor at the centre");
static_assert(sizeof(PieceTableType) == sizeof(int32_t) * kPieceCount * kPieceRotations * 25,
              "the table must be one contiguous block of values");

const PieceGrid& PieceGridOf(int piece, int rotation)
{
    assert(piece >= 0 && piece < kPieceCount && "piece out of range");
    assert(rotation >= 0 && rotation < kPieceRotations && "rotation out of range");
    return PieceTable[piece][rotation];
}
