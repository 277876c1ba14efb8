#include "WindowHost.h"

#include "MessageIds.h"

#include <algorithm>

namespace {

constexpr WParam kLeftButtonDown = 0x0001; // the button state a left click reports

LParam pointParameter(const QPoint& point)
{
    // Low word x, high word y, each a signed 16-bit value.
    return LParam((std::uint32_t(std::uint16_t(point.y())) << 16) | std::uint16_t(point.x()));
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
    m_size = size;
}

void WindowHost::setBackground(COLORREF colour)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_background = colour;
}

void WindowHost::setRepaintListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    m_listener = std::move(listener);
}

void WindowHost::requestRepaint()
{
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_records.begin(), m_records.end(),
                                     [&](const auto& record) { return record->window == window; });
        if (it == m_records.end())
            return;
        leaving = std::move(*it);
        m_records.erase(it);
    }
    requestRepaint(); // what it covered is shown again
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
    COLORREF background = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        background = m_background;
    }
    struct Layer
    {
        PresentedFrame frame;
        QRect to;
        Region visible;
    };
    // From the top down, each layer keeps only what no opaque frame above it covers, so
    // every pixel of a stack of opaque windows is written once.
    const std::vector<Placed> placed = visibleInZOrder();
    std::vector<Layer> layers;
    Region covered;
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        std::optional<PresentedFrame> frame = it->record->frames.latest();
        if (!frame || frame->image.isNull())
            continue;
        // A frame drawn before a resize shows as far as both sizes allow.
        const QRect to(it->rect.topLeft(), it->rect.size().boundedTo(frame->image.size()));
        const Region area = Region::rectangle(to.left(), to.top(), to.right() + 1, to.bottom() + 1);
        Region visible = Region::combine(area, covered, RegionOp::Diff);
        if (frame->mode == PresentMode::Opaque)
            covered = Region::combine(covered, area, RegionOp::Or);
        if (!visible.isEmpty())
            layers.push_back({std::move(*frame), to, std::move(visible)});
    }
    if (withBackground) {
        target.setClip(
            Region::combine(Region::rectangle(0, 0, target.width(), target.height()), covered, RegionOp::Diff));
        target.fill(background);
    }
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const Surface picture(it->frame.image);
        const QRect from(QPoint(0, 0), it->to.size());
        target.setClip(it->visible);
        switch (it->frame.mode) {
        case PresentMode::Opaque:
            target.copyFrom(it->to.x(), it->to.y(), it->to.width(), it->to.height(), picture, 0, 0);
            break;
        case PresentMode::ColourKey:
            target.keyedCopyFrom(it->to, picture, from, it->frame.key);
            break;
        case PresentMode::PerPixelAlpha:
            target.blendFrom(it->to, picture, from, BlendFunction{255, true});
            break;
        }
    }
    target.clearClip();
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
        if (postMessage(it->record->window, message, buttons, pointParameter(client)) != PostResult::Posted)
            return kNoHandle;
        return it->record->window;
    }
    return kNoHandle;
}

LResult WindowHost::handleMessage(const Message& message)
{
    return m_handler ? m_handler(message) : 0;
}
