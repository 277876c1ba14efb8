#include "PictureCache.h"

#include "RegularFile.h"

#include <QFile>

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <variant>

#include <sys/stat.h>

namespace {

// Bytes a decoded pixel takes in the form the windows are given (32 bits).
constexpr qint64 kPixelBytes = 4;

// What makes a file the same picture.
struct FileKey
{
    QString path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator<(const FileKey& other) const
    {
        return std::tie(path, device, inode, size, modifiedNs) <
               std::tie(other.path, other.device, other.inode, other.size, other.modifiedNs);
    }
};

// The key of the file open in `file` (its own descriptor: the file measured and decoded).
bool keyOf(const QString& path, const QFile& file, FileKey* key)
{
    struct stat st
    {
    };
    if (::fstat(file.handle(), &st) != 0)
        return false;
    key->path = path;
    key->device = std::uint64_t(st.st_dev);
    key->inode = std::uint64_t(st.st_ino);
    key->size = qint64(st.st_size);
    key->modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// A picture file, or the key of a drawn picture.
using PictureKey = std::variant<FileKey, QByteArray>;

} // namespace

struct PictureCache::State
{
    // One picture, or its decoding or drawing under way.
    struct Slot
    {
        std::weak_ptr<const Held> held;
        QString note; // the note of the picture held, or of the last decoding that failed
        bool decoding = false;
        int waiters = 0;         // loads waiting for the decoding under way
        std::uint64_t round = 0; // decodings ended
    };

    State(Prepare prepareWith, qint64 total, const PictureFile::Bounds& pictureBounds)
        : prepare(std::move(prepareWith)), totalBytes(total), bounds(pictureBounds)
    {
    }

    // Slots that hold nothing, and that nothing decodes or waits for, go.
    void prune()
    {
        for (auto it = entries.begin(); it != entries.end();) {
            const Slot& slot = it->second;
            if (!slot.decoding && slot.waiters == 0 && slot.held.expired())
                it = entries.erase(it);
            else
                ++it;
        }
    }

    // The picture of `key` shared with its holders, else the one `make` makes; loads that ask
    // for it while `make` runs wait for that one.
    Picture share(const PictureKey& key, const std::function<Picture()>& make)
    {
        std::unique_lock<std::mutex> lock(mutex);
        prune();
        Slot& slot = entries[key];
        if (slot.decoding) {
            // Another window decodes this picture now: its picture is this one's too.
            const std::uint64_t round = slot.round;
            ++slot.waiters;
            decoded.wait(lock, [&slot, round] { return slot.round != round; });
            --slot.waiters;
            if (std::shared_ptr<const Held> held = slot.held.lock()) {
                ++counts.shared;
                return Picture{std::move(held), slot.note};
            }
            return Picture{nullptr, slot.note};
        }
        if (std::shared_ptr<const Held> held = slot.held.lock()) {
            ++counts.shared;
            return Picture{std::move(held), slot.note};
        }
        slot.decoding = true;
        lock.unlock();
        Picture made = make();
        lock.lock();
        // A map's entries stay where they are while others come and go.
        slot.held = made.held;
        slot.note = made.note;
        slot.decoding = false;
        ++slot.round;
        decoded.notify_all();
        return made;
    }

    // Reserves `bytes` for the picture `name` unless all held and reserved would pass the
    // bound with them: then the note that says so.
    QString reserve(qint64 bytes, const QString& name, const char* done)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const qint64 taken = counts.heldBytes + reservedBytes;
        if (taken + bytes > totalBytes) {
            ++counts.refused;
            return QStringLiteral("%1 is not %2: the pictures shown now take %3 bytes, and "
                                  "its %4 more would pass the %5 all pictures may take")
                .arg(name, QLatin1String(done), QString::number(taken), QString::number(bytes),
                     QString::number(totalBytes));
        }
        reservedBytes += bytes;
        return QString();
    }

    const Prepare prepare;
    const qint64 totalBytes;
    const PictureFile::Bounds bounds;
    std::mutex mutex;
    std::condition_variable decoded;
    std::map<PictureKey, Slot> entries;
    Counts counts;
    qint64 reservedBytes = 0; // of the decodings under way
};

