// A drop packed into one log value and read back; values no game writes are refused.
#include "rules/MoveCode.h"

#include <gtest/gtest.h>

#include "rules/PieceRandom.h"

namespace {

TEST(MoveCode, EveryFieldSurvivesAtItsLimits)
{
    // The second drop holds the highest piece, rotation and cell; the third holds 131071, or 2^17
    // - 1, the largest 17-bit time.
    const rules::Drop drops[] = {{0, 0, 0, 0}, {89999, 19, 3, 47}, {131071, 7, 1, 23}, {1234, 18, 2, 5}};
    for (const rules::Drop& d : drops) {
        const int32_t value = rules::PackDrop(d);
        EXPECT_GE(value, 0);
        rules::Drop back;
        ASSERT_TRUE(rules::UnpackDrop(value, back)) << value;
        EXPECT_EQ(back.ms, d.ms);
        EXPECT_EQ(back.piece, d.piece);
        EXPECT_EQ(back.rotation, d.rotation);
        EXPECT_EQ(back.cell, d.cell);
    }
}

TEST(MoveCode, RefusesValuesOutOfRange)
{
    // Piece and cell are each one past their highest value, 19 and 47, yet still fit in 5 and 6
    // bits, so a range check has to refuse them, not the width of a field.
    const int32_t piece20 = 20 << 8;
    const int32_t cell48 = 48;
    const int32_t highBit = 1 << 30;
    for (int32_t value : {piece20, cell48, highBit, -1}) {
        rules::Drop d{1, 2, 3, 4};
        EXPECT_FALSE(rules::UnpackDrop(value, d)) << value;
        EXPECT_EQ(d.ms, 1) << "a refused value leaves the drop alone";
    }
}

TEST(PieceRandom, TheSameSeedGivesTheSameSequenceAndEveryPieceComes)
{
    rules::CPieceRandom a(777), b(0);
    b.Seed(777);
    bool seen[20] = {};
    for (int k = 0; k < 400; ++k) {
        const int32_t piece = a.Next();
        ASSERT_GE(piece, 0);
        // Stops the test here, as piece is used below as an index into seen.
        ASSERT_LT(piece, 20);
        EXPECT_EQ(b.Next(), piece);
        seen[piece] = true;
    }
    for (int p = 0; p < 20; ++p) EXPECT_TRUE(seen[p]) << p;
    rules::CPieceRandom c(778);
    int same = 0;
    // Rewinds a, by now 400 draws on. Unrelated sequences over 20 pieces would agree about 50 / 20
    // = 2.5 times, well under the limit.
    a.Seed(777);
    for (int k = 0; k < 50; ++k) same += a.Next() == c.Next();
    EXPECT_LT(same, 20) << "neighbouring seeds give different games";
}

}  // namespace
