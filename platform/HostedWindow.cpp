#include "HostedWindow.h"

#include "WindowHost.h"

#include <algorithm>
#include <cstring>

// The message side of a hosted window in the window table. It outlives the window only
// until the window's destructor forgets the handle; both run on the owner thread, so the
// back pointer is never used after the window is gone.
class HostedWindow::Target final : public MessageTarget
{
public:
    explicit Target(HostedWindow* window) : m_window(window) {}
    LResult handleMessage(const Message& message) override
    {
        return m_window ? m_window->dispatch(message) : 0;
    }
    void release() { m_window = nullptr; }

private:
    HostedWindow* m_window;
};

HostedWindow::HostedWindow(std::shared_ptr<WindowHost> host, Handler handler, Surface::Format format)
    : m_host(std::move(host)), m_handler(std::move(handler)), m_surfaceFormat(format)
{
}

std::unique_ptr<HostedWindow> HostedWindow::create(Handle parent, const QRect& rect, Handler handler,
                                                   Surface::Format format)
{
    std::shared_ptr<WindowHost> host = WindowHost::find(parent);
    if (!host)
        return nullptr;
    std::unique_ptr<HostedWindow> window(new HostedWindow(std::move(host), std::move(handler), format));
    window->m_target = std::make_shared<Target>(window.get());
    window->m_handle = registerTarget(window->m_target);
    if (window->m_handle == kNoHandle)
        return nullptr;
    window->m_record =
        window->m_host->attach(window->m_handle, window->m_target->ownerThread(), rect.normalized());
    return window;
}

HostedWindow::~HostedWindow()
{
    if (m_target)
        m_target->release();
    if (m_handle != kNoHandle)
        unregisterTarget(m_handle);
    if (m_record)
        m_host->detach(m_handle);
}

Handle HostedWindow::parent() const
{
    return m_host->handle();
}

Surface& HostedWindow::surface()
{
    if (m_surface.isNull()) {
        const QSize size = rect().size();
        m_surface = Surface(size.width(), size.height(), m_surfaceFormat);
    }
    return m_surface;
}

LResult HostedWindow::dispatch(const Message& message)
{
    return m_handler ? m_handler(*this, message) : 0;
}

QRect HostedWindow::rect() const
{
    std::lock_guard<std::mutex> lock(m_record->mutex);
    return m_record->rect;
}

void HostedWindow::move(const QRect& rect)
{
    const QRect normalised = rect.normalized();
    QRegion damage;
    if (!m_surface.isNull() && normalised.size() != m_surface.rect().size()) {
        Surface resized(normalised.width(), normalised.height(), m_surface.format());
        resized.copyFrom(0, 0, m_surface.width(), m_surface.height(), m_surface, 0, 0);
        m_surface = std::move(resized);
    }
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        if (m_record->visible && showsFrame() && m_record->rect != normalised)
            damage = QRegion(m_record->rect) + normalised;
        m_record->rect = normalised;
    }
    m_host->requestRepaint(damage);
}

bool HostedWindow::showsFrame() const
{
    // A window without a frame leaves what lies below it in its place: showing, hiding,
    // moving or raising it changes nothing on screen.
    return !m_lastHanded.isNull();
}

bool HostedWindow::isVisible() const
{
    std::lock_guard<std::mutex> lock(m_record->mutex);
    return m_record->visible;
}

void HostedWindow::setVisible(bool visible)
{
    QRect damage;
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        if (m_record->visible == visible)
            return;
        m_record->visible = visible;
        if (showsFrame())
            damage = m_record->rect;
    }
    m_host->requestRepaint(damage);
}

void HostedWindow::raise()
{
    m_host->raise(*m_record);
    m_host->requestRepaint(showsFrame() ? visibleRect() : QRect());
}

QRect HostedWindow::visibleRect() const
{
    std::lock_guard<std::mutex> lock(m_record->mutex);
    return m_record->visible ? m_record->rect : QRect();
}

void HostedWindow::present(PresentMode mode, COLORREF key)
{
    present(surface(), mode, key);
}

