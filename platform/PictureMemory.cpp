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

    Mapping take(std::size_t length)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
            if (it->length != length)
                continue;
            const Mapping mapping = *it;
            m_kept.erase(std::next(it).base());
            m_bytes -= length;
            return mapping;
        }
        return {};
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
#if defined(MADV_HUGEPAGE)
    madvise(start, length, MADV_HUGEPAGE);
#endif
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
    const auto aligned = (reinterpret_cast<std::uintptr_t>(mapping.start) + kLargeBytes - 1) & ~(kLargeBytes - 1);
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
