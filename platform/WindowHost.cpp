/*
 * Keeps the hosted window records in one list under the host's mutex and gathers their changes
 * into a damage region, which the painting side takes with takeDamage, while a listener called on
 * the changing thread asks for a repaint. Z order comes from a counter that only grows, so the
 * window attached or raised last sorts on top. Composing works on a snapshot of the visible
 * records and walks it top down, adding each latest frame beneath the ones already in a
 * LayerStack, and stops once an opaque frame covers the area. windowAt and routeMouse walk the
 * same snapshot top down, so a click goes to the window drawn on top. No method here holds the
 * host's mutex while it takes a record's own mutex.
 */
#include "WindowHost.h"

#include "LayerStack.h"
#include "MessageIds.h"
#include "MousePoint.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// routeMouse sends this only with WM_LBUTTONDOWN; every other mouse message is posted with no
// buttons.
constexpr WParam kLeftButtonDown = 0x0001; // the button state a left click reports

} // namespace

WindowHost::WindowHost(const QSize& size, Handler handler) : m_handler(std::move(handler)), m_size(size) {}

// registerTarget is given the shared host itself, so it runs only after the shared pointer owns
// the object; when it yields kNoHandle no host is returned and the object goes with its last
// pointer.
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

// Only unregisters: m_handle keeps its value, so handle() still returns it after close.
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

// Only a real change damages the whole new area: going from 100x100 to 200x150 adds
// QRect(0,0,200,150), and a resize to the same size adds nothing.
void WindowHost::resize(const QSize& size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (size != m_size)
        m_damage += QRect(QPoint(0, 0), size);
    m_size = size;
}

// A new colour damages the whole client area at the current size; setting the colour already in
// use adds nothing.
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
    // Rectangle by rectangle, so the damage never shares the caller's region data: the
    // caller may drop its region on its own thread after the host has taken the damage,
    // and the region's reference count is not seen by the thread sanitizer.
    for (const QRect& rect : area)
        m_damage += rect;
}

// The region is swapped out under the lock, so the host starts empty again and a change that comes
// in meanwhile lands in the next call's region and is not lost.
QRegion WindowHost::takeDamage()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QRegion damage;
    std::swap(damage, m_damage);
    return damage;
}

// requestRepaint holds this mutex while it calls the listener, so replacing the listener waits for
// a call in progress to end.
void WindowHost::setRepaintListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    m_listener = std::move(listener);
}

// The damage is stored before the listener runs, so whatever the listener sets off finds it in
// takeDamage; an empty region still calls the listener.
void WindowHost::requestRepaint(const QRegion& damage)
{
    addDamage(damage);
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    if (m_listener)
        m_listener();
}

// The record is not shared with anyone yet, so its rectangle and z are set without its lock. After
// two attaches and one raise the counter is at 3, and a third attach gets z 4, above all three.
std::shared_ptr<HostedWindowRecord> WindowHost::attach(Handle window, ThreadId owner, const QRect& rect)
{
    auto record = std::make_shared<HostedWindowRecord>(window, owner);
    record->rect = rect;
    record->z = ++m_nextZ; // a new window starts above its siblings
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(record);
    return record;
}

// The record is taken out under the host lock, and its state is read afterwards under the record's
// own lock. Only a visible window with a non-null frame leaves damage behind; otherwise uncovered
// stays empty and the listener is told all the same.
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
        const std::optional<FrameLease> frame = leaving->frames.latest();
        if (leaving->visible && frame && !(*frame)->image.isNull())
            uncovered = leaving->rect;
    }
    requestRepaint(uncovered); // what it covered is shown again
}

// The new z comes from the same counter as attach, so the raised window sorts above every window
// that was attached or raised before it.
void WindowHost::raise(HostedWindowRecord& record)
{
    const std::uint64_t z = ++m_nextZ;
    std::lock_guard<std::mutex> lock(record.mutex);
    record.z = z;
}

// Callers walk this copy and lock each record in turn without holding the host lock.
std::vector<std::shared_ptr<HostedWindowRecord>> WindowHost::records() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

// The rectangle and z are copied under each record's lock, so the sort and the callers work on one
// snapshot even while windows move.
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

