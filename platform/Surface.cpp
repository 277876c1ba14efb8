#include "Surface.h"

#include "PictureMemory.h"
#include "PixelRun.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define LED_SURFACE_AVX2 1
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t kLaneMask = 0x00FF00FFu;

// Rounds each of two 16-bit lanes (each at most 255 * 255) divided by 255 to nearest.
inline std::uint32_t divideLanesBy255(std::uint32_t lanes)
{
    lanes += 0x00800080u;
    return ((lanes + ((lanes >> 8) & kLaneMask)) >> 8) & kLaneMask;
}

// src * a / 255 + dst * (255 - a) / 255 per channel, rounded to nearest.
inline std::uint32_t blendConstant(std::uint32_t src, std::uint32_t dst, std::uint32_t a)
{
    const std::uint32_t ia = 255 - a;
    const std::uint32_t rb = divideLanesBy255((src & kLaneMask) * a + (dst & kLaneMask) * ia);
    const std::uint32_t ag = divideLanesBy255(((src >> 8) & kLaneMask) * a + ((dst >> 8) & kLaneMask) * ia);
    return rb | (ag << 8);
}

inline std::uint32_t scalePixel(std::uint32_t pixel, std::uint32_t a)
{
    return divideLanesBy255((pixel & kLaneMask) * a) |
           (divideLanesBy255(((pixel >> 8) & kLaneMask) * a) << 8);
}

// Premultiplied source over destination; each channel saturates so that a source that
// is not truly premultiplied cannot spill into its neighbour.
inline std::uint32_t blendPremultiplied(std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t keep = 255 - (src >> 24);
    const std::uint32_t rest = scalePixel(dst, keep);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sum = ((src >> shift) & 0xFF) + ((rest >> shift) & 0xFF);
        out |= std::min<std::uint32_t>(sum, 255) << shift;
    }
    return out;
}

// Index of the source pixel under the centre of destination pixel `offset` when `sourceSize`
// pixels are spread over `targetSize`; exact identity at equal sizes.
inline long long nearestSource(long long offset, long long targetSize, long long sourceSize)
{
    return ((2 * offset + 1) * sourceSize) / (2 * targetSize);
}

#if defined(__SSE2__)
// Four pixels at a time, each channel in a 16-bit lane: the same rounding as divideLanesBy255.
inline __m128i divideBy255(__m128i lanes)
{
    lanes = _mm_add_epi16(lanes, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(lanes, _mm_srli_epi16(lanes, 8)), 8);
}

// Each pixel's alpha in all four of its lanes.
inline __m128i alphaLanes(__m128i pixels16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels16, 0xFF), 0xFF);
}

inline __m128i blendConstant4(__m128i src, __m128i dst, __m128i a, __m128i ia)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = divideBy255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), a),
                                                 _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), ia)));
    const __m128i hi = divideBy255(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), a),
                                                 _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), ia)));
    return _mm_packus_epi16(lo, hi);
}

inline __m128i scale4(__m128i pixels, __m128i a)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = divideBy255(_mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), a));
    const __m128i hi = divideBy255(_mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), a));
    return _mm_packus_epi16(lo, hi);
}

inline __m128i blendPremultiplied4(__m128i src, __m128i dst)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i keepLo = _mm_sub_epi16(full, alphaLanes(_mm_unpacklo_epi8(src, zero)));
    const __m128i keepHi = _mm_sub_epi16(full, alphaLanes(_mm_unpackhi_epi8(src, zero)));
    const __m128i lo = divideBy255(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), keepLo));
    const __m128i hi = divideBy255(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), keepHi));
    return _mm_adds_epu8(src, _mm_packus_epi16(lo, hi));
}
#endif

// dst = src blended over `under` (which may be dst itself).
void blendConstantRunPortable(std::uint32_t* dst, const std::uint32_t* under, const std::uint32_t* src,
                              int count, std::uint32_t a, std::uint32_t opaque)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi16(short(a));
    const __m128i inverse = _mm_set1_epi16(short(255 - a));
    const __m128i opaqueBits = _mm_set1_epi32(int(opaque));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(blendConstant4(s, d, alpha, inverse), opaqueBits));
    }
#endif
    for (; i < count; ++i)
        dst[i] = blendConstant(src[i], under[i], a) | opaque;
}

void blendPerPixelRunPortable(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t a,
                              std::uint32_t opaque)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi16(short(a));
    const __m128i opaqueBits = _mm_set1_epi32(int(opaque));
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Wholly transparent and wholly opaque runs, common in text pictures, need no arithmetic.
        const int opaqueLanes = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), alphaBits));
        if (a == 255 && opaqueLanes == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(s, opaqueBits));
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xFFFF)
            continue;
        if (a != 255)
            s = scale4(s, alpha);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(blendPremultiplied4(s, d), opaqueBits));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t s = a == 255 ? src[i] : scalePixel(src[i], a);
        dst[i] = blendPremultiplied(s, dst[i]) | opaque;
    }
}

