/*
 * Replaces the global operator new and delete so that every allocation is counted. counted()
 * stores the requested size in a header in front of the returned block and adds it to a running
 * total, raising the peak if needed. released() reads that header back and subtracts the size.
 * peakOf() resets the peak to the current total, runs the work, and returns how far the peak rose.
 */
#include "CountedAllocations.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};
// Each block keeps its size in front of it, aligned as malloc aligns.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted(std::size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const long long now = g_inUse += static_cast<long long>(size);
    long long peak = g_peak.load();
    // A failed exchange reloads peak, so a larger peak stored meanwhile by another thread is kept
    // rather than overwritten.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void released(void* p) noexcept
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    g_inUse -= static_cast<long long>(*static_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

namespace CountedAllocations {

long long peakOf(const std::function<void()>& work)
{
    const long long before = g_inUse.load();
    g_peak = before;
    work();
    // Because the peak starts at before, the result is at least zero, even when the work frees
    // more than it allocates.
    return g_peak.load() - before;
}

} // namespace CountedAllocations

void* operator new(std::size_t size)
{
    return counted(size);
}

void* operator new[](std::size_t size)
{
    return counted(size);
}

void operator delete(void* p) noexcept
{
    released(p);
}

void operator delete[](void* p) noexcept
{
    released(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    released(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    released(p);
}
