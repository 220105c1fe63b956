#pragma once
// The row loops of every vector level, written once over a vector type and compiled by each
// level's own file (BlitKernelsSse2.cpp, BlitKernelsAvx2.cpp, BlitKernelsAvx512.cpp) with that
// level's instruction set. Everything here has internal linkage, so the linker can never hand one
// level's copy of a helper to another level's code, or to a processor without it; for the same
// reason only intrinsics and plain C++ are used (a standard-library template instantiated in an
// AVX-512 file would be shared with the whole program).
//
// Sections: vector types (128, 256, 512 bits), operations, row loops, kernel sets.
//
// A row is done in steps of the type's full width, then its tail: AVX-512 in one masked step;
// the others end a row longer than one step with a whole step overlapping the one before, and
// do a shorter row with the next narrower plain steps (8, then 4, 2 and 1 pixels), never a
// masked load or store where the processor makes those slow. Channels are held in 16-bit lanes, where
// s * a + d * (255 - a) + 128 fits; (t * 257) >> 16 then divides by 255 exactly as BlendPixel.
#include <cstdint>
#include <cstring>

#include "platform/gfx/BlitKernels.h"

#if defined(__SSE2__)
#include <immintrin.h>

namespace gfx {
namespace {

constexpr uint32_t kRgb = 0x00FFFFFF;

// Steps, tails and row loops go inline into each kernel, so a row of a small blit costs no calls.
#define QUILLO_STEP [[gnu::always_inline]] inline

// Vector types

struct V128 {
    using Vec = __m128i;
    static constexpr int kLanes = 4;
    static constexpr bool kMaskedTail = false;
    static Vec Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint32_t* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Vec Set1(uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
    static Vec Set16(uint32_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static Vec Zero() { return _mm_setzero_si128(); }
    static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
    static Vec Add16(Vec a, Vec b) { return _mm_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
    static Vec Mul16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
    static Vec Div255(Vec t) { return _mm_mulhi_epu16(t, _mm_set1_epi16(257)); }
    static Vec Lo8(Vec a, Vec b) { return _mm_unpacklo_epi8(a, b); }
    static Vec Hi8(Vec a, Vec b) { return _mm_unpackhi_epi8(a, b); }
#if defined(__SSSE3__)
    static Vec MulAddBytes(Vec u, Vec s) { return _mm_maddubs_epi16(u, s); }
#endif
    static Vec Pack16(Vec lo, Vec hi) { return _mm_packus_epi16(lo, hi); }
    static Vec SelectEqual(Vec s, Vec key, Vec ifEqual, Vec otherwise)
    {
        const Vec same = _mm_cmpeq_epi32(s, key);
        return _mm_or_si128(_mm_and_si128(same, ifEqual), _mm_andnot_si128(same, otherwise));
    }
    // The low four bytes of bytes, one per pixel, each spread over its pixel's four bytes.
    static Vec SpreadAlpha(uint64_t bytes)
    {
        const Vec a = _mm_cvtsi32_si128(static_cast<int>(bytes));
        const Vec twice = _mm_unpacklo_epi8(a, a);
        return _mm_unpacklo_epi16(twice, twice);
    }

    // The last 1..3 pixels, from pixel `at` of the row: two, then one.
    template <class Op>
    QUILLO_STEP static void Tail(uint32_t* d, const uint32_t* s, int at, int n, const Op& op)
    {
        if (n >= 2) {
            const Vec sv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + at));
            const Vec dv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + at));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + at), op.template Apply<V128>(sv, dv, at));
            at += 2, n -= 2;
        }
        if (n == 1) {
            const Vec r = op.template Apply<V128>(_mm_cvtsi32_si128(static_cast<int>(s[at])),
                                                  _mm_cvtsi32_si128(static_cast<int>(d[at])), at);
            d[at] = static_cast<uint32_t>(_mm_cvtsi128_si32(r));
        }
    }
};

