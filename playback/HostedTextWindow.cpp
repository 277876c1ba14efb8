#include "HostedTextWindow.h"

#include "HostedWindow.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "MousePoint.h"
#include "Timers.h"

namespace {

PresentMode presentModeOf(TextWindowShell::Output output)
{
    switch (output) {
    case TextWindowShell::Output::ColourKey:
        return PresentMode::ColourKey;
    case TextWindowShell::Output::PerPixelAlpha:
        return PresentMode::PerPixelAlpha;
    case TextWindowShell::Output::Opaque:
        break;
    }
    return PresentMode::Opaque;
}

} // namespace

std::unique_ptr<HostedTextWindow> HostedTextWindow::create(HWND parent, const QRect& rect, Listener& listener)
{
    // The listener (the text window) owns this shell, so it outlives every message.
    auto handler = [&listener](HostedWindow&, const Message& message) -> LResult {
        if (message.message == WM_TIMER)
            listener.onTimer(int(message.wParam));
        else if (message.message == WM_LBUTTONDOWN)
            listener.onLeftButtonDown(mousePointOf(message.lParam));
        return 0;
    };
    // Premultiplied, so that a text page with its own alpha can be shown as it is.
    std::unique_ptr<HostedWindow> window =
        HostedWindow::create(parent, rect, std::move(handler), Surface::Format::PremultipliedArgb);
    if (!window)
        return nullptr;
    return std::unique_ptr<HostedTextWindow>(new HostedTextWindow(std::move(window)));
}

HostedTextWindow::HostedTextWindow(std::unique_ptr<HostedWindow> window) : m_window(std::move(window)) {}

HostedTextWindow::~HostedTextWindow() = default;

HWND HostedTextWindow::handle() const
{
    return m_window->handle();
}

QRect HostedTextWindow::rect() const
{
    return m_window->rect();
}

void HostedTextWindow::move(const QRect& parentRect)
{
    m_window->move(parentRect);
}

void HostedTextWindow::setVisible(bool visible)
{
    m_window->setVisible(visible);
}

void HostedTextWindow::raise()
{
    m_window->raise();
}

QPoint HostedTextWindow::clientToParent(const QPoint& clientPoint) const
{
    return m_window->clientToParent(clientPoint);
}

void HostedTextWindow::setTimer(int timerId, int periodMs)
{
    ::setTimer(m_window->handle(), WParam(timerId), Timeout(periodMs));
}

void HostedTextWindow::killTimer(int timerId)
{
    ::killTimer(m_window->handle(), WParam(timerId));
}

void HostedTextWindow::present(const Surface& frame, Output output, COLORREF key)
{
    if (m_shape) {
        // Outside its shape the window is see-through: the frame goes on a transparent
        // picture through the shape as clip. The picture is kept from frame to frame, so
        // only the shape's inside is ever written once it is made.
        if (m_shaped.rect().size() != frame.rect().size()) // a new picture starts wholly transparent
            m_shaped = Surface(frame.width(), frame.height(), Surface::Format::PremultipliedArgb);
        m_shaped.setClip(*m_shape);
        m_shaped.copyFrom(0, 0, frame.width(), frame.height(), frame, 0, 0);
        m_shaped.clearClip();
        m_window->present(m_shaped, PresentMode::PerPixelAlpha, key);
        return;
    }
    // The frame goes into a buffer the host is not holding; the text window draws on in
    // its own frame picture without copying it first.
    m_window->present(frame, presentModeOf(output), key);
}

void HostedTextWindow::setShape(const std::optional<Region>& shape)
{
    m_shape = shape;
    m_shaped = Surface(); // what lay outside the old shape must be see-through again
}

void HostedTextWindow::postToParent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    postMessage(m_window->parent(), message, wParam, lParam);
}
