#include "WindowHost.h"

#include "MessageIds.h"
#include "MousePoint.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr WParam kLeftButtonDown = 0x0001; // the button state a left click reports

// The first and last column of `row` (of `width` pixels) whose bits under `mask` differ
// from `transparent`; first > last when there is none. Pixels are tested sixteen at a
// time, which the compiler turns into vector compares.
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

// Finds the content columns of rows `first` to `last` of `image` into `rows`.
void scanContentRows(const QImage& image, int first, int last, std::uint32_t transparent, std::uint32_t mask,
                     std::vector<std::pair<int, int>>& rows)
{
    for (int y = first; y <= last; ++y)
        rows[std::size_t(y)] = contentColumns(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)),
                                              image.width(), transparent, mask);
}

// The smallest rectangle holding the content columns of every row; empty when none has any.
QRect boundsOfRows(const std::vector<std::pair<int, int>>& rows)
{
    int top = -1;
    int bottom = -1;
    int left = std::numeric_limits<int>::max();
    int right = -1;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].first > rows[y].second)
            continue;
        if (top < 0)
            top = int(y);
        bottom = int(y);
        left = std::min(left, rows[y].first);
        right = std::max(right, rows[y].second);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The rows that changed from the frame of serial `from` to the frame of serial `to`, from
// the window's change history; nullopt when the history cannot tell (a frame of another
// size or way of showing between them, or one no longer remembered).
std::optional<QRect> rowsChangedBetween(const std::vector<HostedWindowRecord::FrameChange>& changes,
                                        std::uint64_t from, std::uint64_t to)
{
    QRect rows;
    std::uint64_t serial = to;
    auto it = changes.rbegin();
    while (serial != from) {
        it = std::find_if(it, changes.rend(), [&](const HostedWindowRecord::FrameChange& change) {
            return change.serial == serial;
        });
        if (it == changes.rend() || !it->sameLook)
            return std::nullopt;
        rows = rows.united(it->rows);
        serial = it->previous;
    }
    return rows;
}

Region regionOf(const QRect& rect)
{
    return Region::rectangle(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
}

} // namespace

WindowHost::WindowHost(const QSize& size, Handler handler) : m_handler(std::move(handler)), m_size(size) {}

std::shared_ptr<WindowHost> WindowHost::create(const QSize& size, Handler handler)
{
    std::shared_ptr<WindowHost> host(new WindowHost(size, std::move(handler)));
    host->m_handle = registerTarget(host);
    if (host->m_handle == kNoHandle)
        return nullptr;
    return host;
}

std::shared_ptr<WindowHost> WindowHost::find(Handle handle)
{
    return windowTable().lookupAs<WindowHost>(handle);
}

WindowHost::~WindowHost() = default;

void WindowHost::close()
{
    if (m_handle != kNoHandle)
        unregisterTarget(m_handle);
}

QSize WindowHost::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size;
}

void WindowHost::resize(const QSize& size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (size != m_size)
        m_damage += QRect(QPoint(0, 0), size);
    m_size = size;
}

void WindowHost::setBackground(COLORREF colour)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (colour != m_background)
        m_damage += QRect(QPoint(0, 0), m_size);
    m_background = colour;
}

void WindowHost::addDamage(const QRegion& area)
{
    if (area.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_damage += area;
}

QRegion WindowHost::takeDamage()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QRegion damage;
    std::swap(damage, m_damage);
    return damage;
}

void WindowHost::setRepaintListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    m_listener = std::move(listener);
}

void WindowHost::requestRepaint(const QRegion& damage)
{
    addDamage(damage);
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    if (m_listener)
        m_listener();
}

std::shared_ptr<HostedWindowRecord> WindowHost::attach(Handle window, ThreadId owner, const QRect& rect)
{
    auto record = std::make_shared<HostedWindowRecord>(window, owner);
    record->rect = rect;
    record->z = ++m_nextZ; // a new window starts above its siblings
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(record);
    return record;
}

void WindowHost::detach(Handle window)
{
    std::shared_ptr<HostedWindowRecord> leaving;
    QRect uncovered;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_records.begin(), m_records.end(),
                                     [&](const auto& record) { return record->window == window; });
        if (it == m_records.end())
            return;
        leaving = std::move(*it);
        m_records.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(leaving->mutex);
        if (leaving->visible)
            uncovered = leaving->rect;
    }
    requestRepaint(uncovered); // what it covered is shown again
}

void WindowHost::raise(HostedWindowRecord& record)
{
    const std::uint64_t z = ++m_nextZ;
    std::lock_guard<std::mutex> lock(record.mutex);
    record.z = z;
}

std::vector<std::shared_ptr<HostedWindowRecord>> WindowHost::records() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

std::vector<WindowHost::Placed> WindowHost::visibleInZOrder() const
{
    std::vector<Placed> placed;
    for (const auto& record : records()) {
        std::lock_guard<std::mutex> lock(record->mutex);
        if (record->visible)
            placed.push_back({record, record->rect, record->z});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.z < b.z; });
    return placed;
}

std::vector<Handle> WindowHost::windowsInZOrder() const
{
    std::vector<std::pair<std::uint64_t, Handle>> order;
    for (const auto& record : records()) {
        std::lock_guard<std::mutex> lock(record->mutex);
        order.emplace_back(record->z, record->window);
    }
    std::sort(order.begin(), order.end());
    std::vector<Handle> handles;
    for (const auto& entry : order)
        handles.push_back(entry.second);
    return handles;
}

std::uint64_t WindowHost::droppedFrames() const
{
    std::uint64_t dropped = 0;
    for (const auto& record : records())
        dropped += record->frames.droppedCount();
    return dropped;
}

