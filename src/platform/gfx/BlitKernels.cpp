#include "platform/gfx/BlitKernels.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define QUILLO_AVX2 1
#else
#define QUILLO_AVX2 0
#endif

#include "platform/gfx/Blit.h"

namespace gfx {
namespace {

// Inner loops
//
// One instance per variant, so the loops carry no per-pixel test but the key compare. Each row
// goes eight pixels at a time with AVX2 where the processor has it, then four at a time with
// SSE2 (every x86-64), then one at a time; every way gives the same result as BlendPixel. The
// vector paths hold each channel in a 16-bit lane, which s * a + d * (255 - a) + 128 fits.

// One pixel at a time, from `from` to the end of the row.
template <bool kKey, bool kBlend>
void BlitPixels(uint32_t* d, const uint32_t* s, int from, int width, uint32_t key, uint32_t a)
{
    for (int i = from; i < width; ++i) {
        const uint32_t sp = s[i] & kRgbMask;
        const uint32_t dp = d[i];
        uint32_t out = sp;
        if constexpr (kBlend) out = BlendPixel(sp, dp, a);
        if constexpr (kKey) out = sp == key ? dp : out;
        d[i] = out;
    }
}

void MaskPixels(uint32_t* d, const uint32_t* s, const uint32_t* m, int from, int width)
{
    for (int i = from; i < width; ++i) d[i] = BlendPixel(s[i], d[i], MaskAlpha(m[i]));
}

void BlendFillPixels(uint32_t* d, int from, int width, uint32_t pixel, uint32_t a)
{
    for (int i = from; i < width; ++i) d[i] = BlendPixel(pixel, d[i], a);
}

#if defined(__SSE2__)
// (t * 257) >> 16 equals (t + (t >> 8)) >> 8 for every t the blend makes, in one instruction.
inline __m128i Div255(__m128i t) { return _mm_mulhi_epu16(t, _mm_set1_epi16(257)); }

// Two pixels held as 16-bit channels; a and ia = 255 - a per lane.
inline __m128i Blend16(__m128i s, __m128i d, __m128i a, __m128i ia)
{
    return Div255(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)),
                                _mm_set1_epi16(128)));
}

// Four pixels; aLo holds the alpha of the first two, aHi of the last two.
inline __m128i Blend4(__m128i s, __m128i d, __m128i aLo, __m128i aHi)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i lo = Blend16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), aLo,
                               _mm_sub_epi16(full, aLo));
    const __m128i hi = Blend16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), aHi,
                               _mm_sub_epi16(full, aHi));
    return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(kRgbMask));
}

// MaskAlpha of two mask pixels held as 16-bit channels, spread over each pixel's four lanes.
inline __m128i MaskAlpha2(__m128i m)
{
    const __m128i v = _mm_madd_epi16(m, _mm_set_epi16(0, 1, 2, 1, 0, 1, 2, 1));  // B + 2G, R
    const __m128i sum = _mm_srli_epi32(_mm_add_epi32(v, _mm_srli_epi64(v, 32)), 2);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(sum, 0), 0);
}

inline __m128i Load4(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Each of these does the row's first pixels four at a time and answers how many it did.
template <bool kKey, bool kBlend>
int BlitSse2(uint32_t* d, const uint32_t* s, int width, uint32_t key, uint32_t a)
{
    const __m128i a16 = _mm_set1_epi16(static_cast<short>(a));
    const __m128i rgb = _mm_set1_epi32(kRgbMask);
    const __m128i key4 = _mm_set1_epi32(static_cast<int>(key));
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i sp = _mm_and_si128(Load4(s + i), rgb);
        const __m128i dp = Load4(d + i);
        __m128i out = sp;
        if constexpr (kBlend) out = Blend4(sp, dp, a16, a16);
        if constexpr (kKey) {
            const __m128i keep = _mm_cmpeq_epi32(sp, key4);
            out = _mm_or_si128(_mm_and_si128(keep, dp), _mm_andnot_si128(keep, out));
        }
        Store4(d + i, out);
    }
    return i;
}

