#include "ChunkPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// What the two threads of a run share. Chunk n is made into and written from buffer n % 2.
struct ChunkPipeline::Handoff
{
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t made = 0;    // chunks made so far
    std::uint64_t written = 0; // chunks written so far
    bool producing = true;     // false once no further chunk will be made
    bool writerEnded = false;  // the writer left: all written, a write failed, or cancelled
    bool failed = false;       // a write failed
    bool makingFailed = false; // a chunk could not be made
};

namespace {

bool isSet(const std::atomic<bool>* flag)
{
    return flag && flag->load(std::memory_order_relaxed);
}

// Chunk buffers kept from one pipeline to the next, so that a program writing card after
// card touches fresh memory for them once: fresh pages cost more than the conversion that
// fills them (far more in a virtual machine). Holds at most two buffers, of the size given
// last. Any thread.
struct SpareBuffers
{
    std::mutex mutex;
    std::size_t bytes = 0;
    std::vector<std::unique_ptr<char[]>> buffers;

    static SpareBuffers& instance()
    {
        static SpareBuffers spares;
        return spares;
    }

    // A spare of `size` bytes, else a new one; throws std::bad_alloc.
    std::unique_ptr<char[]> take(std::size_t size)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (bytes == size && !buffers.empty()) {
                std::unique_ptr<char[]> buffer = std::move(buffers.back());
                buffers.pop_back();
                return buffer;
            }
        }
        return std::unique_ptr<char[]>(new char[size]);
    }

    void give(std::unique_ptr<char[]> buffer, std::size_t size)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (bytes != size) {
            buffers.clear();
            bytes = size;
        }
        if (buffers.size() < 2)
            buffers.push_back(std::move(buffer));
    }
};

} // namespace

ChunkPipeline::ChunkPipeline(std::uint64_t chunkUnits, std::uint64_t unitBytes)
    : m_chunkUnits(chunkUnits), m_unitBytes(unitBytes)
{
}

ChunkPipeline::~ChunkPipeline()
{
    for (std::unique_ptr<char[]>& buffer : m_buffers) {
        if (buffer)
            SpareBuffers::instance().give(std::move(buffer), bufferBytes());
    }
}

std::size_t ChunkPipeline::bufferBytes() const
{
    return std::size_t(m_chunkUnits * m_unitBytes);
}

bool ChunkPipeline::allocate(std::uint64_t count)
{
    const int needed = count > m_chunkUnits ? 2 : 1;
    try {
        for (int i = 0; i < needed; ++i) {
            if (!m_buffers[i])
                m_buffers[i] = SpareBuffers::instance().take(bufferBytes());
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

ChunkPipeline::Outcome ChunkPipeline::run(std::uint64_t count, const Produce& produce, const Write& write,
                                          const std::atomic<bool>* cancel)
{
    if (count == 0)
        return Outcome::Written;
    if (!allocate(count))
        return Outcome::Failed;
    const std::uint64_t chunks = (count + m_chunkUnits - 1) / m_chunkUnits;
    if (chunks == 1)
        return runInline(count, produce, write, cancel);

    Handoff handoff;
    const auto writeAll = [&] {
        for (std::uint64_t n = 0;; ++n) {
            {
                std::unique_lock<std::mutex> lock(handoff.mutex);
                handoff.changed.wait(lock, [&] { return handoff.made > n || !handoff.producing; });
                if (handoff.made <= n)
                    break;
            }
            // A chunk made before a cancel is not written after it.
            if (isSet(cancel))
                break;
            const std::uint64_t first = n * m_chunkUnits;
            const bool ok = write(first, m_buffers[n % 2].get(), std::min(m_chunkUnits, count - first));
            std::lock_guard<std::mutex> lock(handoff.mutex);
            if (!ok) {
                handoff.failed = true;
                break;
            }
            handoff.written = n + 1;
            handoff.changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(handoff.mutex);
        handoff.writerEnded = true;
        handoff.changed.notify_all();
    };
    std::thread writer;
    try {
        writer = std::thread(writeAll);
    } catch (const std::system_error&) {
        return runInline(count, produce, write, cancel);
    }
    // However the making ends, the writer is told so and joined before the buffers or
    // anything the write function uses can go.
    struct Finish
    {
        Handoff& handoff;
        std::thread& writer;
        ~Finish()
        {
            {
                std::lock_guard<std::mutex> lock(handoff.mutex);
                handoff.producing = false;
                handoff.changed.notify_all();
            }
            writer.join();
        }
    };
    {
        Finish finish{handoff, writer};
        for (std::uint64_t n = 0; n < chunks; ++n) {
            {
                // Buffer n % 2 is free once chunk n - 2 has been written.
                std::unique_lock<std::mutex> lock(handoff.mutex);
                handoff.changed.wait(lock, [&] { return n < handoff.written + 2 || handoff.writerEnded; });
                if (handoff.writerEnded)
                    break;
            }
            if (isSet(cancel))
                break;
            const std::uint64_t first = n * m_chunkUnits;
            const bool made = produce(m_buffers[n % 2].get(), first, std::min(m_chunkUnits, count - first));
            std::lock_guard<std::mutex> lock(handoff.mutex);
            if (!made) {
                // The writer writes what was made before, and then ends.
                handoff.makingFailed = true;
                break;
            }
            handoff.made = n + 1;
            handoff.changed.notify_all();
        }
    }
    if (handoff.failed || handoff.makingFailed)
        return Outcome::Failed;
    return handoff.written == chunks ? Outcome::Written : Outcome::Cancelled;
}

ChunkPipeline::Outcome ChunkPipeline::runInline(std::uint64_t count, const Produce& produce,
                                                const Write& write, const std::atomic<bool>* cancel)
{
    for (std::uint64_t first = 0; first < count; first += m_chunkUnits) {
        if (isSet(cancel))
            return Outcome::Cancelled;
        const std::uint64_t units = std::min(m_chunkUnits, count - first);
        if (!produce(m_buffers[0].get(), first, units) || !write(first, m_buffers[0].get(), units))
            return Outcome::Failed;
    }
    return Outcome::Written;
}
