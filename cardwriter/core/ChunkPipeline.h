#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Writes data that is made chunk by chunk through two buffers that take turns: while a
// writer thread hands one chunk to the device, the calling thread makes the next one in
// the other buffer. The buffers are allocated on first use and reused by every later run
// of the same object. Chunks are written in order, each only once it is whole; the first
// failed write, or a cancel, ends the run: no chunk after it is written, and at most the
// one chunk already made is dropped. A chunk that cannot be made ends the run too: the
// chunks made before it are written, none after. A run returns only after the writer thread
// ended, so what the write function uses is the caller's again. One run at a time.
class ChunkPipeline
{
public:
    enum class Outcome
    {
        Written,   // every chunk was written
        Failed,    // a write failed, a chunk could not be made, or no buffer could be had
        Cancelled, // the cancel flag was seen set before the last chunk was written
    };

    // Fills `out` with `count` units (sectors) from unit `first` of the run; false when they
    // cannot be made.
    using Produce = std::function<bool(char* out, std::uint64_t first, std::uint64_t count)>;
    // Writes `count` units from `data` at unit `first` of the run; false on failure.
    using Write = std::function<bool(std::uint64_t first, const char* data, std::uint64_t count)>;

    // Chunks of `chunkUnits` units of `unitBytes` bytes each.
    ChunkPipeline(std::uint64_t chunkUnits, std::uint64_t unitBytes);
    ~ChunkPipeline();

    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // Makes and writes `count` units. `cancel`, when given, may be set from any thread.
    Outcome run(std::uint64_t count, const Produce& produce, const Write& write,
                const std::atomic<bool>* cancel = nullptr);

private:
    struct Handoff;
    std::size_t bufferBytes() const;
    // Has the buffers a run of `count` units needs; false when there is no memory for them.
    bool allocate(std::uint64_t count);
    // Without a writer thread: make and write each chunk in turn.
    Outcome runInline(std::uint64_t count, const Produce& produce, const Write& write,
                      const std::atomic<bool>* cancel);

    std::uint64_t m_chunkUnits;
    std::uint64_t m_unitBytes;
    std::unique_ptr<char[]> m_buffers[2]; // of a chunk each
};
