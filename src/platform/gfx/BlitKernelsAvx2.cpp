// The AVX2 kernels, eight pixels a step. This file alone is compiled for AVX2 (CMakeLists.txt);
// they run only where the processor has it.
#include "platform/gfx/VectorKernels.h"

namespace gfx {
const BlitKernels* Avx2Kernels()
{
#if defined(__AVX2__)
    static constexpr BlitKernels kSet = MakeKernels<V256, V256>(SimdLevel::kAvx2);
    return &kSet;
#else
    return nullptr;
#endif
}
}  // namespace gfx
