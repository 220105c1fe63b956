// The AVX-512 kernels: sixteen pixels a step, each row's tail in one masked step; the mask
// kernel keeps its groups of eight, with a masked tail, and takes a block at most sixteen pixels
// wide a row a step. This file alone is compiled for AVX-512
// F, BW and VL (CMakeLists.txt); they run only where the processor has them.
#include "platform/gfx/VectorKernels.h"

namespace gfx {
const BlitKernels* Avx512Kernels()
{
#if defined(__AVX512BW__) && defined(__AVX512VL__)
    static constexpr BlitKernels kSet = MakeKernels<V512, V256Masked>(SimdLevel::kAvx512);
    return &kSet;
#else
    return nullptr;
#endif
}
}  // namespace gfx
