#pragma once
// The blitters' inner loops: whole blocks, row after row by pitch, as one set of kernels per
// instruction-set level (SSE2 on every x86-64, AVX2, AVX-512 where the processor has them, plain
// C++ elsewhere), every level giving exactly the pixels of BlendPixel. The set is chosen once,
// at the first draw, from what the processor has; Blit.cpp clips, then calls one kernel of it
// per draw. The rows handed in lie inside their surfaces already.
#include <cstdint>

namespace gfx {

enum class SimdLevel { kScalar, kSse2, kAvx2, kAvx512 };

// Source rows onto destination rows; key is the source pixel to leave out, a the opacity
// (1..254) of the blending kernels.
using BlitRowsFn = void (*)(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width,
                            int height, uint32_t key, uint32_t a);
// Each source pixel blended with the byte at the same place of an alpha plane; eight bytes past
// the end of every row must be readable.
using MaskRowsFn = void (*)(uint32_t* d, int dPitch, const uint32_t* s, int sPitch,
                            const uint8_t* alpha, int aPitch, int width, int height);
// pixel stored, or blended with a (1..254).
using FillRowsFn = void (*)(uint32_t* d, int pitch, int width, int height, uint32_t pixel,
                            uint32_t a);

struct BlitKernels {
    SimdLevel level;
    BlitRowsFn copy;      // copied as they are; the rows must not overlap
    BlitRowsFn key;       // source key left out, the rest copied
    BlitRowsFn blend;     // blended with a
    BlitRowsFn keyBlend;  // key left out, the rest blended
    MaskRowsFn mask;
    MaskRowsFn narrowMask;  // the same for blocks at most 16 pixels wide (the game's shards)
    FillRowsFn fill;
    FillRowsFn blendFill;
};

namespace detail {
extern const BlitKernels* activeKernels;
}

// The set in use. Read inline: a small blit cannot afford a call to learn it.
inline const BlitKernels& Kernels() { return *detail::activeKernels; }

// Each level's set, null where this build has none (the processor may lack it all the same).
const BlitKernels* ScalarKernels();
const BlitKernels* Sse2Kernels();
const BlitKernels* Avx2Kernels();
const BlitKernels* Avx512Kernels();

// The widest level the processor has.
SimdLevel BestSimdLevel();

// Makes `level` the set in use (tests check every level against the pixel blend); false, and
// nothing changed, when the processor or the build lacks it. Not thread-safe.
bool ForceSimdLevel(SimdLevel level);

const char* SimdLevelName(SimdLevel level);

}  // namespace gfx