#if defined(__AVX2__)
struct V256 {
    using Vec = __m256i;
    static constexpr int kLanes = 8;
    static constexpr bool kMaskedTail = false;
    static Vec Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint32_t* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static Vec Set1(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    static Vec Set16(uint32_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static Vec Zero() { return _mm256_setzero_si256(); }
    static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
    static Vec Add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
    static Vec Mul16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
    static Vec Div255(Vec t) { return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257)); }
    // Unpack and pack work within each 128-bit half, so a round trip keeps every pixel in place.
    static Vec Lo8(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
    static Vec Hi8(Vec a, Vec b) { return _mm256_unpackhi_epi8(a, b); }
    static Vec MulAddBytes(Vec u, Vec s) { return _mm256_maddubs_epi16(u, s); }
    static Vec Pack16(Vec lo, Vec hi) { return _mm256_packus_epi16(lo, hi); }
    static Vec SelectEqual(Vec s, Vec key, Vec ifEqual, Vec otherwise)
    {
        return _mm256_blendv_epi8(otherwise, ifEqual, _mm256_cmpeq_epi32(s, key));
    }
    // Eight bytes, one per pixel: pixels 0-3 take bytes 0-3 in the low half, 4-7 the high half.
    static Vec SpreadAlpha(uint64_t bytes)
    {
        const Vec both = _mm256_broadcastsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(bytes)));
        const Vec spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                            4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
        return _mm256_shuffle_epi8(both, spread);
    }

    // The last 1..7 pixels: four, then two and one.
    template <class Op>
    QUILLO_STEP static void Tail(uint32_t* d, const uint32_t* s, int at, int n, const Op& op)
    {
        if (n >= 4) {
            V128::Store(d + at, op.template Apply<V128>(V128::Load(s + at), V128::Load(d + at), at));
            at += 4, n -= 4;
        }
        V128::Tail(d, s, at, n, op);
    }
};
#endif