int MaskSse2(uint32_t* d, const uint32_t* s, const uint32_t* m, int width)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i m4 = Load4(m + i);
        const __m128i aLo = MaskAlpha2(_mm_unpacklo_epi8(m4, zero));
        const __m128i aHi = MaskAlpha2(_mm_unpackhi_epi8(m4, zero));
        Store4(d + i, Blend4(Load4(s + i), Load4(d + i), aLo, aHi));
    }
    return i;
}

int BlendFillSse2(uint32_t* d, int width, uint32_t pixel, uint32_t a)
{
    // The source half of the blend, s * a + 128, is the same for every pixel.
    const __m128i zero = _mm_setzero_si128();
    const __m128i src = _mm_add_epi16(
        _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(pixel)), zero),
                        _mm_set1_epi16(static_cast<short>(a))),
        _mm_set1_epi16(128));
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - a));
    const __m128i rgb = _mm_set1_epi32(kRgbMask);
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i dp = Load4(d + i);
        const __m128i lo = Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), ia), src));
        const __m128i hi = Div255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), ia), src));
        Store4(d + i, _mm_and_si128(_mm_packus_epi16(lo, hi), rgb));
    }
    return i;
}
#else
template <bool kKey, bool kBlend>
int BlitSse2(uint32_t*, const uint32_t*, int, uint32_t, uint32_t) { return 0; }
int MaskSse2(uint32_t*, const uint32_t*, const uint32_t*, int) { return 0; }
int BlendFillSse2(uint32_t*, int, uint32_t, uint32_t) { return 0; }
#endif

#if QUILLO_AVX2
// The same eight pixels at a time. The 256-bit unpack, pack, madd and shuffle instructions work
// on two independent 128-bit halves, so the SSE2 steps carry over unchanged.
#define QUILLO_TARGET_AVX2 __attribute__((target("avx2")))

QUILLO_TARGET_AVX2 inline __m256i Div255(__m256i t)
{
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

QUILLO_TARGET_AVX2 inline __m256i Blend16(__m256i s, __m256i d, __m256i a, __m256i ia)
{
    return Div255(_mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia)),
        _mm256_set1_epi16(128)));
}

QUILLO_TARGET_AVX2 inline __m256i Blend8(__m256i s, __m256i d, __m256i aLo, __m256i aHi)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i lo = Blend16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), aLo,
                               _mm256_sub_epi16(full, aLo));
    const __m256i hi = Blend16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), aHi,
                               _mm256_sub_epi16(full, aHi));
    return _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(kRgbMask));
}

QUILLO_TARGET_AVX2 inline __m256i MaskAlpha4(__m256i m)
{
    const __m256i v =
        _mm256_madd_epi16(m, _mm256_set_epi16(0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1));
    const __m256i sum = _mm256_srli_epi32(_mm256_add_epi32(v, _mm256_srli_epi64(v, 32)), 2);
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sum, 0), 0);
}

QUILLO_TARGET_AVX2 inline __m256i Load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
QUILLO_TARGET_AVX2 inline void Store8(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Lanes 0 .. count - 1 set: the last, shorter step of a row, loaded and stored through the mask
// (masked-off lanes are never touched, not even read).
QUILLO_TARGET_AVX2 inline __m256i FirstLanes(int count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

template <bool kKey, bool kBlend>
QUILLO_TARGET_AVX2 inline __m256i BlitStep(__m256i sp, __m256i dp, __m256i a16, __m256i key8)
{
    __m256i out = sp;
    if constexpr (kBlend) out = Blend8(sp, dp, a16, a16);
    if constexpr (kKey) out = _mm256_blendv_epi8(out, dp, _mm256_cmpeq_epi32(sp, key8));
    return out;
}

// Does the whole row.
template <bool kKey, bool kBlend>
QUILLO_TARGET_AVX2 int BlitAvx2(uint32_t* d, const uint32_t* s, int width, uint32_t key, uint32_t a)
{
    const __m256i a16 = _mm256_set1_epi16(static_cast<short>(a));
    const __m256i rgb = _mm256_set1_epi32(kRgbMask);
    const __m256i key8 = _mm256_set1_epi32(static_cast<int>(key));
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m256i sp = _mm256_and_si256(Load8(s + i), rgb);
        Store8(d + i, BlitStep<kKey, kBlend>(sp, Load8(d + i), a16, key8));
    }
    if (i < width) {
        const __m256i lanes = FirstLanes(width - i);
        auto* dv = reinterpret_cast<int*>(d + i);
        const __m256i sp =
            _mm256_and_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), lanes), rgb);
        const __m256i dp = _mm256_maskload_epi32(dv, lanes);
        _mm256_maskstore_epi32(dv, lanes, BlitStep<kKey, kBlend>(sp, dp, a16, key8));
    }
    return width;
}

