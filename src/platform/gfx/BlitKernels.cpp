/*
 * Picks the set of row kernels that the blitters draw through, and supplies the plain per-pixel
 * set. One shared pointer names the active set: it starts at the scalar set and moves, during
 * static initialisation, to the widest level that the processor supports and that has kernels.
 * Later switches go through the same check, so an unusable level leaves the pointer alone. The
 * loops here do no clipping; they rely on blocks already trimmed to their surfaces, and on pitches
 * counted in pixels.
 */
#include "platform/gfx/BlitKernels.h"

#include <initializer_list>

#include "platform/gfx/Blit.h"

namespace gfx {
namespace {

// The plain C++ kernels: what a processor without vectors runs, pixel by pixel, with the same
// results (the mask kernel judges the same groups of eight, so even a pixel's unused byte
// comes out as on the vector levels).

void ScalarCopyRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height, uint32_t,
                    uint32_t)
{
    // Copies forward and keeps the source's X byte; Blit sends a surface drawn onto itself to
    // CopyRows instead, because overlapping rows could be overwritten before they are read.
    for (int row = 0; row < height; ++row, d += dPitch, s += sPitch)
        for (int i = 0; i < width; ++i) d[i] = s[i];
}

// The key is compared with the source pixel, not the blended result, and a match puts back the
// destination pixel whole, X byte included. The key must arrive with its top byte clear, since the
// source is masked before the comparison.
template <bool kKey, bool kBlend>
void ScalarRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height, uint32_t key,
                uint32_t a)
{
    for (int row = 0; row < height; ++row, d += dPitch, s += sPitch)
        for (int i = 0; i < width; ++i) {
            const uint32_t sp = s[i] & kRgbMask;
            uint32_t out = sp;
            if constexpr (kBlend) out = BlendPixel(sp, d[i], a);
            if constexpr (kKey) out = sp == key ? d[i] : out;
            d[i] = out;
        }
}

void ScalarMaskRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, const uint8_t* alpha, int aPitch,
                    int width, int height)
{
    for (int row = 0; row < height; ++row, d += dPitch, s += sPitch, alpha += aPitch)
        for (int group = 0; group < width; group += 8) {
            // The last group may be short: a width of 20 gives groups ending at 8, 16 and 20.
            const int end = width - group < 8 ? width : group + 8;
            bool clear = true, opaque = true;
            for (int i = group; i < end; ++i) clear = clear && alpha[i] == 0, opaque = opaque && alpha[i] == 255;
            // Blending with alpha 0 would keep the colour but clear the destination's X byte, so a
            // fully clear group is skipped instead.
            if (clear) continue;
            for (int i = group; i < end; ++i) d[i] = opaque ? s[i] & kRgbMask : BlendPixel(s[i], d[i], alpha[i]);
        }
}

void ScalarFillRows(uint32_t* d, int pitch, int width, int height, uint32_t pixel, uint32_t)
{
    for (int row = 0; row < height; ++row, d += pitch)
        for (int i = 0; i < width; ++i) d[i] = pixel;
}

void ScalarBlendFillRows(uint32_t* d, int pitch, int width, int height, uint32_t pixel, uint32_t a)
{
    for (int row = 0; row < height; ++row, d += pitch)
        for (int i = 0; i < width; ++i) d[i] = BlendPixel(pixel, d[i], a);
}

bool ProcessorHas(SimdLevel level)
{
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();  // the first draw may come from a static constructor
    switch (level) {
    case SimdLevel::kScalar: return true;
    case SimdLevel::kSse2: return __builtin_cpu_supports("sse2");
    case SimdLevel::kAvx2: return __builtin_cpu_supports("avx2");
    case SimdLevel::kAvx512:
        // All three feature sets must be present; one missing rules the level out.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl");
    }
    return false;
#else
    return level == SimdLevel::kScalar;
#endif
}

const BlitKernels* SetOf(SimdLevel level)
{
    switch (level) {
    case SimdLevel::kScalar: return ScalarKernels();
    case SimdLevel::kSse2: return Sse2Kernels();
    case SimdLevel::kAvx2: return Avx2Kernels();
    case SimdLevel::kAvx512: return Avx512Kernels();
    }
    return nullptr;
}

// Null means either that the processor lacks the level or that no kernels exist for it.
const BlitKernels* Usable(SimdLevel level) { return ProcessorHas(level) ? SetOf(level) : nullptr; }

// One mask loop serves both the narrow and the general entry.
constexpr BlitKernels kScalarSet = {SimdLevel::kScalar,    &ScalarCopyRows,         &ScalarRows<true, false>,
                                    &ScalarRows<false, true>, &ScalarRows<true, true>, &ScalarMaskRows,
                                    &ScalarMaskRows,          &ScalarFillRows,         &ScalarBlendFillRows};

}  // namespace

// The plain set until the processor has been asked, so that a draw from another file's static
// constructor, which may run first, still gets the right pixels.
constinit const BlitKernels* detail::activeKernels = &kScalarSet;
// Exists for its side effect: initialising it selects the best level.
[[maybe_unused]] const bool kChosen = ForceSimdLevel(BestSimdLevel());

const BlitKernels* ScalarKernels() { return &kScalarSet; }

SimdLevel BestSimdLevel()
{
    // Widest first, so the first usable level is the answer.
    for (SimdLevel level : {SimdLevel::kAvx512, SimdLevel::kAvx2, SimdLevel::kSse2})
        if (Usable(level)) return level;
    return SimdLevel::kScalar;
}

bool ForceSimdLevel(SimdLevel level)
{
    const BlitKernels* set = Usable(level);
    if (!set) return false;
    detail::activeKernels = set;
    return true;
}

const char* SimdLevelName(SimdLevel level)
{
    switch (level) {
    case SimdLevel::kScalar: return "scalar";
    case SimdLevel::kSse2: return "SSE2";
    case SimdLevel::kAvx2: return "AVX2";
    case SimdLevel::kAvx512: return "AVX-512";
    }
    return "?";
}

bool AllowWideVectors(bool allow)
{
    // Relies on the levels being declared in ascending order of width.
    const bool was = Kernels().level > SimdLevel::kSse2;
    // If SSE2 is unusable the request is refused and the current set stays.
    ForceSimdLevel(allow ? BestSimdLevel() : SimdLevel::kSse2);
    return was;
}

}  // namespace gfx