class PictureCache::Held
{
public:
    Held(QImage image, qint64 bytes, std::shared_ptr<State> state)
        : m_image(std::move(image)), m_bytes(bytes), m_state(std::move(state))
    {
    }
    ~Held()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->counts.heldBytes -= m_bytes;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    const QImage& image() const { return m_image; }

    // The picture `image` held from now on in place of the `reserved` bytes; the caller holds
    // the state's lock.
    static std::shared_ptr<const Held> takeReserved(const std::shared_ptr<State>& state, const QImage& image,
                                                    qint64 reserved)
    {
        state->reservedBytes -= reserved;
        if (image.isNull())
            return nullptr;
        state->counts.heldBytes += image.sizeInBytes();
        return std::make_shared<const Held>(image, image.sizeInBytes(), state);
    }

private:
    const QImage m_image;
    const qint64 m_bytes;
    const std::shared_ptr<State> m_state;
};

QImage PictureCache::Picture::image() const
{
    return held ? held->image() : QImage();
}

PictureCache::PictureCache(Prepare prepare, qint64 totalBytes, const PictureFile::Bounds& bounds)
    : m_state(std::make_shared<State>(std::move(prepare), totalBytes, bounds))
{
}

PictureCache::~PictureCache() = default;

PictureCache::Counts PictureCache::counts() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->counts;
}

// A picture that all held together would pass the bound with is not decoded at all.
PictureCache::Picture PictureCache::decodeWithin(const std::shared_ptr<State>& state, QFile& file,
                                                 const QString& path)
{
    qint64 reserved = 0;
    const auto reserve = [&state, &path, &reserved](const PictureFile::Plan& plan) {
        const qint64 bytes = qint64(plan.decoded.width()) * plan.decoded.height() * kPixelBytes;
        QString refused = state->reserve(bytes, path, "decoded");
        if (refused.isEmpty())
            reserved = bytes;
        return refused;
    };
    PictureFile::Picture decoded = PictureFile::decode(file, path, state->bounds, reserve);
    const QImage prepared = decoded.image.isNull() ? QImage() : state->prepare(std::move(decoded.image));
    std::lock_guard<std::mutex> lock(state->mutex);
    std::shared_ptr<const Held> held = Held::takeReserved(state, prepared, reserved);
    if (!held)
        return Picture{nullptr, decoded.error.isEmpty() ? QStringLiteral("%1 cannot be decoded").arg(path)
                                                        : decoded.error};
    ++state->counts.decodes;
    return Picture{std::move(held), decoded.plan.reason};
}

// A picture that all held together would pass the bound with is not drawn at all.
PictureCache::Picture PictureCache::drawWithin(const std::shared_ptr<State>& state, const QString& name,
                                               const QSize& size, const Draw& draw)
{
    if (size.isEmpty())
        return Picture{nullptr, QStringLiteral("%1 has no picture to draw").arg(name)};
    const qint64 bytes = qint64(size.width()) * size.height() * kPixelBytes;
    QString refused = state->reserve(bytes, name, "drawn");
    if (!refused.isEmpty())
        return Picture{nullptr, std::move(refused)};
    QImage drawn = draw();
    if (drawn.size() != size || drawn.sizeInBytes() > bytes)
        drawn = QImage(); // not what was reserved for
    std::lock_guard<std::mutex> lock(state->mutex);
    std::shared_ptr<const Held> held = Held::takeReserved(state, drawn, bytes);
    if (!held)
        return Picture{nullptr, QStringLiteral("%1 cannot be drawn").arg(name)};
    ++state->counts.drawn;
    return Picture{std::move(held), QString()};
}

PictureCache::Picture PictureCache::load(const QString& path)
{
    QFile file;
    const RegularFile::Result opened = RegularFile::open(path, std::numeric_limits<qint64>::max(), file);
    if (!opened.ok())
        return Picture{nullptr, opened.error};
    FileKey key;
    if (!keyOf(path, file, &key))
        return decodeWithin(m_state, file, path);
    return m_state->share(key, [this, &file, &path] { return decodeWithin(m_state, file, path); });
}

PictureCache::Picture PictureCache::draw(const QByteArray& key, const QString& name, const QSize& size,
                                         const Draw& draw)
{
    return m_state->share(key, [this, &name, &size, &draw] { return drawWithin(m_state, name, size, draw); });
}
