#include "PictureMemory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace {

struct Mapping
{
    void* start = nullptr;
    std::size_t length = 0;
};

// Set once the store is gone at the process's end: a picture that outlives it unmaps its
// memory itself.
std::atomic<bool> g_storeClosed{false};

// Fresh pages for [start, start + length) of a mapping, asked for before the picture is
// drawn: the system hands them over as small pages, which it has at once, and may later
// gather them into 2 MB pages in the background. Faulted in as 2 MB pages at the first
// drawing they could cost up to a hundred milliseconds each 35 MB on a machine whose memory
// the file cache fills, while the system freed and compacted memory for them first.
void populate(void* start, std::size_t length)
{
#if defined(MADV_POPULATE_WRITE) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    madvise(start, length, MADV_NOHUGEPAGE);
    madvise(start, length, MADV_POPULATE_WRITE);
    madvise(start, length, MADV_HUGEPAGE);
#elif defined(MADV_HUGEPAGE)
    madvise(start, length, MADV_HUGEPAGE);
#endif
}

// The mappings of pictures that are gone, the most recent last.
class KeptMappings
{
public:
    ~KeptMappings()
    {
        g_storeClosed.store(true);
        for (const Mapping& mapping : m_kept)
            munmap(mapping.start, mapping.length);
    }

    // A kept mapping of `length` bytes or more: the smallest that holds it, else the largest
    // smaller one grown to `length` (only the part added is fresh).
    Mapping take(std::size_t length)
    {
        Mapping mapping;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto best = m_kept.end();
            auto largestSmaller = m_kept.end();
            for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
                if (it->length >= length) {
                    // The most recent of the smallest: its pages are the likeliest in the cache.
                    if (best == m_kept.end() || it->length <= best->length)
                        best = it;
                } else if (largestSmaller == m_kept.end() || it->length > largestSmaller->length) {
                    largestSmaller = it;
                }
            }
            const auto chosen = best != m_kept.end() ? best : largestSmaller;
            if (chosen == m_kept.end())
                return {};
            mapping = *chosen;
            m_kept.erase(chosen);
            m_bytes -= mapping.length;
        }
        if (mapping.length >= length)
            return mapping;
        void* grown = mremap(mapping.start, mapping.length, length, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED) {
            munmap(mapping.start, mapping.length);
            return {};
        }
        populate(static_cast<char*>(grown) + mapping.length, length - mapping.length);
        return {grown, length};
    }

    void keep(const Mapping& mapping)
    {
        std::deque<Mapping> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_kept.push_back(mapping);
            m_bytes += mapping.length;
            while (m_bytes > PictureMemory::kKeptBytes) {
                dropped.push_back(m_kept.front());
                m_bytes -= m_kept.front().length;
                m_kept.pop_front();
            }
        }
        for (const Mapping& old : dropped)
            munmap(old.start, old.length);
    }

    std::size_t bytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }

private:
    std::mutex m_mutex;
    std::deque<Mapping> m_kept;
    std::size_t m_bytes = 0;
};

KeptMappings& keptMappings()
{
    static KeptMappings kept;
    return kept;
}

void releaseMapping(void* info)
{
    const std::unique_ptr<Mapping> mapping(static_cast<Mapping*>(info));
    if (g_storeClosed.load())
        munmap(mapping->start, mapping->length);
    else
        keptMappings().keep(*mapping);
}

// Whole 2 MB pages and one more, so that the pixels can start on a page boundary.
std::size_t mappingLength(std::size_t bytes)
{
    constexpr std::size_t page = PictureMemory::kLargeBytes;
    return (bytes + page - 1) / page * page + page;
}

Mapping freshMapping(std::size_t length)
{
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return {};
    populate(start, length);
    return {start, length};
}

} // namespace

QImage PictureMemory::image(const QSize& size, QImage::Format format, bool* zeroed)
{
    if (zeroed)
        *zeroed = false;
    if (size.isEmpty())
        return QImage();
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    if (bytes < kLargeBytes)
        return QImage();
    const std::size_t length = mappingLength(bytes);
    bool fresh = false;
    Mapping mapping = g_storeClosed.load() ? Mapping{} : keptMappings().take(length);
    if (!mapping.start) {
        mapping = freshMapping(length);
        fresh = true;
    }
    if (!mapping.start)
        return QImage();
    auto owned = std::make_unique<Mapping>(mapping);
    const auto aligned =
        (reinterpret_cast<std::uintptr_t>(mapping.start) + kLargeBytes - 1) & ~(kLargeBytes - 1);
    QImage image(reinterpret_cast<uchar*>(aligned), size.width(), size.height(), size.width() * 4, format,
                 releaseMapping, owned.get());
    if (image.isNull()) {
        munmap(mapping.start, mapping.length);
        return QImage();
    }
    owned.release(); // the image's last copy hands it back through releaseMapping
    if (zeroed)
        *zeroed = fresh;
    return image;
}

std::size_t PictureMemory::keptBytes()
{
    return keptMappings().bytes();
}
