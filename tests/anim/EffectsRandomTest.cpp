/*
 * Checks the effects generator against two independent sources, a formula written out here and the
 * standard library's minstd_rand. The generator's state is shared by all callers, so each
 * in-process sequence test seeds it first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "anim/EffectsRandom.h"

namespace {
// The product needs 64 bits: 48271 times a state near 2147483647 is about 10^14.
uint64_t Reference(uint64_t state) { return state * 48271u % 2147483647u; }
}  // namespace

TEST(EffectsRandom, SequenceMatchesTheMinimalStandardGenerator)
{
    // The seeds include both ends of the valid range, 1 and 0x7FFFFFFE, which is the modulus less
    // one.
    for (uint32_t seed : {1u, 12345u, 15999u, 0x7FFFFFFEu, 0x40000000u}) {
        EffectsRandom::Seed(seed);
        uint64_t expected = seed;
        std::minstd_rand other(seed);
        for (int n = 0; n < 1000; ++n) {
            expected = Reference(expected);
            const uint32_t got = EffectsRandom::Next();
            ASSERT_EQ(got, expected) << "seed " << seed << " step " << n;
            ASSERT_EQ(got, other()) << "seed " << seed << " step " << n;
        }
    }
}

TEST(EffectsRandom, TenThousandthValueFromSeedOne)
{
    // The figure every conforming minstd_rand must produce.
    EffectsRandom::Seed(1);
    uint32_t value = 0;
    for (int n = 0; n < 10000; ++n) value = EffectsRandom::Next();
    EXPECT_EQ(value, 399268537u);
}

TEST(EffectsRandom, ZeroStaysZero)
{
    // Zero times the multiplier is zero, so this seed gives a constant sequence.
    EffectsRandom::Seed(0);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(EffectsRandom::Next(), 0u);
    // The modulus itself is zero in disguise.
    EXPECT_EQ(EffectsRandom::Step(2147483647u), 0u);
}

TEST(EffectsRandom, ReseedingRestartsTheSequence)
{
    EffectsRandom::Seed(777);
    const uint32_t a = EffectsRandom::Next(), b = EffectsRandom::Next();
    EXPECT_NE(a, b);
    EffectsRandom::Seed(777);
    EXPECT_EQ(EffectsRandom::Next(), a);
    EXPECT_EQ(EffectsRandom::Next(), b);
}

TEST(EffectsRandomDeathTest, StateIsOneBeforeTheFirstSeed)
{
    // A re-executed child starts with the state untouched by the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // From state 1 the first value is 1 * 48271; the child reports the comparison through its exit
    // code.
    EXPECT_EXIT(std::exit(EffectsRandom::Next() == 48271u ? 0 : 1), testing::ExitedWithCode(0), "");
}