#if defined(LED_SURFACE_AVX2)
// Clears the upper halves of the vector registers before an AVX2 run hands its tail to the
// SSE2 form. The compiler leaves them set on a jump to another function, and then every
// SSE2 instruction after it waits on them: on a small picture, whose rows are all tail
// calls, that took longer than the blend itself.
__attribute__((target("avx2"))) inline void leaveAvx()
{
    _mm256_zeroupper();
}

// The blends eight pixels at a time where the processor has AVX2, with the same rounding
// as the SSE2 and scalar forms (the tails go to those).
__attribute__((target("avx2"))) inline __m256i divideBy255x16(__m256i lanes)
{
    lanes = _mm256_add_epi16(lanes, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(lanes, _mm256_srli_epi16(lanes, 8)), 8);
}

__attribute__((target("avx2"))) void blendConstantRunAvx2(std::uint32_t* dst, const std::uint32_t* under,
                                                          const std::uint32_t* src, int count,
                                                          std::uint32_t a, std::uint32_t opaque)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi16(short(a));
    const __m256i inverse = _mm256_set1_epi16(short(255 - a));
    const __m256i opaqueBits = _mm256_set1_epi32(int(opaque));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        const __m256i lo =
            divideBy255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), alpha),
                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inverse)));
        const __m256i hi =
            divideBy255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), alpha),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inverse)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaqueBits));
    }
    leaveAvx();
    blendConstantRunPortable(dst + i, under + i, src + i, count - i, a, opaque);
}

__attribute__((target("avx2"))) inline __m256i alphaLanesx16(__m256i pixels16)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(pixels16, 0xFF), 0xFF);
}

__attribute__((target("avx2"))) void blendPerPixelRunAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                          int count, std::uint32_t a, std::uint32_t opaque)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alpha = _mm256_set1_epi16(short(a));
    const __m256i opaqueBits = _mm256_set1_epi32(int(opaque));
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Wholly transparent and wholly opaque runs, common in text pictures, need no arithmetic.
        if (a == 255 &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alphaBits), alphaBits)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(s, opaqueBits));
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero)) == -1)
            continue;
        if (a != 255) {
            const __m256i lo = divideBy255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), alpha));
            const __m256i hi = divideBy255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), alpha));
            s = _mm256_packus_epi16(lo, hi);
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i keepLo = _mm256_sub_epi16(full, alphaLanesx16(_mm256_unpacklo_epi8(s, zero)));
        const __m256i keepHi = _mm256_sub_epi16(full, alphaLanesx16(_mm256_unpackhi_epi8(s, zero)));
        const __m256i lo = divideBy255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keepLo));
        const __m256i hi = divideBy255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keepHi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_or_si256(_mm256_adds_epu8(s, _mm256_packus_epi16(lo, hi)), opaqueBits));
    }
    leaveAvx();
    blendPerPixelRunPortable(dst + i, src + i, count - i, a, opaque);
}
#endif

// The AVX2 form of a run where the processor has it, else the SSE2/scalar one; chosen once.
#if defined(LED_SURFACE_AVX2)
template <typename Run> Run widest(Run avx2, Run portable)
{
    return __builtin_cpu_supports("avx2") ? avx2 : portable;
}
#define LED_WIDEST_RUN(name) widest(&name##Avx2, &name##Portable)
#else
#define LED_WIDEST_RUN(name) (&name##Portable)
#endif

using BlendRun = void (*)(std::uint32_t*, const std::uint32_t*, int, std::uint32_t, std::uint32_t);

using BlendOverRun = void (*)(std::uint32_t*, const std::uint32_t*, const std::uint32_t*, int, std::uint32_t,
                              std::uint32_t);

void blendConstantRun(std::uint32_t* dst, const std::uint32_t* under, const std::uint32_t* src, int count,
                      std::uint32_t a, std::uint32_t opaque)
{
    static const BlendOverRun run = LED_WIDEST_RUN(blendConstantRun);
    run(dst, under, src, count, a, opaque);
}

void blendPerPixelRun(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t a,
                      std::uint32_t opaque)
{
    static const BlendRun run = LED_WIDEST_RUN(blendPerPixelRun);
    run(dst, src, count, a, opaque);
}

