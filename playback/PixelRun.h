#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Sets `count` 32-bit pixels from `pixels` on to `value`: four at a store where the processor
// has 16-byte stores (the compiler leaves a plain loop of 32-bit stores at this build's
// optimisation), the last four overlapping the ones before rather than a tail pixel by pixel.
inline void fillPixelRun(std::uint32_t* pixels, std::ptrdiff_t count, std::uint32_t value)
{
#if defined(__SSE2__)
    if (count >= 4) {
        const __m128i four = _mm_set1_epi32(int(value));
        std::uint32_t* const lastFour = pixels + count - 4;
        for (; pixels < lastFour; pixels += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lastFour), four);
        return;
    }
#endif
    for (std::ptrdiff_t i = 0; i < count; ++i)
        pixels[i] = value;
}

// The pixels fillPixelBlock sets.
constexpr std::ptrdiff_t kPixelBlock = 16;

// Sets kPixelBlock pixels from `pixels` on to `value`, without a branch.
inline void fillPixelBlock(std::uint32_t* pixels, std::uint32_t value)
{
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(value));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 4), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 8), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 12), four);
#else
    for (int i = 0; i < kPixelBlock; ++i)
        pixels[i] = value;
#endif
}
