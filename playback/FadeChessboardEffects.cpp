#include "FadeChessboardEffects.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define LED_FADE_AVX2 1
#include <immintrin.h>
#endif

namespace {

constexpr int kOpaque = 255;
constexpr int kCell = 32;
constexpr int kHalfCell = 16;
constexpr int kGridLines = 34; // cells at 0, 32, ..., 1056
constexpr int kFullCell = kCell + 1;
// From this frame size on the cells of a chessboard step go one by one (measured: on a 4K
// frame they cost a third of the clipped copy; up to full HD the clipped copy costs less).
constexpr std::size_t kOneByOneArea = 2048 * 2048;

// The blend of the surfaces' constant-alpha copy: src * a / 255 + under * (255 - a) / 255
// per channel, rounded to nearest (a 16-bit lane's sum plus 128, plus its high byte, over
// 256), with `opaque` set; here `under` is read from a picture of its own, not from the
// destination.
inline std::uint32_t fadeLanes(std::uint32_t lanes)
{
    lanes += 0x00800080u;
    return ((lanes + ((lanes >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

void fadeRowPortable(std::uint32_t* out, const std::uint32_t* under, const std::uint32_t* src, int count,
                     std::uint32_t a, std::uint32_t opaque)
{
    const std::uint32_t ia = 255 - a;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi16(short(a));
    const __m128i inverse = _mm_set1_epi16(short(ia));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i opaqueBits = _mm_set1_epi32(int(opaque));
    const auto divide = [&](__m128i lanes) {
        lanes = _mm_add_epi16(lanes, half);
        return _mm_srli_epi16(_mm_add_epi16(lanes, _mm_srli_epi16(lanes, 8)), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        const __m128i lo = divide(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), alpha),
                                                _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse)));
        const __m128i hi = divide(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), alpha),
                                                _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_packus_epi16(lo, hi), opaqueBits));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t rb = fadeLanes((src[i] & 0x00FF00FFu) * a + (under[i] & 0x00FF00FFu) * ia);
        const std::uint32_t ag =
            fadeLanes(((src[i] >> 8) & 0x00FF00FFu) * a + ((under[i] >> 8) & 0x00FF00FFu) * ia);
        out[i] = (rb | (ag << 8)) | opaque;
    }
}

#if defined(LED_FADE_AVX2)
__attribute__((target("avx2"))) void fadeRowAvx2(std::uint32_t* out, const std::uint32_t* under,
                                                 const std::uint32_t* src, int count, std::uint32_t a,
                                                 std::uint32_t opaque)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi16(short(a));
    const __m256i inverse = _mm256_set1_epi16(short(255 - a));
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i opaqueBits = _mm256_set1_epi32(int(opaque));
    const auto divide = [&](__m256i lanes) __attribute__((target("avx2")))
    {
        lanes = _mm256_add_epi16(lanes, half);
        return _mm256_srli_epi16(_mm256_add_epi16(lanes, _mm256_srli_epi16(lanes, 8)), 8);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        const __m256i lo =
            divide(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), alpha),
                                    _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inverse)));
        const __m256i hi =
            divide(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), alpha),
                                    _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inverse)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaqueBits));
    }
    fadeRowPortable(out + i, under + i, src + i, count - i, a, opaque);
}
#endif

using FadeRow = void (*)(std::uint32_t*, const std::uint32_t*, const std::uint32_t*, int, std::uint32_t,
                         std::uint32_t);

FadeRow widestFadeRow()
{
#if defined(LED_FADE_AVX2)
    if (__builtin_cpu_supports("avx2"))
        return &fadeRowAvx2;
#endif
    return &fadeRowPortable;
}

// What the fade out draws with picture content (the page copied whole, the strip blended
// over it), in one pass from the two pictures into the frame: the frame is written once
// and not read. Only where the copy and the blend are plain ones: no clip on the frame, one
// pixel format, and both pictures covering the part of the effect area within the frame.
bool fadePageDirect(TextEffectState& state, std::uint8_t a)
{
    Surface& frame = state.m_dcFrame;
    const Surface& page = state.m_dcPage;
    const Surface& strip = state.m_dcStrip;
    const int width = std::min(state.clientWidth(), frame.width());
    const int height = std::min(state.clientHeight(), frame.height());
    if (frame.clip() || page.format() != frame.format() || strip.format() != frame.format() ||
        page.width() < width || page.height() < height || strip.width() < width || strip.height() < height)
        return false;
    if (width <= 0 || height <= 0)
        return true;
    static const FadeRow fadeRow = widestFadeRow();
    const std::uint32_t opaque = frame.format() == Surface::Format::Opaque ? 0xFF000000u : 0u;
    uchar* const target = frame.image().bits();
    const auto targetLine = std::size_t(frame.image().bytesPerLine());
    const auto rowOf = [](const Surface& picture, int y) {
        return reinterpret_cast<const std::uint32_t*>(
            picture.image().constBits() + std::size_t(y) * std::size_t(picture.image().bytesPerLine()));
    };
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(target + std::size_t(y) * targetLine);
        if (a == 0) // the blend of alpha 0 leaves the page as it was copied
            std::memcpy(out, rowOf(page, y), std::size_t(width) * sizeof(std::uint32_t));
        else
            fadeRow(out, rowOf(page, y), rowOf(strip, y), width, a, opaque);
    }
    return true;
}