void keyedCopyRunPortable(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t keyRgb,
                          std::uint32_t opaque)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi32(int(keyRgb));
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i opaqueBits = _mm_set1_epi32(int(opaque));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i isKey = _mm_cmpeq_epi32(_mm_and_si128(s, rgbMask), key);
        const int keys = _mm_movemask_epi8(isKey);
        // Pictures hold long runs without the key and long runs of it: the destination is
        // read only where the two meet, and left untouched under the key.
        if (keys == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(s, opaqueBits));
        } else if (keys != 0xFFFF) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            const __m128i copied = _mm_or_si128(s, opaqueBits);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_or_si128(_mm_and_si128(isKey, d), _mm_andnot_si128(isKey, copied)));
        }
    }
#endif
    for (; i < count; ++i) {
        if ((src[i] & 0x00FFFFFFu) != keyRgb)
            dst[i] = src[i] | opaque;
    }
}

#if defined(LED_SURFACE_AVX2)
// Sixteen pixels at a time where the processor has AVX2. Runs without the key are stored
// without reading the destination, runs of the key are neither read nor written, and
// only the blocks where both meet are merged with the destination: a colour-keyed copy of
// a full picture runs at about the speed of a plain copy, and one of a mostly see-through
// picture at the speed of reading it.
// Eight copied pixels into the destination, except where `isKey` is set.
__attribute__((target("avx2"))) inline void keyedMerge8(std::uint32_t* to, __m256i copied, __m256i isKey)
{
    const int keys = _mm256_movemask_epi8(isKey);
    if (keys == 0)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), copied);
    else if (keys != -1)
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(to),
            _mm256_blendv_epi8(copied, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to)), isKey));
}

__attribute__((target("avx2"))) void keyedCopyRunAvx2(std::uint32_t* dst, const std::uint32_t* src, int count,
                                                      std::uint32_t keyRgb, std::uint32_t opaque)
{
    int i = 0;
    const __m256i key = _mm256_set1_epi32(int(keyRgb));
    const __m256i rgbMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i opaqueBits = _mm256_set1_epi32(int(opaque));
    for (; i + 16 <= count; i += 16) {
        const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
        const __m256i key0 = _mm256_cmpeq_epi32(_mm256_and_si256(s0, rgbMask), key);
        const __m256i key1 = _mm256_cmpeq_epi32(_mm256_and_si256(s1, rgbMask), key);
        if (_mm256_testz_si256(_mm256_or_si256(key0, key1), _mm256_or_si256(key0, key1))) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(s0, opaqueBits));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), _mm256_or_si256(s1, opaqueBits));
            continue;
        }
        keyedMerge8(dst + i, _mm256_or_si256(s0, opaqueBits), key0);
        keyedMerge8(dst + i + 8, _mm256_or_si256(s1, opaqueBits), key1);
    }
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        keyedMerge8(dst + i, _mm256_or_si256(s, opaqueBits),
                    _mm256_cmpeq_epi32(_mm256_and_si256(s, rgbMask), key));
    }
    // The last one to seven pixels through masks: the short runs of a clip of many narrow
    // spans end here, and a scalar tail would cost more than the rest of the run.
    if (i < count) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i inRun = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lanes);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), inRun);
        const __m256i isKey = _mm256_cmpeq_epi32(_mm256_and_si256(s, rgbMask), key);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), _mm256_andnot_si256(isKey, inRun),
                               _mm256_or_si256(s, opaqueBits));
    }
}
#endif

// The scaled forms: destination pixel i takes source pixel columns[i] of the row (columns
// ascend and lie within the row's `rowLength` pixels).
void gatherRunPortable(std::uint32_t* dst, const std::uint32_t* sourceRow, const int* columns, int count,
                       int /*rowLength*/, std::uint32_t opaque)
{
    for (int i = 0; i < count; ++i)
        dst[i] = sourceRow[columns[i]] | opaque;
}

void keyedGatherRunPortable(std::uint32_t* dst, const std::uint32_t* sourceRow, const int* columns, int count,
                            int /*rowLength*/, std::uint32_t keyRgb, std::uint32_t opaque)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pixel = sourceRow[columns[i]];
        if ((pixel & 0x00FFFFFFu) != keyRgb)
            dst[i] = pixel | opaque;
    }
}

#if defined(LED_SURFACE_AVX2)
// Eight destination pixels whose source columns lie within sixteen neighbours (any scale
// down to one half, and every enlargement) are picked from one or two loads by permutes,
// which is much faster than one load per pixel or a gather instruction. False when the
// columns spread wider or reach past the row's end.
__attribute__((target("avx2"))) inline bool pick8(const std::uint32_t* sourceRow, const int* columns,
                                                  int rowLength, __m256i& picked)
{
    const int base = columns[0];
    const int spread = columns[7] - base;
    const __m256i offsets = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns)),
                                             _mm256_set1_epi32(base));
    if (spread < 8 && base + 8 <= rowLength) {
        picked = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sourceRow + base)), offsets);
        return true;
    }
    if (spread >= 16 || base + 16 > rowLength)
        return false;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sourceRow + base));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sourceRow + base + 8));
    picked = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, offsets),
                                _mm256_permutevar8x32_epi32(high, offsets),
                                _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7)));
    return true;
}