void WindowHost::compose(Surface& target, bool withBackground)
{
    composeArea(target, Region::rectangle(0, 0, target.width(), target.height()),
                withBackground ? Underlay::Background : Underlay::None, nullptr);
}

void WindowHost::compose(Surface& target, const QRegion& area, const Surface* below)
{
    std::vector<QRect> rects(area.begin(), area.end());
    const Region within = Region::combine(
        Region::rectangles(rects), Region::rectangle(0, 0, target.width(), target.height()), RegionOp::And);
    composeArea(target, within, below ? Underlay::Below : Underlay::Background, below);
}

void WindowHost::composeArea(Surface& target, const Region& area, Underlay underlay, const Surface* below)
{
    COLORREF background = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        background = m_background;
    }
    struct Layer
    {
        FrameLease frame; // the frame's buffer is not drawn into while it is composed
        QRect to;
        Region visible;
    };
    // From the top down, each layer keeps only what no opaque frame above it covers, so
    // every pixel of a stack of opaque windows is written once.
    const std::vector<Placed> placed = visibleInZOrder();
    std::vector<Layer> layers;
    Region covered;
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        std::optional<FrameLease> frame = it->record->frames.latest();
        if (!frame || (*frame)->image.isNull())
            continue;
        // A frame drawn before a resize shows as far as both sizes allow.
        const QRect to(it->rect.topLeft(), it->rect.size().boundedTo((*frame)->image.size()));
        QRect drawn = to;
        if ((*frame)->mode != PresentMode::Opaque)
            drawn = seeThroughContent(*it->record, **frame).translated(to.topLeft()).intersected(to);
        if (drawn.isEmpty())
            continue;
        const Region inArea = Region::combine(regionOf(drawn), area, RegionOp::And);
        if (inArea.isEmpty())
            continue;
        Region visible = Region::combine(inArea, covered, RegionOp::Diff);
        if ((*frame)->mode == PresentMode::Opaque)
            covered = Region::combine(covered, inArea, RegionOp::Or);
        if (!visible.isEmpty())
            layers.push_back({std::move(*frame), to, std::move(visible)});
    }
    if (underlay != Underlay::None) {
        target.setClip(Region::combine(area, covered, RegionOp::Diff));
        if (underlay == Underlay::Below && below)
            target.copyFrom(0, 0, target.width(), target.height(), *below, 0, 0);
        else
            target.fill(background);
    }
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const Surface picture(it->frame->image);
        const QRect from(QPoint(0, 0), it->to.size());
        target.setClip(std::move(it->visible));
        switch (it->frame->mode) {
        case PresentMode::Opaque:
            target.copyFrom(it->to.x(), it->to.y(), it->to.width(), it->to.height(), picture, 0, 0);
            break;
        case PresentMode::ColourKey:
            target.keyedCopyFrom(it->to, picture, from, it->frame->key);
            break;
        case PresentMode::PerPixelAlpha:
            target.blendFrom(it->to, picture, from, BlendFunction{255, true});
            break;
        }
    }
    target.clearClip();
}

QRect WindowHost::seeThroughContent(HostedWindowRecord& record, const PresentedFrame& frame)
{
    std::lock_guard<std::mutex> lock(record.mutex);
    if (record.contentSerial == frame.serial && frame.serial != 0)
        return record.content;
    // Key pixels (colour only) and wholly transparent premultiplied pixels change nothing.
    const bool keyed = frame.mode == PresentMode::ColourKey;
    const std::uint32_t transparent = keyed ? pixelFromColourRef(frame.key) & 0x00FFFFFFu : 0u;
    const std::uint32_t mask = keyed ? 0x00FFFFFFu : 0xFFFFFFFFu;
    const int height = frame.image.height();
    // Rows unchanged since the frame last scanned keep their columns: only changed rows
    // are scanned again, so a change that empties rows shrinks the bounds too.
    std::optional<QRect> changed;
    if (record.contentSerial != 0 && frame.serial != 0 && record.contentRows.size() == std::size_t(height))
        changed = rowsChangedBetween(record.changes, record.contentSerial, frame.serial);
    if (changed) {
        if (!changed->isEmpty())
            scanContentRows(frame.image, std::max(changed->top(), 0), std::min(changed->bottom(), height - 1),
                            transparent, mask, record.contentRows);
    } else {
        record.contentRows.assign(std::size_t(height), {0, -1});
        scanContentRows(frame.image, 0, height - 1, transparent, mask, record.contentRows);
    }
    record.content = boundsOfRows(record.contentRows);
    record.contentSerial = frame.serial;
    return record.content;
}

Surface WindowHost::compose()
{
    Surface target(size().width(), size().height());
    compose(target);
    return target;
}

Handle WindowHost::windowAt(const QPoint& point) const
{
    const std::vector<Placed> placed = visibleInZOrder();
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (it->rect.contains(point))
            return it->record->window;
    }
    return kNoHandle;
}

Handle WindowHost::routeMouse(MessageId message, const QPoint& point)
{
    const std::vector<Placed> placed = visibleInZOrder();
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (!it->rect.contains(point))
            continue;
        const QPoint client = point - it->rect.topLeft();
        const WParam buttons = message == WM_LBUTTONDOWN ? kLeftButtonDown : 0;
        if (postMessage(it->record->window, message, buttons, mousePointParameter(client)) !=
            PostResult::Posted)
            return kNoHandle;
        return it->record->window;
    }
    return kNoHandle;
}

LResult WindowHost::handleMessage(const Message& message)
{
    return m_handler ? m_handler(message) : 0;
}