void HostedWindow::present(const Surface& frame, PresentMode mode, COLORREF key)
{
    const QImage& source = frame.image();
    if (source.isNull()) {
        hand(QImage(), mode, key, FrameMailbox::Reuse::No, QRect());
        return;
    }
    const QRect changed = changedRows(source);
    if (changed.isEmpty() && mode == m_lastMode && key == m_lastKey) {
        // A held picture is presented every tick; only a change needs the host.
        m_record->frames.putUnchanged();
        return;
    }
    // The pixels go into a buffer of the window's own that the host does not hold (an
    // earlier frame's, once the host has finished reading it): the host reads the frame on
    // its thread while this window draws on, and memory a picture was lent from is never
    // written again. The buffer still holds an earlier frame, so only the rows changed
    // since that frame are copied.
    FrameMailbox::Buffer buffer = m_record->frames.takeBuffer(source.size(), source.format());
    copyRows(source, buffer.image, rowsChangedSince(buffer.serial, changed, source.rect()));
    hand(std::move(buffer.image), mode, key, FrameMailbox::Reuse::Yes, changed);
}

void HostedWindow::present(Surface&& frame, PresentMode mode, COLORREF key)
{
    const QRect whole = frame.rect();
    hand(std::move(frame.image()), mode, key, FrameMailbox::Reuse::No, whole);
}

QRect HostedWindow::changedRows(const QImage& frame) const
{
    if (m_lastHanded.isNull() || m_lastHanded.size() != frame.size() ||
        m_lastHanded.format() != frame.format())
        return frame.rect();
    const auto lineBytes = std::size_t(frame.width()) * sizeof(std::uint32_t);
    const auto differs = [&](int y) {
        return std::memcmp(m_lastHanded.constScanLine(y), frame.constScanLine(y), lineBytes) != 0;
    };
    int first = 0;
    while (first < frame.height() && !differs(first))
        ++first;
    if (first == frame.height())
        return QRect();
    int last = frame.height() - 1;
    while (last > first && !differs(last))
        --last;
    return QRect(0, first, frame.width(), last - first + 1);
}

QRect HostedWindow::rowsChangedSince(std::uint64_t serial, const QRect& changed, const QRect& whole) const
{
    const auto held = std::find_if(m_history.begin(), m_history.end(),
                                   [&](const Change& change) { return change.serial == serial; });
    if (serial == 0 || held == m_history.end())
        return whole; // a new buffer, or one older than what is remembered
    QRect rows = changed;
    for (auto it = std::next(held); it != m_history.end(); ++it)
        rows = rows.united(it->rows);
    return rows.intersected(whole);
}

void HostedWindow::copyRows(const QImage& from, QImage& to, const QRect& rows)
{
    if (rows.isEmpty())
        return;
    const auto lineBytes = std::size_t(from.width()) * sizeof(std::uint32_t);
    uchar* const bits = to.bits();
    if (from.bytesPerLine() == to.bytesPerLine() && std::size_t(from.bytesPerLine()) == lineBytes) {
        std::memcpy(bits + lineBytes * std::size_t(rows.top()), from.constScanLine(rows.top()),
                    lineBytes * std::size_t(rows.height()));
        return;
    }
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        std::memcpy(bits + std::size_t(y) * std::size_t(to.bytesPerLine()), from.constScanLine(y), lineBytes);
}

void HostedWindow::hand(QImage image, PresentMode mode, COLORREF key, FrameMailbox::Reuse reuse,
                        const QRect& changed)
{
    // Only rows of a frame like the last one in size and way of showing can be all that
    // changes on screen; anything else changes the whole window.
    const bool sameLook = !image.isNull() && !m_lastHanded.isNull() && image.size() == m_lastHanded.size() &&
                          mode == m_lastMode && key == m_lastKey;
    std::shared_ptr<const SeeThroughContent> content;
    if (mode != PresentMode::Opaque && !image.isNull())
        content = SeeThroughContent::find(image, mode, key, sameLook ? m_content.get() : nullptr, changed);
    m_lastHanded = image;
    m_lastMode = mode;
    m_lastKey = key;
    m_content = content;
    std::uint64_t serial = 0;
    {
        // The host takes the latest frame and its content under the same lock, so it never
        // composes a frame with what another frame shows.
        std::lock_guard<std::mutex> lock(m_record->mutex);
        serial = m_record->frames.put(PresentedFrame{std::move(image), mode, key, 0}, reuse);
        m_record->content = std::move(content);
    }
    m_history.push_back({serial, changed});
    if (m_history.size() > kHistory)
        m_history.erase(m_history.begin());

    const QRect visible = visibleRect();
    const QRect damage = sameLook ? changed.translated(visible.topLeft()).intersected(visible) : visible;
    m_host->requestRepaint(damage);
}

QPoint HostedWindow::clientToParent(const QPoint& point) const
{
    return point + rect().topLeft();
}
