#include "anim/EffectsRandom.h"

namespace {
uint32_t state = 1;

constexpr uint32_t kMultiplier = 48271;
constexpr uint32_t kModulus = 2147483647;
constexpr uint32_t kQuotient = kModulus / kMultiplier;   // 44488
constexpr uint32_t kRemainder = kModulus % kMultiplier;  // 3399
}  // namespace

void EffectsRandom::Seed(uint32_t value) { state = value; }

uint32_t EffectsRandom::Next()
{
    state = Step(state);
    return state;
}

uint32_t EffectsRandom::Step(uint32_t s)
{
    // Schrage's split keeps every product inside 32 bits; seeds at or above the modulus go
    // through the same unsigned arithmetic, wrap-around included, so every value is reproducible.
    const uint32_t q = s / kQuotient;
    const uint32_t r = s % kQuotient;
    uint32_t t = r * kMultiplier - q * kRemainder;
    if (static_cast<int32_t>(t) < 0) t += kModulus;
    return t;
}
