#pragma once
// The piece set: 20 pieces, each in 4 rotations, each rotation a 5 x 5 grid holding 0 (empty),
// 1 (ball) or 2 (the anchor ball, always at grid row 2, column 2). Indexed
// PieceTable[piece][rotation][row][column], rows top to bottom, columns left to right; the
// values lie contiguously in exactly that order.
//
// Rotation 0 of every piece is written out in PieceTable.cpp; rotations 1..3 are derived from it
// at compile time, each a quarter turn clockwise about the anchor, except piece 0 (the straight
// four), which turns anticlockwise: rotation 1 lies in grid column 2, rows 1..4, rotation 2 in
// row 2, columns 1..4, and rotation 3 in column 2, rows 0..3.
#include <array>
#include <cstdint>

constexpr int kPieceCount = 20;
constexpr int kPieceRotations = 4;
constexpr int kPieceGridSize = 5;
constexpr int kPieceAnchorRow = 2;
constexpr int kPieceAnchorColumn = 2;

enum PieceCell : int32_t { kPieceEmpty = 0, kPieceBall = 1, kPieceAnchor = 2 };

using PieceGrid = std::array<std::array<int32_t, kPieceGridSize>, kPieceGridSize>;
using PieceTableType = std::array<std::array<PieceGrid, kPieceRotations>, kPieceCount>;

extern const PieceTableType PieceTable;

// The grid of `piece` (0..19) in `rotation` (0..3).
const PieceGrid& PieceGridOf(int piece, int rotation);