__attribute__((target("avx2"))) void gatherRunAvx2(std::uint32_t* dst, const std::uint32_t* sourceRow,
                                                   const int* columns, int count, int rowLength,
                                                   std::uint32_t opaque)
{
    const __m256i opaqueBits = _mm256_set1_epi32(int(opaque));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s;
        if (pick8(sourceRow, columns + i, rowLength, s))
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(s, opaqueBits));
        else
            gatherRunPortable(dst + i, sourceRow, columns + i, 8, rowLength, opaque);
    }
    gatherRunPortable(dst + i, sourceRow, columns + i, count - i, rowLength, opaque);
}

__attribute__((target("avx2"))) void keyedGatherRunAvx2(std::uint32_t* dst, const std::uint32_t* sourceRow,
                                                        const int* columns, int count, int rowLength,
                                                        std::uint32_t keyRgb, std::uint32_t opaque)
{
    const __m256i key = _mm256_set1_epi32(int(keyRgb));
    const __m256i rgbMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i opaqueBits = _mm256_set1_epi32(int(opaque));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s;
        if (!pick8(sourceRow, columns + i, rowLength, s)) {
            keyedGatherRunPortable(dst + i, sourceRow, columns + i, 8, rowLength, keyRgb, opaque);
            continue;
        }
        keyedMerge8(dst + i, _mm256_or_si256(s, opaqueBits),
                    _mm256_cmpeq_epi32(_mm256_and_si256(s, rgbMask), key));
    }
    keyedGatherRunPortable(dst + i, sourceRow, columns + i, count - i, rowLength, keyRgb, opaque);
}
#endif

// dst = src with the bits `opaque` set. Composing copies runs of a few hundred pixels from
// many pictures, each run's rows far apart in memory: the C library's copy keeps more of
// their loads in flight than a loop that sets the bits on the way, which runs about three
// times slower there, and the bits are then set in the copied pixels, still in the cache.
void opaqueCopyRun(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t opaque)
{
    std::memcpy(dst, src, std::size_t(count) * sizeof(std::uint32_t));
    if (opaque == 0)
        return;
    const PixelQuad bits = PixelQuad{} + opaque;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        PixelQuad pixels;
        std::memcpy(&pixels, dst + i, sizeof pixels);
        pixels |= bits;
        std::memcpy(dst + i, &pixels, sizeof pixels);
    }
    for (; i < count; ++i)
        dst[i] |= opaque;
}

using GatherRun = void (*)(std::uint32_t*, const std::uint32_t*, const int*, int, int, std::uint32_t);

using KeyedGatherRun = void (*)(std::uint32_t*, const std::uint32_t*, const int*, int, int, std::uint32_t,
                                std::uint32_t);

using KeyedRun = void (*)(std::uint32_t*, const std::uint32_t*, int, std::uint32_t, std::uint32_t);

} // namespace

Surface::Surface(int width, int height, Format format)
{
    bool zeroed = false;
    m_image = newImage(QSize(std::max(width, 0), std::max(height, 0)),
                       format == Format::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
                       &zeroed);
    const std::uint32_t blank = format == Format::Opaque ? 0xFF000000u : 0u;
    if (!m_image.isNull() && !(zeroed && blank == 0))
        m_image.fill(blank);
    noteBlank();
}

QImage Surface::newImage(const QSize& size, QImage::Format format, bool* zeroed)
{
    if (zeroed)
        *zeroed = false;
    if (size.isEmpty())
        return QImage(size, format);
    QImage image = PictureMemory::image(size, format, zeroed);
    return image.isNull() ? QImage(size, format) : image;
}

void Surface::reset(int width, int height, Format format)
{
    m_clip.reset();
    if (!m_image.isNull() && m_image.isDetached() && m_image.width() == width && m_image.height() == height &&
        this->format() == format) {
        // A picture made again before anything drew on it is blank already.
        if (m_image.cacheKey() != m_blankKey) {
            m_image.fill(format == Format::Opaque ? 0xFF000000u : 0u);
            noteBlank();
        }
        return;
    }
    *this = Surface(width, height, format);
}

Surface::Surface(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        m_image = image;
    else if (image.hasAlphaChannel())
        m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else
        m_image = image.convertToFormat(QImage::Format_RGB32);
}

Surface::Format Surface::format() const
{
    return m_image.format() == QImage::Format_ARGB32_Premultiplied ? Format::PremultipliedArgb
                                                                   : Format::Opaque;
}

