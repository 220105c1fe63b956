/*
 * Converts a drop to one log value and back. Both directions take their shifts from the same field
 * widths, so widening a field moves all fields above it and values logged before no longer unpack
 * to the same drop.
 */
#include "rules/MoveCode.h"

#include <cassert>

#include "rules/Board.h"
#include "rules/PieceTable.h"

namespace rules {
namespace {
constexpr int kCellBits = 6, kRotationBits = 2, kPieceBits = 5, kMsBits = 17;
constexpr int kRotationShift = kCellBits;
constexpr int kPieceShift = kRotationShift + kRotationBits;
constexpr int kMsShift = kPieceShift + kPieceBits;
static_assert(kMsShift + kMsBits <= 31, "a packed drop must stay a positive 32-bit value");

constexpr uint32_t Field(uint32_t value, int shift, int bits) { return (value >> shift) & ((1u << bits) - 1); }
}  // namespace

int32_t PackDrop(const Drop& d)
{
    assert(d.ms >= 0 && d.ms < (1 << kMsBits) && d.piece >= 0 && d.piece < kPieceCount &&
           d.rotation >= 0 && d.rotation < kPieceRotations && d.cell >= 0 && d.cell < CBoard::kCells &&
           "drop out of range");
    // With ms 1000, piece 3, rotation 2 and cell 10 this gives 8192000 + 768 + 128 + 10 = 8192906.
    return static_cast<int32_t>((uint32_t(d.ms) << kMsShift) | (uint32_t(d.piece) << kPieceShift) |
                                (uint32_t(d.rotation) << kRotationShift) | uint32_t(d.cell));
}

bool UnpackDrop(int32_t value, Drop& d)
{
    const auto v = static_cast<uint32_t>(value);
    // A negative value has bit 31 set once unsigned, so this refuses it as well.
    if (v >> (kMsShift + kMsBits) != 0) return false;
    Drop out;
    out.ms = static_cast<int32_t>(Field(v, kMsShift, kMsBits));
    out.piece = static_cast<int32_t>(Field(v, kPieceShift, kPieceBits));
    out.rotation = static_cast<int32_t>(Field(v, kRotationShift, kRotationBits));
    out.cell = static_cast<int32_t>(Field(v, 0, kCellBits));
    // Five bits can hold 20..31, which are no pieces; ms and rotation fill their fields exactly
    // and need no test.
    if (out.piece >= kPieceCount || out.cell >= CBoard::kCells) return false;
    d = out;
    return true;
}

}  // namespace rules