QUILLO_TARGET_AVX2 inline __m256i MaskStep(__m256i sp, __m256i dp, __m256i m8)
{
    const __m256i zero = _mm256_setzero_si256();
    return Blend8(sp, dp, MaskAlpha4(_mm256_unpacklo_epi8(m8, zero)),
                  MaskAlpha4(_mm256_unpackhi_epi8(m8, zero)));
}

QUILLO_TARGET_AVX2 int MaskAvx2(uint32_t* d, const uint32_t* s, const uint32_t* m, int width)
{
    int i = 0;
    for (; i + 8 <= width; i += 8) Store8(d + i, MaskStep(Load8(s + i), Load8(d + i), Load8(m + i)));
    if (i < width) {
        const __m256i lanes = FirstLanes(width - i);
        auto* dv = reinterpret_cast<int*>(d + i);
        const __m256i sp = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), lanes);
        const __m256i mp = _mm256_maskload_epi32(reinterpret_cast<const int*>(m + i), lanes);
        _mm256_maskstore_epi32(dv, lanes, MaskStep(sp, _mm256_maskload_epi32(dv, lanes), mp));
    }
    return width;
}

QUILLO_TARGET_AVX2 int BlendFillAvx2(uint32_t* d, int width, uint32_t pixel, uint32_t a)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i src = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(pixel)), zero),
                           _mm256_set1_epi16(static_cast<short>(a))),
        _mm256_set1_epi16(128));
    const __m256i ia = _mm256_set1_epi16(static_cast<short>(255 - a));
    const __m256i rgb = _mm256_set1_epi32(kRgbMask);
    auto step = [&](__m256i dp) QUILLO_TARGET_AVX2 {
        const __m256i lo =
            Div255(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dp, zero), ia), src));
        const __m256i hi =
            Div255(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dp, zero), ia), src));
        return _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb);
    };
    int i = 0;
    for (; i + 8 <= width; i += 8) Store8(d + i, step(Load8(d + i)));
    if (i < width) {
        const __m256i lanes = FirstLanes(width - i);
        auto* dv = reinterpret_cast<int*>(d + i);
        _mm256_maskstore_epi32(dv, lanes, step(_mm256_maskload_epi32(dv, lanes)));
    }
    return width;
}

bool& WideAllowed()
{
    static bool allowed = true;
    return allowed;
}
bool UseAvx2()
{
    static const bool present = __builtin_cpu_supports("avx2");
    return present && WideAllowed();
}
#else
template <bool kKey, bool kBlend>
int BlitAvx2(uint32_t*, const uint32_t*, int, uint32_t, uint32_t) { return 0; }
int MaskAvx2(uint32_t*, const uint32_t*, const uint32_t*, int) { return 0; }
int BlendFillAvx2(uint32_t*, int, uint32_t, uint32_t) { return 0; }
bool& WideAllowed()
{
    static bool allowed = true;
    return allowed;
}
bool UseAvx2() { return false; }
#endif

// Whole blocks, row after row by pitch. The AVX2 loop, when kWide, does the whole row; otherwise
// SSE2 does what it can and single pixels the rest. The wide versions are inlined into functions
// compiled for AVX2, so the row loops inline into them in turn.
#define QUILLO_INLINE inline __attribute__((always_inline))

template <bool kKey, bool kBlend, bool kWide>
QUILLO_INLINE void BlitRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height,
              uint32_t key, uint32_t a)
{
    for (int row = 0; row < height; ++row, d += dPitch, s += sPitch) {
        int i = kWide ? BlitAvx2<kKey, kBlend>(d, s, width, key, a) : 0;
        i += BlitSse2<kKey, kBlend>(d + i, s + i, width - i, key, a);
        BlitPixels<kKey, kBlend>(d, s, i, width, key, a);
    }
}

