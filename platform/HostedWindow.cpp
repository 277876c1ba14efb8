#include "HostedWindow.h"

#include "WindowHost.h"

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
    : m_host(std::move(host)), m_handler(std::move(handler)), m_surface(1, 1, format)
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
    const QRect normalised = rect.normalized();
    window->m_surface = Surface(normalised.width(), normalised.height(), format);
    window->m_record = window->m_host->attach(window->m_handle, window->m_target->ownerThread(), normalised);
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
    if (normalised.size() != m_surface.rect().size()) {
        Surface resized(normalised.width(), normalised.height(), m_surface.format());
        resized.copyFrom(0, 0, m_surface.width(), m_surface.height(), m_surface, 0, 0);
        m_surface = std::move(resized);
    }
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        if (m_record->visible && m_record->rect != normalised)
            damage = QRegion(m_record->rect) + normalised;
        m_record->rect = normalised;
    }
    m_host->requestRepaint(damage);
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
        damage = m_record->rect;
    }
    m_host->requestRepaint(damage);
}

void HostedWindow::raise()
{
    m_host->raise(*m_record);
    m_host->requestRepaint(visibleRect());
}

QRect HostedWindow::visibleRect() const
{
    std::lock_guard<std::mutex> lock(m_record->mutex);
    return m_record->visible ? m_record->rect : QRect();
}

void HostedWindow::present(PresentMode mode, COLORREF key)
{
    present(m_surface, mode, key);
}

void HostedWindow::present(const Surface& frame, PresentMode mode, COLORREF key)
{
    const QImage& source = frame.image();
    if (source.isNull()) {
        hand(QImage(), mode, key);
        return;
    }
    if (sameAsLastHanded(source, mode, key)) {
        // A held picture is presented every tick; only a change needs the host.
        m_record->frames.putUnchanged();
        return;
    }
    // A copy of its own: the host may read the frame it holds on its thread while this window
    // draws on, and memory a picture was lent from is never written again.
    hand(source.copy(), mode, key);
}

bool HostedWindow::sameAsLastHanded(const QImage& frame, PresentMode mode, COLORREF key) const
{
    if (m_lastHanded.isNull() || mode != m_lastMode || key != m_lastKey || m_lastHanded.size() != frame.size() ||
        m_lastHanded.format() != frame.format())
        return false;
    const auto lineBytes = std::size_t(frame.width()) * sizeof(std::uint32_t);
    for (int y = 0; y < frame.height(); ++y) {
        if (std::memcmp(m_lastHanded.constScanLine(y), frame.constScanLine(y), lineBytes) != 0)
            return false;
    }
    return true;
}

void HostedWindow::present(Surface&& frame, PresentMode mode, COLORREF key)
{
    hand(std::move(frame.image()), mode, key);
}

void HostedWindow::hand(QImage image, PresentMode mode, COLORREF key)
{
    m_lastHanded = image;
    m_lastMode = mode;
    m_lastKey = key;
    m_record->frames.put(PresentedFrame{std::move(image), mode, key, 0});
    m_host->requestRepaint(visibleRect());
}

QPoint HostedWindow::clientToParent(const QPoint& point) const
{
    return point + rect().topLeft();
}