#if defined(__AVX512BW__) && defined(__AVX512VL__)
struct V512 {
    using Vec = __m512i;
    static constexpr int kLanes = 16;
    static constexpr bool kMaskedTail = true;
    static Vec Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(uint32_t* p, Vec v) { _mm512_storeu_si512(p, v); }
    static Vec Set1(uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
    static Vec Set16(uint32_t x) { return _mm512_set1_epi16(static_cast<short>(x)); }
    static Vec Zero() { return _mm512_setzero_si512(); }
    static Vec And(Vec a, Vec b) { return _mm512_and_si512(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm512_xor_si512(a, b); }
    static Vec Add16(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm512_sub_epi16(a, b); }
    static Vec Mul16(Vec a, Vec b) { return _mm512_mullo_epi16(a, b); }
    static Vec Div255(Vec t) { return _mm512_mulhi_epu16(t, _mm512_set1_epi16(257)); }
    static Vec Lo8(Vec a, Vec b) { return _mm512_unpacklo_epi8(a, b); }
    static Vec Hi8(Vec a, Vec b) { return _mm512_unpackhi_epi8(a, b); }
    static Vec MulAddBytes(Vec u, Vec s) { return _mm512_maddubs_epi16(u, s); }
    static Vec Pack16(Vec lo, Vec hi) { return _mm512_packus_epi16(lo, hi); }
    static Vec SelectEqual(Vec s, Vec key, Vec ifEqual, Vec otherwise)
    {
        return _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(s, key), otherwise, ifEqual);
    }
    // Sixteen bytes, one per pixel, each spread over its pixel's four bytes.
    static Vec SpreadAlpha(__m128i bytes)
    {
        const Vec spread = _mm512_set_epi8(15, 15, 15, 15, 14, 14, 14, 14, 13, 13, 13, 13, 12, 12, 12, 12,  //
                                           11, 11, 11, 11, 10, 10, 10, 10, 9, 9, 9, 9, 8, 8, 8, 8,      //
                                           7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4,              //
                                           3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
        // The zero-masking form: the plain one trips GCC 12's uninitialised-value warning.
        return _mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4(0xFFFF, bytes), spread);
    }

    // The last 1..15 pixels in one step; masked-off lanes are neither read nor written.
    template <class Op>
    QUILLO_STEP static void Tail(uint32_t* d, const uint32_t* s, int at, int n, const Op& op)
    {
        if (n <= 0) return;
        const __mmask16 lanes = static_cast<__mmask16>((1u << n) - 1);
        const Vec r = op.template Apply<V512>(_mm512_maskz_loadu_epi32(lanes, s + at),
                                              _mm512_maskz_loadu_epi32(lanes, d + at), at);
        _mm512_mask_storeu_epi32(d + at, lanes, r);
    }
};

// Eight lanes whose tail is one masked step, for the mask kernel's groups of eight.
struct V256Masked : V256 {
    static constexpr bool kMaskedTail = true;
    template <class Op>
    QUILLO_STEP static void Tail(uint32_t* d, const uint32_t* s, int at, int n, const Op& op)
    {
        if (n <= 0) return;
        const __mmask8 lanes = static_cast<__mmask8>((1u << n) - 1);
        const Vec r = op.template Apply<V256Masked>(_mm256_maskz_loadu_epi32(lanes, s + at),
                                                    _mm256_maskz_loadu_epi32(lanes, d + at), at);
        _mm256_mask_storeu_epi32(d + at, lanes, r);
    }
};
#endif

// Operations
//
// Each takes a step's source and destination pixels and the step's first pixel in the row, and
// answers what the destination becomes. Fills ignore the source (the loops pass the destination
// as it; the unused loads vanish).

// With SSSE3 a channel's s * a + d * (255 - a) is one multiply-add of two byte pairs: a and
// 255 - a (unsigned) against s - 128 and d - 128 (signed, so that no sum saturates). The sum is
// t - 32768 for t = s * a + d * (255 - a) + 128, and flipping its top bit gives t itself.
#if defined(__SSSE3__)
constexpr bool kMultiplyAdd = true;
#else
constexpr bool kMultiplyAdd = false;
#endif

// What a step's channels are weighted with, for the low and the high half of its bytes.
template <class V>
struct Weights {
    typename V::Vec lo, hi;
};

template <class V>
Weights<V> ConstantWeights(uint32_t a)
{
    const auto w = V::Set16(kMultiplyAdd ? a | (255 - a) << 8 : a);
    return {w, w};
}

// From alpha bytes spread over their pixels' four bytes.
template <class V>
Weights<V> PixelWeights(typename V::Vec alpha)
{
    const auto other = kMultiplyAdd ? V::Xor(alpha, V::Set1(0xFFFFFFFF)) : V::Zero();
    return {V::Lo8(alpha, other), V::Hi8(alpha, other)};
}

// s * a + d * (255 - a) + 128, divided by 255, per channel; the unused byte comes out 0.
template <class V>
typename V::Vec Blend(typename V::Vec s, typename V::Vec d, const Weights<V>& w)
{
    typename V::Vec lo, hi;
    if constexpr (kMultiplyAdd) {
        const auto bias = V::Set1(0x80808080), top = V::Set16(0x8000);
        s = V::Xor(s, bias), d = V::Xor(d, bias);
        lo = V::Xor(V::MulAddBytes(w.lo, V::Lo8(s, d)), top);
        hi = V::Xor(V::MulAddBytes(w.hi, V::Hi8(s, d)), top);
    } else {
        const auto full = V::Set16(255), half = V::Set16(128), zero = V::Zero();
        lo = V::Add16(V::Add16(V::Mul16(V::Lo8(s, zero), w.lo), V::Mul16(V::Lo8(d, zero), V::Sub16(full, w.lo))), half);
        hi = V::Add16(V::Add16(V::Mul16(V::Hi8(s, zero), w.hi), V::Mul16(V::Hi8(d, zero), V::Sub16(full, w.hi))), half);
    }
    return V::And(V::Pack16(V::Div255(lo), V::Div255(hi)), V::Set1(kRgb));
}

// The source as it is, and without its unused byte.
struct RawCopyOp {
    template <class V>
    typename V::Vec Apply(typename V::Vec s, typename V::Vec, int) const { return s; }
};
struct CopyOp {
    template <class V>
    typename V::Vec Apply(typename V::Vec s, typename V::Vec, int) const { return V::And(s, V::Set1(kRgb)); }
};

struct KeyOp {
    uint32_t key;
    template <class V>
    typename V::Vec Apply(typename V::Vec s, typename V::Vec d, int) const
    {
        s = V::And(s, V::Set1(kRgb));
        return V::SelectEqual(s, V::Set1(key), d, s);
    }
};

struct BlendOp {
    uint32_t a;
    template <class V>
    typename V::Vec Apply(typename V::Vec s, typename V::Vec d, int) const
    {
        return Blend<V>(s, d, ConstantWeights<V>(a));
    }
};

struct KeyBlendOp {
    uint32_t key, a;
    template <class V>
    typename V::Vec Apply(typename V::Vec s, typename V::Vec d, int) const
    {
        s = V::And(s, V::Set1(kRgb));
        return V::SelectEqual(s, V::Set1(key), d, Blend<V>(s, d, ConstantWeights<V>(a)));
    }
};

// Per-pixel alpha: the alpha plane's bytes of one group of eight pixels, a step at pixel `at`
// of the group taking its lanes' bytes from byte `at` on.
struct MaskOp {
    uint64_t bytes;
    template <class V>
    typename V::Vec Apply(typename V::Vec s, typename V::Vec d, int at) const
    {
        return Blend<V>(s, d, PixelWeights<V>(V::SpreadAlpha(bytes >> (8 * at))));
    }
};

struct FillOp {
    uint32_t pixel;
    template <class V>
    typename V::Vec Apply(typename V::Vec, typename V::Vec, int) const { return V::Set1(pixel); }
};

struct BlendFillOp {
    uint32_t pixel, a;
    template <class V>
    typename V::Vec Apply(typename V::Vec, typename V::Vec d, int) const
    {
        return Blend<V>(V::Set1(pixel), d, ConstantWeights<V>(a));
    }
};

// Row loops

template <class V, class Op>
QUILLO_STEP void Row(uint32_t* d, const uint32_t* s, int width, const Op& op)
{
    if (!V::kMaskedTail && width > V::kLanes && width % V::kLanes != 0) {
        // A row of more than one step ends in one whole step that overlaps the one before it,
        // worked out first from the pixels as they were, so the overlap gets the same values.
        const int last = width - V::kLanes;
        const auto end = op.template Apply<V>(V::Load(s + last), V::Load(d + last), last);
        for (int i = 0; i < last; i += V::kLanes)
            V::Store(d + i, op.template Apply<V>(V::Load(s + i), V::Load(d + i), i));
        V::Store(d + last, end);
        return;
    }
    int i = 0;
    for (; i + V::kLanes <= width; i += V::kLanes)
        V::Store(d + i, op.template Apply<V>(V::Load(s + i), V::Load(d + i), i));
    V::Tail(d, s, i, width - i, op);
}

template <class V, class Op>
void Rows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height, Op op)
{
    // Whole rows without padding are one run: one loop whose end the processor need predict but
    // once (a loop exit mispredicted at every row cost a full-screen fill half its speed).
    if (width == dPitch && width == sPitch && height <= INT32_MAX / width) width *= height, height = 1;
    for (int row = 0; row < height; ++row, d += dPitch, s += sPitch) Row<V>(d, s, width, op);
}