std::uint32_t Surface::pixel(int x, int y) const
{
    if (!m_image.rect().contains(x, y))
        return 0;
    return reinterpret_cast<const std::uint32_t*>(m_image.constScanLine(y))[x];
}

void Surface::setPixel(int x, int y, std::uint32_t pixel)
{
    if (!m_image.rect().contains(x, y) || (m_clip && !m_clip->contains(x, y)))
        return;
    if (format() == Format::Opaque)
        pixel |= 0xFF000000u;
    reinterpret_cast<std::uint32_t*>(m_image.scanLine(y))[x] = pixel;
}

bool Surface::isKnownBlank() const
{
    return !m_image.isNull() && m_image.cacheKey() == m_blankKey;
}

void Surface::noteBlank()
{
    m_blankKey = m_image.isNull() ? 0 : m_image.cacheKey();
}

void Surface::setClip(const Region& clip)
{
    m_clip = clip;
}

void Surface::setClip(Region&& clip)
{
    m_clip = std::move(clip);
}

void Surface::clearClip()
{
    m_clip.reset();
}

void Surface::forceOpaque(std::uint32_t* row, int count) const
{
    if (format() != Format::Opaque)
        return;
    for (int i = 0; i < count; ++i)
        row[i] |= 0xFF000000u;
}

// Calls kernel(x0, x1) for the runs of [x0, x1) on row y that the clip lets through.
template <typename Kernel> void Surface::forEachClippedRun(int y, int x0, int x1, Kernel&& kernel) const
{
    if (x0 >= x1)
        return;
    if (!m_clip) {
        kernel(x0, x1);
        return;
    }
    // The row's end is looked up once: a clip of many narrow spans is walked span by span.
    const Region::Span* const end = m_clip->rowEnd(y);
    for (const Region::Span* s = m_clip->rowBegin(y); s != end; ++s) {
        const int a = std::max(x0, s->x0);
        const int b = std::min(x1, s->x1);
        if (a < b)
            kernel(a, b);
    }
}

bool Surface::sameClipRows(int y0, int y1) const
{
    if (!m_clip)
        return true;
    const Region::Span* a = m_clip->rowBegin(y0);
    const Region::Span* b = m_clip->rowBegin(y1);
    return m_clip->rowEnd(y0) - a == m_clip->rowEnd(y1) - b &&
           std::equal(a, m_clip->rowEnd(y0), b, [](const Region::Span& s, const Region::Span& t) {
               return s.x0 == t.x0 && s.x1 == t.x1;
           });
}

