#include "HostedWindow.h"

#include "WindowHost.h"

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
    if (normalised.size() != m_surface.rect().size()) {
        Surface resized(normalised.width(), normalised.height(), m_surface.format());
        resized.copyFrom(0, 0, m_surface.width(), m_surface.height(), m_surface, 0, 0);
        m_surface = std::move(resized);
    }
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->rect = normalised;
    }
    m_host->requestRepaint();
}

bool HostedWindow::isVisible() const
{
    std::lock_guard<std::mutex> lock(m_record->mutex);
    return m_record->visible;
}

void HostedWindow::setVisible(bool visible)
{
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        if (m_record->visible == visible)
            return;
        m_record->visible = visible;
    }
    m_host->requestRepaint();
}

void HostedWindow::raise()
{
    m_host->raise(*m_record);
    m_host->requestRepaint();
}

void HostedWindow::present(PresentMode mode, COLORREF key)
{
    present(m_surface, mode, key);
}

void HostedWindow::present(const Surface& frame, PresentMode mode, COLORREF key)
{
    m_record->frames.put(PresentedFrame{frame.image(), mode, key});
    m_host->requestRepaint();
}

QPoint HostedWindow::clientToParent(const QPoint& point) const
{
    return point + rect().topLeft();
}