// Groups of eight pixels whose alpha bytes are all 0 are left alone, all 255 copied; the rest
// blend. The last group of a row may be shorter and is judged on its own bytes only.
template <class V>
QUILLO_STEP void MaskGroup(uint32_t* d, const uint32_t* s, uint64_t bytes, uint64_t opaque, int n)
{
    if (bytes == 0) return;
    if (bytes == opaque) Row<V>(d, s, n, CopyOp{});
    else Row<V>(d, s, n, MaskOp{bytes});
}

template <class V>
QUILLO_STEP void MaskRow(uint32_t* d, const uint32_t* s, const uint8_t* alpha, int width)
{
    uint64_t bytes = 0;
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        std::memcpy(&bytes, alpha + i, 8);
        MaskGroup<V>(d + i, s + i, bytes, ~uint64_t{0}, 8);
    }
    if (i == width) return;
    const int n = width - i;
    const uint64_t opaque = (uint64_t{1} << (8 * n)) - 1;
    std::memcpy(&bytes, alpha + i, 8);  // the plane has room past the row's end
    MaskGroup<V>(d + i, s + i, bytes & opaque, opaque, n);
}

#if defined(__AVX512BW__) && defined(__AVX512VL__)
// Blocks at most sixteen pixels wide, one step a row: the many small masked sprites of a frame.
// The row's lanes and the valid bytes of its (one or two) groups are the same for every row; the
// groups are judged in scalar registers, so the branches resolve early.
void NarrowMaskRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, const uint8_t* alpha, int aPitch,
                    int width, int height)
{
    const __mmask16 lanes = static_cast<__mmask16>((1u << width) - 1);
    const int second = width - 8;
    const uint64_t keepLo = width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
    const uint64_t keepHi = second <= 0 ? 0 : second == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * second)) - 1;
    for (int row = 0; row < height; ++row, d += dPitch, s += sPitch, alpha += aPitch) {
        uint64_t lo = 0, hi = 0;
        std::memcpy(&lo, alpha, 8);  // the plane has room past the row's end
        if (second > 0) std::memcpy(&hi, alpha + 8, 8);
        lo &= keepLo, hi &= keepHi;
        const uint32_t groups = (lo ? 0x00FFu : 0u) | (hi ? 0xFF00u : 0u);
        if (groups == 0) continue;
        const __mmask16 store = static_cast<__mmask16>(groups & lanes);
        const __m512i sv = _mm512_maskz_loadu_epi32(lanes, s);
        __m512i out = V512::And(sv, V512::Set1(kRgb));
        if ((lo != 0 && lo != keepLo) || (hi != 0 && hi != keepHi)) {
            const __m128i bytes = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
            out = Blend<V512>(sv, _mm512_maskz_loadu_epi32(lanes, d), PixelWeights<V512>(V512::SpreadAlpha(bytes)));
        }
        _mm512_mask_storeu_epi32(d, store, out);
    }
}
#endif