// The one walk behind every copy: maps each destination pixel of `target` to the source
// pixel under its centre in `from`, clips both sides, and calls
// kernel(destination pixels, matching source pixels, count) for each run.
template <typename Kernel, typename GatherKernel>
void Surface::forEachRow(const QRect& target, const Surface& source, const QRect& from, Repeat repeat,
                         Kernel&& kernel, GatherKernel&& gatherKernel)
{
    constexpr bool hasGatherKernel = !std::is_same_v<std::decay_t<GatherKernel>, std::nullptr_t>;
    if (isNull() || source.isNull() || target.width() <= 0 || target.height() <= 0 || from.width() <= 0 ||
        from.height() <= 0)
        return;
    if (&source == this) {
        // Overlapping copies within one surface read a snapshot of the source.
        const Surface snapshot(m_image.copy());
        forEachRow(target, snapshot, from, repeat, kernel, gatherKernel);
        return;
    }
    const int top = std::max(target.top(), 0);
    const int bottom = std::min(target.top() + target.height(), height());
    const int left = std::max(target.left(), 0);
    const int right = std::min(target.left() + target.width(), width());
    if (top >= bottom || left >= right)
        return;
    const bool sameWidth = target.width() == from.width();

    // Destination columns whose source column lies inside the source.
    std::vector<int> columnMap;
    int first = left;
    int end = right;
    if (sameWidth) {
        const int shift = from.left() - target.left();
        first = std::max(left, -shift);
        end = std::min(right, source.width() - shift);
    } else {
        columnMap.resize(std::size_t(right - left));
        int validFirst = right;
        int validEnd = left;
        // The source column under each destination centre, (2 i + 1) * S / (2 T) rounded
        // down, stepped without a division per column.
        const long long sourceSize = from.width();
        const long long twiceTarget = 2LL * target.width();
        long long numerator = (2LL * (left - target.left()) + 1) * sourceSize;
        long long quotient = numerator / twiceTarget;
        long long remainder = numerator % twiceTarget;
        for (int x = left; x < right; ++x) {
            const long long column = from.left() + quotient;
            columnMap[std::size_t(x - left)] = int(std::clamp<long long>(column, -1, source.width()));
            if (column >= 0 && column < source.width()) {
                validFirst = std::min(validFirst, x);
                validEnd = std::max(validEnd, x + 1);
            }
            remainder += 2 * sourceSize;
            while (remainder >= twiceTarget) {
                remainder -= twiceTarget;
                ++quotient;
            }
        }
        first = validFirst;
        end = validEnd;
    }
    if (first >= end)
        return;

    // A scaled row is a series of runs of consecutive source columns. Near equal sizes the
    // runs are long and are copied straight from the source row; otherwise the row goes to
    // the gather kernel, or is gathered first, once for each source row.
    constexpr std::size_t kShortestRun = 16; // average run length worth copying run by run
    struct ColumnRun
    {
        int x0, x1; // destination columns
        int column; // source column of x0
    };
    std::vector<ColumnRun> runs;
    if (!sameWidth) {
        std::size_t breaks = 1;
        for (int x = first + 1; x < end; ++x)
            breaks += columnMap[std::size_t(x - left)] != columnMap[std::size_t(x - 1 - left)] + 1 ? 1 : 0;
        if (std::size_t(end - first) >= kShortestRun * breaks) {
            runs.reserve(breaks);
            for (int x = first; x < end; ++x) {
                const int column = columnMap[std::size_t(x - left)];
                if (!runs.empty() && runs.back().column + (x - runs.back().x0) == column)
                    runs.back().x1 = x + 1;
                else
                    runs.push_back({x, x + 1, column});
            }
        }
    }
    const bool gather = !sameWidth && runs.empty() && !hasGatherKernel;

    // Detach once; rows are addressed from the first line (scanLine would check each time).
    auto* const firstRow = m_image.bits();
    const auto bytesPerLine = std::size_t(m_image.bytesPerLine());
    const uchar* const sourceFirstRow = source.m_image.constBits();
    const auto sourceBytesPerLine = std::size_t(source.m_image.bytesPerLine());
    std::vector<std::uint32_t> gathered(gather ? std::size_t(end - first) : 0);
    long long gatheredRow = -1;
    const bool sameHeight = target.height() == from.height();
    long long drawnSourceRow = -1; // the source row of destination row y - 1, where that row was drawn
    for (int y = top; y < bottom; ++y) {
        const long long sourceRow =
            sameHeight ? from.top() + (y - target.top())
                       : from.top() + nearestSource(y - target.top(), target.height(), from.height());
        if (sourceRow < 0 || sourceRow >= source.height()) {
            drawnSourceRow = -1;
            continue;
        }
        const auto* sourcePixels = reinterpret_cast<const std::uint32_t*>(
            sourceFirstRow + std::size_t(sourceRow) * sourceBytesPerLine);
        auto* row = reinterpret_cast<std::uint32_t*>(firstRow + std::size_t(y) * bytesPerLine);
        if (repeat == Repeat::FromAbove && sourceRow == drawnSourceRow && sameClipRows(y - 1, y)) {
            // An enlarged picture repeats rows: the row above holds these pixels already.
            const auto* above =
                reinterpret_cast<const std::uint32_t*>(firstRow + std::size_t(y - 1) * bytesPerLine);
            forEachClippedRun(y, first, end, [&](int a, int b) {
                std::memcpy(row + a, above + a, std::size_t(b - a) * sizeof(std::uint32_t));
            });
            continue;
        }
        drawnSourceRow = sourceRow;
        if constexpr (hasGatherKernel) {
            if (!sameWidth && runs.empty()) {
                const int* columns = columnMap.data() - left;
                forEachClippedRun(y, first, end, [&](int a, int b) {
                    gatherKernel(row + a, sourcePixels, columns + a, b - a);
                });
                continue;
            }
        }
        if (!sameWidth && !gather) {
            for (const ColumnRun& run : runs)
                forEachClippedRun(y, run.x0, run.x1, [&](int a, int b) {
                    kernel(row + a, sourcePixels + run.column + (a - run.x0), b - a);
                });
            continue;
        }
        const std::uint32_t* aligned = nullptr; // source pixel for destination column `first`
        if (sameWidth) {
            aligned = sourcePixels + (first + from.left() - target.left());
        } else {
            if (sourceRow != gatheredRow) {
                for (int x = first; x < end; ++x)
                    gathered[std::size_t(x - first)] = sourcePixels[columnMap[std::size_t(x - left)]];
                gatheredRow = sourceRow;
            }
            aligned = gathered.data();
        }
        forEachClippedRun(y, first, end,
                          [&](int a, int b) { kernel(row + a, aligned + (a - first), b - a); });
    }
}

void Surface::fill(COLORREF colour)
{
    // A picture nothing drew on since it was blank, filled with its blank colour, stays as
    // it is: a new window's black background costs no pass over its pictures.
    const std::uint32_t blank = format() == Format::Opaque ? 0xFF000000u : 0u;
    if (!m_clip && isKnownBlank() && pixelFromColourRef(colour) == blank)
        return;
    fillRect(rect(), colour);
}

