// The SSE2 kernels, four pixels a step: every x86-64 has them.
#include "platform/gfx/VectorKernels.h"

namespace gfx {
const BlitKernels* Sse2Kernels()
{
#if defined(__SSE2__)
    static constexpr BlitKernels kSet = MakeKernels<V128, V128>(SimdLevel::kSse2);
    return &kSet;
#else
    return nullptr;
#endif
}
}  // namespace gfx
