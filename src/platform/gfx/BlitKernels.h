#pragma once
// The blitters' inner loops: whole blocks, row after row by pitch, eight pixels at a time with
// AVX2 where the processor has it, four with SSE2, then one at a time, every way giving the same
// pixels as BlendPixel. The rows lie inside their surfaces already: Blit.cpp clips and chooses
// the variant, and only it includes this header.
#include <cstdint>

namespace gfx {

// Copies a block; kKey leaves out source pixels equal to key, kBlend blends with a (1..254).
// The plain copy (neither) is not among them.
template <bool kKey, bool kBlend>
void VectorBlitRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height,
                    uint32_t key, uint32_t a);

// Blends each source pixel with the MaskAlpha of the mask pixel at the same place.
void VectorMaskRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, const uint32_t* m,
                    int mPitch, int width, int height);

// Blends pixel into a block with a (1..254).
void VectorBlendFillRows(uint32_t* d, int pitch, int width, int height, uint32_t pixel, uint32_t a);

}  // namespace gfx
