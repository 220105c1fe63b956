#pragma once
// CBoard: the 8 x 6 board as a plain value, which cells hold a ball and nothing else (no
// pictures, no screen). Cell (col, row), columns 0..7 left to right and rows 0..5 top to bottom,
// has the index col * 6 + row. A piece lies "at" a cell when its anchor ball is on it.
//
// Fits, Place and HasMove follow the screen's rules: every ball of the piece must land on a free
// cell inside the board. Burst empties every completely filled 3 x 3 block, overlapping blocks
// included, and counts each emptied cell once.
#include <cstdint>

namespace rules {

class CBoard {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 6;
    static constexpr int kCells = kColumns * kRows;

    static constexpr int CellIndex(int col, int row) { return col * kRows + row; }
    static constexpr bool Inside(int col, int row)
    {
        return col >= 0 && col < kColumns && row >= 0 && row < kRows;
    }

    bool Occupied(int col, int row) const { return (cells_ >> CellIndex(col, row)) & 1u; }
    void Fill(int col, int row) { cells_ |= Bit(CellIndex(col, row)); }
    void Empty(int col, int row) { cells_ &= ~Bit(CellIndex(col, row)); }
    void Clear() { cells_ = 0; }
    bool IsEmpty() const { return cells_ == 0; }
    // Bit i set: cell index i holds a ball.
    uint64_t Cells() const { return cells_; }

    // `piece` in `rotation`, its grid cell (i, j) on board cell (j - dc, i - dr).
    bool PieceFits(int piece, int rotation, int dc, int dr) const;
    // `piece` in `rotation` with its anchor on (col, row).
    bool FitsAt(int piece, int rotation, int col, int row) const;
    // Fills the cells of `piece` in `rotation` anchored on (col, row); false, and nothing
    // changes, when it does not fit there.
    bool Place(int piece, int rotation, int col, int row);
    // Some rotation of `piece` fits somewhere.
    bool HasMove(int piece) const;

    // The cells of every completely filled 3 x 3 block (bit i: cell index i).
    uint64_t BurstMask() const;
    // Empties BurstMask(); answers the number of cells emptied (0, or 9 and more).
    int Burst();

private:
    static constexpr uint64_t Bit(int index) { return uint64_t{1} << index; }
    uint64_t cells_ = 0;
};

}  // namespace rules