void Surface::fillRect(const QRect& area, COLORREF colour)
{
    fillWithPixel(area, pixelFromColourRef(colour));
}

void Surface::fillWithPixel(const QRect& area, std::uint32_t value)
{
    const QRect r = area.intersected(rect());
    if (r.isEmpty())
        return;
    // Detach once; rows are addressed from the first line (scanLine would check each time,
    // which costs more than filling a narrow rectangle's row).
    uchar* const firstRow = m_image.bits();
    const auto bytesPerLine = std::size_t(m_image.bytesPerLine());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(firstRow + std::size_t(y) * bytesPerLine);
        forEachClippedRun(y, r.left(), r.right() + 1,
                          [&](int a, int b) { fillPixelRun<PixelQuad>(row + a, b - a, value); });
    }
}

void Surface::copyFrom(int dx, int dy, int width, int height, const Surface& source, int sx, int sy)
{
    const bool opaqueFromAlpha = format() == Format::Opaque && source.format() != Format::Opaque;
    if (&source != this && source.isKnownBlank() && !isNull() && width > 0 && height > 0) {
        // A source nothing drew on since it was blank holds its blank pixel wherever it
        // lies: the copy is a fill of the part it covers, which reads nothing.
        const std::uint32_t blank = source.format() == Format::Opaque ? 0xFF000000u : 0u;
        fillWithPixel(QRect(dx, dy, width, height).intersected(source.rect().translated(dx - sx, dy - sy)),
                      opaqueFromAlpha ? blank | 0xFF000000u : blank);
        return;
    }
    forEachRow(QRect(dx, dy, width, height), source, QRect(sx, sy, width, height), Repeat::Draw,
               [&](std::uint32_t* dst, const std::uint32_t* src, int count) {
                   std::memcpy(dst, src, std::size_t(count) * sizeof(std::uint32_t));
                   if (opaqueFromAlpha)
                       forceOpaque(dst, count);
               });
}

void Surface::stretchFrom(const QRect& target, const Surface& source, const QRect& from)
{
    static const GatherRun gatherRun = LED_WIDEST_RUN(gatherRun);
    const bool opaqueFromAlpha = format() == Format::Opaque && source.format() != Format::Opaque;
    const std::uint32_t opaque = opaqueFromAlpha ? 0xFF000000u : 0u;
    const int rowLength = source.width();
    forEachRow(
        target, source, from, Repeat::FromAbove,
        [&](std::uint32_t* dst, const std::uint32_t* src, int count) {
            std::memcpy(dst, src, std::size_t(count) * sizeof(std::uint32_t));
            if (opaqueFromAlpha)
                forceOpaque(dst, count);
        },
        [&](std::uint32_t* dst, const std::uint32_t* sourceRow, const int* columns, int count) {
            gatherRun(dst, sourceRow, columns, count, rowLength, opaque);
        });
}

void Surface::keyedCopyFrom(const QRect& target, const Surface& source, const QRect& from, COLORREF key)
{
    static const KeyedGatherRun gatherRun = LED_WIDEST_RUN(keyedGatherRun);
    static const KeyedRun run = LED_WIDEST_RUN(keyedCopyRun);
    const std::uint32_t keyRgb = pixelFromColourRef(key) & 0x00FFFFFFu;
    const std::uint32_t opaque = format() == Format::Opaque ? 0xFF000000u : 0u;
    const int rowLength = source.width();
    forEachRow(
        target, source, from, Repeat::Draw,
        [&](std::uint32_t* dst, const std::uint32_t* src, int count) {
            run(dst, src, count, keyRgb, opaque);
        },
        [&](std::uint32_t* dst, const std::uint32_t* sourceRow, const int* columns, int count) {
            gatherRun(dst, sourceRow, columns, count, rowLength, keyRgb, opaque);
        });
}

void Surface::blendFrom(const QRect& target, const Surface& source, const QRect& from, BlendFunction blend)
{
    const std::uint32_t a = blend.constantAlpha;
    const std::uint32_t opaque = format() == Format::Opaque ? 0xFF000000u : 0u;
    if (!blend.perPixelAlpha && a == 0)
        return;
    forEachRow(target, source, from, Repeat::Draw,
               [&](std::uint32_t* dst, const std::uint32_t* src, int count) {
                   if (blend.perPixelAlpha)
                       blendPerPixelRun(dst, src, count, a, opaque);
                   else
                       blendConstantRun(dst, dst, src, count, a, opaque);
               });
}

