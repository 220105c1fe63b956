/*
 * Answers where pieces fit and which blocks burst by testing 64-bit masks against the board, one
 * bit per cell. The placement masks are computed from PieceTable on first use and shared by
 * FitsAt, Place and HasMove; the block masks are compile-time constants. Place adds a mask only
 * after FitsAt agrees, and Burst clears what BurstMask finds.
 */
#include "rules/Board.h"

#include <array>
#include <bit>
#include <cassert>

#include "rules/PieceTable.h"

namespace rules {
namespace {

// The cells a piece covers with its anchor on each cell, 0 where some ball would leave the
// board; built once, so a fit is one mask test.
using Placements = std::array<std::array<std::array<uint64_t, CBoard::kCells>, kPieceRotations>, kPieceCount>;

// One ball outside makes the whole placement 0. With the anchor on (0, 0), a ball at grid row 2,
// column 1 lands on column 0 + 1 - 2 = -1, so the piece cannot lie there.
constexpr uint64_t PlacementOf(const PieceGrid& grid, int col, int row)
{
    uint64_t mask = 0;
    for (int i = 0; i < kPieceGridSize; ++i)
        for (int j = 0; j < kPieceGridSize; ++j) {
            if (grid[i][j] == kPieceEmpty) continue;
            const int c = col + j - kPieceAnchorColumn;
            const int r = row + i - kPieceAnchorRow;
            if (!CBoard::Inside(c, r)) return 0;
            mask |= uint64_t{1} << CBoard::CellIndex(c, r);
        }
    return mask;
}

Placements BuildPlacements()
{
    Placements table{};
    for (int p = 0; p < kPieceCount; ++p)
        for (int r = 0; r < kPieceRotations; ++r)
            for (int col = 0; col < CBoard::kColumns; ++col)
                for (int row = 0; row < CBoard::kRows; ++row)
                    table[p][r][CBoard::CellIndex(col, row)] = PlacementOf(PieceTable[p][r], col, row);
    return table;
}

const Placements& AllPlacements()
{
    // The language runs this initialiser once, even when several threads arrive together.
    static const Placements table = BuildPlacements();
    return table;
}

// A 3 x 3 block can start in 6 columns and 4 rows, which gives the 24 masks; k moves on with each
// start.
constexpr std::array<uint64_t, 24> BuildBlocks()
{
    std::array<uint64_t, 24> blocks{};
    int k = 0;
    for (int c0 = 0; c0 <= CBoard::kColumns - 3; ++c0)
        for (int r0 = 0; r0 <= CBoard::kRows - 3; ++r0, ++k)
            for (int c = c0; c < c0 + 3; ++c)
                for (int r = r0; r < r0 + 3; ++r) blocks[k] |= uint64_t{1} << CBoard::CellIndex(c, r);
    return blocks;
}

constexpr std::array<uint64_t, 24> kBlocks = BuildBlocks();

}  // namespace

bool CBoard::PieceFits(int piece, int rotation, int dc, int dr) const
{
    // The anchor sits at grid (2, 2), so the anchor cell is (2 - dc, 2 - dr); a shift that puts
    // the anchor off the board also puts a ball there.
    return FitsAt(piece, rotation, kPieceAnchorColumn - dc, kPieceAnchorRow - dr);
}

bool CBoard::FitsAt(int piece, int rotation, int col, int row) const
{
    // With NDEBUG the assert is gone and the values index the table directly, so callers must keep
    // them in range.
    assert(piece >= 0 && piece < kPieceCount && rotation >= 0 && rotation < kPieceRotations &&
           "piece or rotation out of range");
    if (!Inside(col, row)) return false;
    const uint64_t mask = AllPlacements()[piece][rotation][CellIndex(col, row)];
    // The zero test is needed: a mask of 0 overlaps nothing and would otherwise pass as a fit.
    return mask != 0 && (mask & cells_) == 0;
}

bool CBoard::Place(int piece, int rotation, int col, int row)
{
    if (!FitsAt(piece, rotation, col, row)) return false;
    cells_ |= AllPlacements()[piece][rotation][CellIndex(col, row)];
    return true;
}

bool CBoard::HasMove(int piece) const
{
    assert(piece >= 0 && piece < kPieceCount && "piece out of range");
    for (const auto& rotation : AllPlacements()[piece])
        for (uint64_t mask : rotation)
            if (mask != 0 && (mask & cells_) == 0) return true;
    return false;
}

uint64_t CBoard::BurstMask() const
{
    uint64_t burst = 0;
    // Each block is tested against the unchanged cells_, so overlapping blocks all count. A filled
    // 3 x 4 area holds two blocks and yields 12 bits, not 18.
    for (uint64_t block : kBlocks)
        if ((cells_ & block) == block) burst |= block;
    return burst;
}

int CBoard::Burst()
{
    const uint64_t burst = BurstMask();
    cells_ &= ~burst;
    return std::popcount(burst);
}

}  // namespace rules