template <bool kWide>
QUILLO_INLINE void MaskRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, const uint32_t* m,
              int mPitch, int width, int height)
{
    for (int row = 0; row < height; ++row, d += dPitch, s += sPitch, m += mPitch) {
        int i = kWide ? MaskAvx2(d, s, m, width) : 0;
        i += MaskSse2(d + i, s + i, m + i, width - i);
        MaskPixels(d, s, m, i, width);
    }
}

template <bool kWide>
QUILLO_INLINE void BlendFillRows(uint32_t* d, int pitch, int width, int height, uint32_t pixel, uint32_t a)
{
    for (int row = 0; row < height; ++row, d += pitch) {
        int i = kWide ? BlendFillAvx2(d, width, pixel, a) : 0;
        i += BlendFillSse2(d + i, width - i, pixel, a);
        BlendFillPixels(d, i, width, pixel, a);
    }
}

#if QUILLO_AVX2
template <bool kKey, bool kBlend>
QUILLO_TARGET_AVX2 void BlitRowsWide(uint32_t* d, int dPitch, const uint32_t* s, int sPitch,
                                     int width, int height, uint32_t key, uint32_t a)
{
    BlitRows<kKey, kBlend, true>(d, dPitch, s, sPitch, width, height, key, a);
}
QUILLO_TARGET_AVX2 void MaskRowsWide(uint32_t* d, int dPitch, const uint32_t* s, int sPitch,
                                     const uint32_t* m, int mPitch, int width, int height)
{
    MaskRows<true>(d, dPitch, s, sPitch, m, mPitch, width, height);
}
QUILLO_TARGET_AVX2 void BlendFillRowsWide(uint32_t* d, int pitch, int width, int height,
                                          uint32_t pixel, uint32_t a)
{
    BlendFillRows<true>(d, pitch, width, height, pixel, a);
}
#else
template <bool kKey, bool kBlend>
void BlitRowsWide(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height,
                  uint32_t key, uint32_t a)
{
    BlitRows<kKey, kBlend, false>(d, dPitch, s, sPitch, width, height, key, a);
}
void MaskRowsWide(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, const uint32_t* m,
                  int mPitch, int width, int height)
{
    MaskRows<false>(d, dPitch, s, sPitch, m, mPitch, width, height);
}
void BlendFillRowsWide(uint32_t* d, int pitch, int width, int height, uint32_t pixel, uint32_t a)
{
    BlendFillRows<false>(d, pitch, width, height, pixel, a);
}
#endif

}  // namespace

// The exported row loops: the widest vectors the processor has (and the tests allow).

template <bool kKey, bool kBlend>
void VectorBlitRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height,
                    uint32_t key, uint32_t a)
{
    if (UseAvx2()) BlitRowsWide<kKey, kBlend>(d, dPitch, s, sPitch, width, height, key, a);
    else BlitRows<kKey, kBlend, false>(d, dPitch, s, sPitch, width, height, key, a);
}

template void VectorBlitRows<true, true>(uint32_t*, int, const uint32_t*, int, int, int, uint32_t,
                                         uint32_t);
template void VectorBlitRows<true, false>(uint32_t*, int, const uint32_t*, int, int, int, uint32_t,
                                          uint32_t);
template void VectorBlitRows<false, true>(uint32_t*, int, const uint32_t*, int, int, int, uint32_t,
                                          uint32_t);

void VectorMaskRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, const uint32_t* m,
                    int mPitch, int width, int height)
{
    if (UseAvx2()) MaskRowsWide(d, dPitch, s, sPitch, m, mPitch, width, height);
    else MaskRows<false>(d, dPitch, s, sPitch, m, mPitch, width, height);
}

void VectorBlendFillRows(uint32_t* d, int pitch, int width, int height, uint32_t pixel, uint32_t a)
{
    if (UseAvx2()) BlendFillRowsWide(d, pitch, width, height, pixel, a);
    else BlendFillRows<false>(d, pitch, width, height, pixel, a);
}

bool AllowWideVectors(bool allow)
{
    const bool was = WideAllowed();
    WideAllowed() = allow;
    return was;
}

}  // namespace gfx