bool Surface::blendOverFrom(const QRect& area, const Surface& under, const Surface& source,
                            std::uint8_t alpha)
{
    const QRect target = area.intersected(rect());
    if (m_clip || under.format() != format() || source.format() != format() ||
        !under.rect().contains(target) || !source.rect().contains(target))
        return false;
    if (target.isEmpty())
        return true;
    const std::uint32_t opaque = format() == Format::Opaque ? 0xFF000000u : 0u;
    const auto width = std::size_t(target.width());
    // A source nothing drew on since it was blank is read from one row of its blank pixels:
    // a picture fading into a blank one reads the one picture, not both.
    std::vector<std::uint32_t> blankRow;
    if (source.isKnownBlank())
        blankRow.assign(width, source.format() == Format::Opaque ? 0xFF000000u : 0u);
    const auto rowOf = [&target](const QImage& image, const uchar* bits, int y) {
        return reinterpret_cast<const std::uint32_t*>(bits +
                                                      std::size_t(y) * std::size_t(image.bytesPerLine())) +
               target.left();
    };
    uchar* const bits = m_image.bits();
    for (int y = target.top(); y <= target.bottom(); ++y) {
        auto* out = const_cast<std::uint32_t*>(rowOf(m_image, bits, y));
        const std::uint32_t* below = rowOf(under.m_image, under.m_image.constBits(), y);
        if (alpha == 0) // a blend of alpha 0 leaves what was copied
            std::memcpy(out, below, width * sizeof(std::uint32_t));
        else
            blendConstantRun(out, below,
                             blankRow.empty() ? rowOf(source.m_image, source.m_image.constBits(), y)
                                              : blankRow.data(),
                             int(width), alpha, opaque);
    }
    return true;
}

void Surface::copySpans(SpanCopy how, int y, const Region::Span* begin, const Region::Span* end,
                        const Surface& source, int dx, int sy, COLORREF key)
{
    if (begin == end || isNull() || source.isNull() || y < 0 || y >= height() || sy < 0 ||
        sy >= source.height())
        return;
    if (&source == this) {
        const Surface snapshot(m_image.copy());
        copySpans(how, y, begin, end, snapshot, dx, sy, key);
        return;
    }
    static const KeyedRun keyedRun = LED_WIDEST_RUN(keyedCopyRun);
    const std::uint32_t opaque = format() == Format::Opaque ? 0xFF000000u : 0u;
    const bool opaqueFromAlpha = format() == Format::Opaque && source.format() != Format::Opaque;
    const std::uint32_t keyRgb = pixelFromColourRef(key) & 0x00FFFFFFu;
    // Destination columns whose source column lies inside the source.
    const int first = std::max(0, dx);
    const int last = int(std::min<long long>(width(), (long long)source.width() + dx));
    auto* const row = reinterpret_cast<std::uint32_t*>(m_image.bits() +
                                                       std::size_t(y) * std::size_t(m_image.bytesPerLine()));
    const auto* const sourceRow = reinterpret_cast<const std::uint32_t*>(
        source.m_image.constBits() + std::size_t(sy) * std::size_t(source.m_image.bytesPerLine()));
    const auto run = [&](int a, int b) {
        std::uint32_t* const to = row + a;
        const std::uint32_t* const from = sourceRow + (a - dx);
        const int count = b - a;
        switch (how) {
        case SpanCopy::Plain:
            opaqueCopyRun(to, from, count, opaqueFromAlpha ? 0xFF000000u : 0u);
            break;
        case SpanCopy::Keyed:
            keyedRun(to, from, count, keyRgb, opaque);
            break;
        case SpanCopy::KeyFree:
            opaqueCopyRun(to, from, count, opaque);
            break;
        case SpanCopy::PerPixelAlpha:
            blendPerPixelRun(to, from, count, 255, opaque);
            break;
        }
    };
    for (const Region::Span* span = begin; span != end; ++span)
        forEachClippedRun(y, std::max(span->x0, first), std::min(span->x1, last), run);
}

void Surface::fillSpans(int y, const Region::Span* begin, const Region::Span* end, COLORREF colour)
{
    if (begin == end || isNull() || y < 0 || y >= height())
        return;
    const std::uint32_t value = pixelFromColourRef(colour);
    auto* const row = reinterpret_cast<std::uint32_t*>(m_image.bits() +
                                                       std::size_t(y) * std::size_t(m_image.bytesPerLine()));
    for (const Region::Span* span = begin; span != end; ++span)
        forEachClippedRun(y, std::max(span->x0, 0), std::min(span->x1, width()),
                          [&](int a, int b) { fillPixelRun<PixelQuad>(row + a, b - a, value); });
}

// Kept to this file: the files compiled after it in a batch do not see them.
#undef LED_WIDEST_RUN
#undef LED_SURFACE_AVX2