// Hidden windows are included. The pairs sort by z first, and no two z values are equal, because
// each one comes from its own increment of the counter.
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

int WindowHost::windowsShowingFrames() const
{
    int showing = 0;
    for (const auto& record : records()) {
        std::lock_guard<std::mutex> lock(record->mutex);
        if (record->visible && record->frames.presentedCount() > 0)
            ++showing;
    }
    return showing;
}

// Adds up every record's dropped count, hidden windows included.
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

// The area is clipped to the target first: on a 100-wide target, the damage rectangle (90,0,50,50)
// is composed as (90,0,10,50).
void WindowHost::compose(Surface& target, const QRegion& area, const Surface* below)
{
    std::vector<QRect> rects(area.begin(), area.end());
    const Region within = Region::combine(
        Region::rectangles(rects), Region::rectangle(0, 0, target.width(), target.height()), RegionOp::And);
    composeArea(target, within, below ? Underlay::Below : Underlay::Background, below);
}

// The background is read once under the host lock, so the whole pass uses one colour.
void WindowHost::composeArea(Surface& target, const Region& area, Underlay underlay, const Surface* below)
{
    COLORREF background = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        background = m_background;
    }
    const QRect bounds = area.bounds();
    // Each frame is held for as long as it is read: its buffer is not drawn into meanwhile.
    struct Held
    {
        FrameLease frame;
        std::shared_ptr<const SeeThroughContent> content;
        Surface picture;
    };
    const std::vector<Placed> placed = visibleInZOrder();
    std::vector<Held> held;
    held.reserve(placed.size()); // never grows further: the stack's pointers into it stay good
    LayerStack stack;
    // Walks top down. A window with no frame, or with a null image, adds nothing, and what lies
    // below it shows through.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        std::optional<FrameLease> frame;
        std::shared_ptr<const SeeThroughContent> content;
        {
            std::lock_guard<std::mutex> lock(it->record->mutex);
            frame = it->record->frames.latest();
            content = it->record->content;
        }
        if (!frame || (*frame)->image.isNull())
            continue;
        // A frame drawn before a resize shows as far as both sizes allow.
        const QRect to(it->rect.topLeft(), it->rect.size().boundedTo((*frame)->image.size()));
        const PresentMode mode = (*frame)->mode;
        // For a see-through frame, only its content's bounds, moved to the window's place and
        // clipped to it, decide whether it meets the area: content at (10,10,20,20) in a window at
        // (100,50) becomes (110,60,20,20).
        const QRect drawn = mode != PresentMode::Opaque && content
                                ? content->bounds.translated(to.topLeft()).intersected(to)
                                : to;
        // This test uses the area's bounding rectangle, so a frame that falls only in a gap
        // between the area's rectangles is still held.
        if (!drawn.intersects(bounds))
            continue;
        const COLORREF key = (*frame)->key;
        Surface picture((*frame)->image);
        // The lease, the content and the picture live in held until this call returns, and the
        // stack keeps pointers into held.
        held.push_back({std::move(*frame), std::move(content), std::move(picture)});
        stack.addBelow({&held.back().picture, to, mode, key, held.back().content.get()});
        // Nothing below a frame that hides the whole area shows.
        if (mode == PresentMode::Opaque && to.contains(bounds))
            break;
    }
    target.clearClip();
    // Below hands `below` to the stack, and also passes the background colour as Background does;
    // None passes no colour, so uncovered pixels keep what the target showed.
    stack.compose(target, area, underlay == Underlay::Below ? below : nullptr,
                  underlay == Underlay::None ? std::nullopt : std::optional<COLORREF>(background));
}

Surface WindowHost::compose()
{
    Surface target(size().width(), size().height());
    compose(target);
    return target;
}

// Tests the topmost window first, so where windows overlap it answers with the one drawn above;
// whether that window has a frame is not checked.
Handle WindowHost::windowAt(const QPoint& point) const
{
    const std::vector<Placed> placed = visibleInZOrder();
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (it->rect.contains(point))
            return it->record->window;
    }
    return kNoHandle;
}

// The point is turned into client coordinates by subtracting the window's top-left corner: a click
// at (130,70) over a window at (100,50) arrives as (30,20). Only the topmost window that contains
// the point is tried; a failed post returns kNoHandle and does not try a window below.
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