template <class V>
void MaskRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, const uint8_t* alpha, int aPitch, int width,
              int height)
{
    for (int row = 0; row < height; ++row, d += dPitch, s += sPitch, alpha += aPitch) MaskRow<V>(d, s, alpha, width);
}

// Kernel sets

template <class V>
void CopyRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height, uint32_t, uint32_t)
{
    Rows<V>(d, dPitch, s, sPitch, width, height, RawCopyOp{});
}
template <class V>
void KeyRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height, uint32_t key, uint32_t)
{
    Rows<V>(d, dPitch, s, sPitch, width, height, KeyOp{key});
}
template <class V>
void BlendRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height, uint32_t, uint32_t a)
{
    Rows<V>(d, dPitch, s, sPitch, width, height, BlendOp{a});
}
template <class V>
void KeyBlendRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height, uint32_t key,
                  uint32_t a)
{
    Rows<V>(d, dPitch, s, sPitch, width, height, KeyBlendOp{key, a});
}
template <class V>
void FillRows(uint32_t* d, int pitch, int width, int height, uint32_t pixel, uint32_t)
{
    Rows<V>(d, pitch, d, pitch, width, height, FillOp{pixel});
}
template <class V>
void BlendFillRows(uint32_t* d, int pitch, int width, int height, uint32_t pixel, uint32_t a)
{
    Rows<V>(d, pitch, d, pitch, width, height, BlendFillOp{pixel, a});
}

// V for the blits and fills, VMask (four or eight lanes) for the mask kernel's groups.
template <class V, class VMask>
constexpr BlitKernels MakeKernels(SimdLevel level)
{
#if defined(__AVX512BW__) && defined(__AVX512VL__)
    constexpr MaskRowsFn narrowMask = VMask::kMaskedTail ? &NarrowMaskRows : &MaskRows<VMask>;
#else
    constexpr MaskRowsFn narrowMask = &MaskRows<VMask>;
#endif
    return {level,           &CopyRows<V>,     &KeyRows<V>, &BlendRows<V>, &KeyBlendRows<V>,
            &MaskRows<VMask>, narrowMask,      &FillRows<V>, &BlendFillRows<V>};
}

#undef QUILLO_STEP

}  // namespace
}  // namespace gfx
#endif
