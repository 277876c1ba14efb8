#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Fills of 32-bit pixels a vector at a store (the compiler leaves plain loops of 32-bit
// stores at this build's optimisation). The vector is a parameter: four pixels suit every
// build, eight suit a function built for AVX2, which a caller may add and choose with
// pixelRunAvx2().
typedef std::uint32_t PixelQuad __attribute__((vector_size(16)));
typedef std::uint32_t PixelOctet __attribute__((vector_size(32)));

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define LED_PIXEL_RUN_AVX2 1
inline bool pixelRunAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Sets `count` pixels from `pixels` on to `value`; the last vector overlaps the ones
// before rather than finishing pixel by pixel.
template <typename Vector>
__attribute__((always_inline)) inline void fillPixelRun(std::uint32_t* pixels, std::ptrdiff_t count,
                                                        std::uint32_t value)
{
    constexpr std::ptrdiff_t kLanes = sizeof(Vector) / sizeof(std::uint32_t);
    if (count >= kLanes) {
        const Vector lanes = Vector{} + value;
        std::uint32_t* const lastLanes = pixels + count - kLanes;
        for (; pixels < lastLanes; pixels += kLanes)
            std::memcpy(pixels, &lanes, sizeof lanes);
        std::memcpy(lastLanes, &lanes, sizeof lanes);
    } else if (count >= 4) {
        const PixelQuad quad = PixelQuad{} + value;
        std::memcpy(pixels, &quad, sizeof quad);
        std::memcpy(pixels + count - 4, &quad, sizeof quad);
    } else {
        for (std::ptrdiff_t i = 0; i < count; ++i)
            pixels[i] = value;
    }
}

// The pixels fillPixelBlock sets.
constexpr std::ptrdiff_t kPixelBlock = 16;

// Sets kPixelBlock pixels from `pixels` on to `value`, without a branch.
template <typename Vector>
__attribute__((always_inline)) inline void fillPixelBlock(std::uint32_t* pixels, std::uint32_t value)
{
    const Vector lanes = Vector{} + value;
    for (std::size_t i = 0; i < kPixelBlock; i += sizeof lanes / sizeof(std::uint32_t))
        std::memcpy(pixels + i, &lanes, sizeof lanes);
}
