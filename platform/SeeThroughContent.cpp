#include "SeeThroughContent.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Span = Region::Span;

constexpr std::uint32_t kColourBits = 0x00FFFFFFu;

// The first and last column of `row` whose bits under `mask` differ from `transparent`;
// first > last when there is none.
std::pair<int, int> contentColumns(const std::uint32_t* row, int width, std::uint32_t transparent,
                                   std::uint32_t mask)
{
    constexpr int kChunk = 16;
    int x = 0;
    for (; x + kChunk <= width; x += kChunk) {
        std::uint32_t differs = 0;
        for (int i = 0; i < kChunk; ++i)
            differs |= (row[x + i] & mask) ^ transparent;
        if (differs != 0)
            break;
    }
    while (x < width && (row[x] & mask) == transparent)
        ++x;
    if (x == width)
        return {width, -1};
    int r = width - 1;
    while (r > x && (row[r] & mask) == transparent)
        --r;
    return {x, r};
}

constexpr int kBlock = 32;

// Bit i set where pixel i of the `count` (at most kBlock) pixels is the key colour.
std::uint32_t keyBits(const std::uint32_t* pixels, int count, std::uint32_t key)
{
    std::uint32_t bits = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i keys = _mm_set1_epi32(int(key));
    const __m128i colour = _mm_set1_epi32(int(kColourBits));
    for (; i + 4 <= count; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i isKey = _mm_cmpeq_epi32(_mm_and_si128(four, colour), keys);
        bits |= std::uint32_t(_mm_movemask_ps(_mm_castsi128_ps(isKey))) << i;
    }
#endif
    for (; i < count; ++i)
        bits |= std::uint32_t((pixels[i] & kColourBits) == key) << i;
    return bits;
}

// Appends the runs of the pixels of `row` that are not `key` to `runs`; false, with some
// appended, when there are more than `limit`. The key is looked for 32 pixels at a time,
// and a block wholly of the key or wholly without it costs one test.
bool collectRuns(const std::uint32_t* row, int width, std::uint32_t key, int limit, std::vector<Span>& runs)
{
    int found = 0;
    bool inRun = false;
    int start = 0;
    for (int x = 0; x < width; x += kBlock) {
        const int count = std::min(kBlock, width - x);
        const std::uint32_t valid = count == kBlock ? ~0u : (1u << count) - 1u;
        const std::uint32_t keys = keyBits(row + x, count, key);
        int at = 0;
        while (at < count) {
            const std::uint32_t from = ~0u << at;
            if (!inRun) {
                const std::uint32_t solid = ~keys & valid & from;
                if (solid == 0)
                    break;
                at = __builtin_ctz(solid);
                start = x + at;
                inRun = true;
            } else {
                const std::uint32_t keyed = keys & valid & from;
                if (keyed == 0)
                    break;
                at = __builtin_ctz(keyed);
                if (++found > limit)
                    return false;
                runs.push_back({start, x + at});
                inRun = false;
            }
        }
    }
    if (inRun) {
        if (++found > limit)
            return false;
        runs.push_back({start, width});
    }
    return true;
}

// A colour-keyed row: its runs without the key, when there are few enough, and the columns
// they span.
SeeThroughContent::Row scanKeyedRow(const std::uint32_t* row, int width, std::uint32_t key,
                                    std::vector<Span>& runs)
{
    SeeThroughContent::Row result;
    const auto begin = std::uint32_t(runs.size());
    if (collectRuns(row, width, key, SeeThroughContent::kMaxRuns, runs)) {
        result.runsKnown = true;
        result.runsBegin = begin;
        result.runsEnd = std::uint32_t(runs.size());
        if (result.runsEnd != begin) {
            result.first = runs[begin].x0;
            result.last = runs.back().x1 - 1;
        }
        return result;
    }
    runs.resize(begin);
    const auto columns = contentColumns(row, width, key, kColourBits);
    result.first = columns.first;
    result.last = columns.second;
    result.runsBegin = result.runsEnd = begin;
    return result;
}

// A row of premultiplied pixels: where it is not wholly transparent.
SeeThroughContent::Row scanAlphaRow(const std::uint32_t* row, int width, std::uint32_t at)
{
    const auto columns = contentColumns(row, width, 0u, 0xFFFFFFFFu);
    SeeThroughContent::Row result;
    result.first = columns.first;
    result.last = columns.second;
    result.runsBegin = result.runsEnd = at;
    return result;
}

} // namespace

std::shared_ptr<const SeeThroughContent> SeeThroughContent::find(const QImage& image, PresentMode mode,
                                                                 COLORREF key,
                                                                 const SeeThroughContent* previous,
                                                                 const QRect& changed)
{
    auto content = std::make_shared<SeeThroughContent>();
    const int height = image.height();
    const int width = image.width();
    // The rows the frame did not change show what they showed.
    const bool reuse = previous && previous->rows.size() == std::size_t(height);
    const int first = reuse ? std::max(changed.top(), 0) : 0;
    const int last = reuse ? std::min(changed.bottom(), height - 1) : height - 1;
    // Key pixels (colour only) and wholly transparent premultiplied pixels change nothing.
    const bool keyed = mode == PresentMode::ColourKey;
    const std::uint32_t keyColour = pixelFromColourRef(key) & kColourBits;
    content->rows.resize(std::size_t(height));
    if (reuse)
        content->runs.reserve(previous->runs.size() + std::size_t(std::max(last - first + 1, 0)));
    for (int y = 0; y < height; ++y) {
        Row& row = content->rows[std::size_t(y)];
        if (reuse && (y < first || y > last)) {
            row = previous->rows[std::size_t(y)];
            const auto begin = std::uint32_t(content->runs.size());
            content->runs.insert(content->runs.end(), previous->runsOf(row), previous->runsEndOf(row));
            row.runsBegin = begin;
            row.runsEnd = std::uint32_t(content->runs.size());
            continue;
        }
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        row = keyed ? scanKeyedRow(pixels, width, keyColour, content->runs)
                    : scanAlphaRow(pixels, width, std::uint32_t(content->runs.size()));
    }

    int top = -1;
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < height; ++y) {
        const Row& row = content->rows[std::size_t(y)];
        if (row.first > row.last)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, row.first);
        right = std::max(right, row.last);
    }
    if (top >= 0)
        content->bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    return content;
}