EffectNext fade(TextEffectState& state, bool in)
{
    if (state.m_bExitPhase)
        return state.exitPhase();
    const int p = state.m_nPos;
    // The hold ends by the stay alone, without the speed's hold scale.
    if (p > kOpaque)
        return state.hold(HoldEnd::FinishTextElseExit, 1);
    const QRect area(QPoint(0, 0), state.m_rcClient.size());
    const BlendFunction blend{std::uint8_t(std::max(p, 0)), false};
    if (in) {
        // The frame keeps each blend: the picture accumulates over the ticks.
        if (const Surface* source = state.sourcePicture())
            state.m_dcFrame.blendFrom(area, *source, area, blend);
        return EffectNext::GoOn;
    }
    switch (state.m_effect.nPictureMode) {
    case 1:
        if (fadePageDirect(state, blend.constantAlpha))
            break;
        state.copyWholeToFrame(state.m_dcPage);
        state.m_dcFrame.blendFrom(area, state.m_dcStrip, area, blend);
        break;
    case 2:
        // The strip blended over itself stays as it is.
        state.copyWholeToFrame(state.m_dcStrip);
        break;
    default:
        break;
    }
    return EffectNext::GoOn;
}

// One call of a chessboard. Along each outer line (columns of the horizontal board, rows of
// the vertical one) the cells grow p pixels; the even cells are offset half a cell back and
// also copy the line's first p pixels once they have grown half a cell. All copies are
// keyed and in place, so they gather into one copy through a clip; the hold's page copy
// puts the gathered cells first.
//
// Only a line that starts with p of a whole cell or more reaches the completion test, and
// only the test changes m_nPos: every other line draws its cells at one p, and the lines
// after it draw at the same p. Those lines add only the cells that reach the effect area
// (the grid is 1088 pixels whatever the window), and their edge cells once, as all of
// them copy the same edge.
EffectNext chessboard(TextEffectState& state, bool horizontal)
{
    const Surface* source = state.sourcePicture();
    const int outerLines = horizontal ? kGridLines : kGridLines - 1;
    std::vector<QRect> cells;
    const QRect area(QPoint(0, 0), state.m_rcClient.size());
    const int outerExtent = horizontal ? area.width() : area.height();
    const int innerExtent = horizontal ? area.height() : area.width();
    // Lines and cells at or beyond these indexes lie wholly off the effect area.
    const int innerCells = std::clamp((innerExtent + kCell - 1) / kCell, 0, kGridLines);
    // Cells off the effect area copy nothing.
    const auto cellAt = [horizontal, &area](int outer, int inner, int p) {
        return (horizontal ? QRect(outer, inner, p, kCell) : QRect(inner, outer, kCell, p)).intersected(area);
    };
    const auto add = [&cells](const QRect& cell) {
        if (!cell.isEmpty())
            cells.push_back(cell);
    };
    const auto flush = [&] {
        if (source && !cells.empty()) {
            const QSize size = state.m_dcFrame.rect().size();
            if (state.m_dcFrame.clip() ||
                std::size_t(size.width()) * std::size_t(size.height()) < kOneByOneArea) {
                state.copyRectsInPlace(cells, *source, TextEffectState::Copy::Keyed);
            } else {
                // Keyed copies in place leave a pixel as one of them leaves it, however they
                // overlap: without a clip of the frame's to give way to, the cells go one by
                // one, and no clip is made of a thousand cells at every tick (its rows of
                // spans a large allocation each time).
                for (const QRect& cell : cells)
                    state.m_dcFrame.keyedCopyFrom(cell, *source, cell, state.m_effect.crBack);
            }
        }
        cells.clear();
    };
    bool edgesAdded = false;
    for (int line = 0; line < outerLines; ++line) {
        const int outer = line * kCell;
        const int lineStart = state.m_nPos;
        if (lineStart < kFullCell) {
            const int p = lineStart;
            if (p <= 0 || innerCells == 0)
                continue;
            if (p >= kHalfCell && !edgesAdded) {
                for (int k = 0; k < innerCells; k += 2)
                    add(cellAt(0, k * kCell, p));
                edgesAdded = true;
            }
            if (outer - kHalfCell >= outerExtent)
                continue;
            for (int k = 0; k < innerCells; ++k)
                add(cellAt(k % 2 == 1 ? outer : outer - kHalfCell, k * kCell, p));
            continue;
        }
        for (int k = 0; k < kGridLines; ++k) {
            const int inner = k * kCell;
            const int p = state.m_nPos; // the hold lowers it between cells
            if (k % 2 == 1) {
                add(cellAt(outer, inner, p));
                continue;
            }
            add(cellAt(outer - kHalfCell, inner, p));
            if (p >= kHalfCell)
                add(cellAt(0, inner, p));
            if (p < kFullCell)
                continue;
            if (!state.holdTick()) {
                // Held: one step back for each line until the cells are whole again.
                state.m_nPos = p - 1;
                break;
            }
            // The hold is over: the whole page, and the cycle starts again from 0.
            state.m_nHoldCount = 0;
            flush();
            state.copyWholeToFrame(state.m_dcPage);
        }
    }
    flush();
    return EffectNext::GoOn;
}

} // namespace

namespace FadeChessboardEffects {

EffectNext fadeIn(TextEffectState& state)
{
    return fade(state, true);
}

EffectNext fadeOut(TextEffectState& state)
{
    return fade(state, false);
}

EffectNext horizontalChessboard(TextEffectState& state)
{
    return chessboard(state, true);
}

EffectNext verticalChessboard(TextEffectState& state)
{
    return chessboard(state, false);
}

} // namespace FadeChessboardEffects

// Kept to this file: the files compiled after it in a batch do not see it.
#undef LED_FADE_AVX2

// Kept to this file: the files compiled after it in a batch do not see it.
#undef LED_FADE_AVX2
