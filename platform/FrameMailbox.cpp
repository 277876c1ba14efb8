#include "FrameMailbox.h"

#include "Surface.h"

#include <algorithm>
#include <vector>

namespace {

// Buffers kept for reuse beyond the latest frame: one for the next frame, one more for when
// a reader still held a frame as it was replaced.
constexpr std::size_t kMaxSpares = 2;

} // namespace

struct FrameMailbox::Pool
{
    // A replaced frame of a buffer of the pool that readers still hold.
    struct Held
    {
        std::uint64_t serial = 0;
        QImage image;
        int readers = 0;
    };

    // The rest under the lock. What the pool lets go of is moved into `released`, so its
    // pixels are freed after the lock is let go of.
    void keepSpare(Buffer buffer, std::vector<Buffer>& released)
    {
        spares.push_back(std::move(buffer));
        if (spares.size() > kMaxSpares) {
            released.push_back(std::move(spares.front()));
            spares.erase(spares.begin());
        }
    }

    void endLease(std::uint64_t serial, std::vector<Buffer>& released)
    {
        if (frame && frame->serial == serial) {
            --frameReaders;
            return;
        }
        const auto it =
            std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.serial == serial; });
        if (it == held.end())
            return; // a frame that was only lent: nothing to give back
        if (--it->readers == 0) {
            keepSpare({std::move(it->image), it->serial}, released);
            held.erase(it);
        }
    }

    std::mutex mutex;
    std::optional<PresentedFrame> frame;
    Reuse frameReuse = Reuse::No;
    int frameReaders = 0;
    bool taken = false;
    std::uint64_t presented = 0;
    std::uint64_t dropped = 0;
    std::vector<Held> held;
    std::vector<Buffer> spares;
};

FrameMailbox::FrameMailbox() : m_pool(std::make_shared<Pool>()) {}

FrameMailbox::~FrameMailbox() = default;

FrameMailbox::Buffer FrameMailbox::takeBuffer(const QSize& size, QImage::Format format)
{
    std::vector<Buffer> released;
    {
        std::lock_guard<std::mutex> lock(m_pool->mutex);
        auto& spares = m_pool->spares;
        // Of those that fit, the one of the newest frame: it differs least from the next.
        auto it = spares.end();
        for (auto spare = spares.begin(); spare != spares.end(); ++spare) {
            if (spare->image.size() == size && spare->image.format() == format &&
                (it == spares.end() || spare->serial > it->serial))
                it = spare;
        }
        if (it != spares.end()) {
            Buffer buffer = std::move(*it);
            spares.erase(it);
            return buffer;
        }
        // None fits: the window changed its size or format, and the old ones never will.
        released = std::move(spares);
        spares.clear();
    }
    return {Surface::newImage(size, format), 0};
}

std::uint64_t FrameMailbox::put(PresentedFrame frame, Reuse reuse)
{
    std::vector<Buffer> released;
    {
        std::lock_guard<std::mutex> lock(m_pool->mutex);
        Pool& pool = *m_pool;
        if (pool.frame && !pool.taken)
            ++pool.dropped;
        if (pool.frame) {
            Buffer replaced{std::move(pool.frame->image), pool.frame->serial};
            if (pool.frameReuse == Reuse::No)
                released.push_back(std::move(replaced));
            else if (pool.frameReaders == 0)
                pool.keepSpare(std::move(replaced), released);
            else
                pool.held.push_back({replaced.serial, std::move(replaced.image), pool.frameReaders});
        }
        ++pool.presented;
        frame.serial = pool.presented;
        pool.frame = std::move(frame);
        pool.frameReuse = reuse;
        pool.frameReaders = 0;
        pool.taken = false;
        return pool.presented;
    }
}

void FrameMailbox::putUnchanged()
{
    std::lock_guard<std::mutex> lock(m_pool->mutex);
    ++m_pool->presented;
}

std::optional<FrameLease> FrameMailbox::latest()
{
    std::lock_guard<std::mutex> lock(m_pool->mutex);
    m_pool->taken = true;
    if (!m_pool->frame)
        return std::nullopt;
    ++m_pool->frameReaders;
    return FrameLease(m_pool, *m_pool->frame);
}

std::uint64_t FrameMailbox::presentedCount() const
{
    std::lock_guard<std::mutex> lock(m_pool->mutex);
    return m_pool->presented;
}

std::uint64_t FrameMailbox::droppedCount() const
{
    std::lock_guard<std::mutex> lock(m_pool->mutex);
    return m_pool->dropped;
}

FrameLease::FrameLease(std::shared_ptr<FrameMailbox::Pool> pool, PresentedFrame frame)
    : m_pool(std::move(pool)), m_frame(std::move(frame))
{
}

FrameLease::FrameLease(FrameLease&& other) noexcept
    : m_pool(std::move(other.m_pool)), m_frame(std::move(other.m_frame))
{
}

FrameLease& FrameLease::operator=(FrameLease&& other) noexcept
{
    if (this != &other) {
        end();
        m_pool = std::move(other.m_pool);
        m_frame = std::move(other.m_frame);
    }
    return *this;
}

FrameLease::~FrameLease()
{
    end();
}

void FrameLease::end()
{
    if (!m_pool)
        return;
    // The reference goes first: a buffer given back is then the pool's alone, and drawing
    // into it copies nothing.
    m_frame.image = QImage();
    std::vector<FrameMailbox::Buffer> released;
    {
        std::lock_guard<std::mutex> lock(m_pool->mutex);
        m_pool->endLease(m_frame.serial, released);
    }
    m_pool.reset();
}
