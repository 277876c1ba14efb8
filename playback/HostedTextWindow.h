#pragma once

#include "Surface.h"
#include "TextWindowShell.h"

#include <memory>

class HostedWindow;

// A text window's shell on the platform's hosted windows: the window lives in a
// WindowHost (the output window or a preview), its messages and timers run on the thread
// that created it, and presented frames go to the host. Owner thread only.
class HostedTextWindow final : public TextWindowShell
{
public:
    // Null when `parent` is no live host.
    static std::unique_ptr<HostedTextWindow> create(HWND parent, const QRect& rect, Listener& listener);
    ~HostedTextWindow() override;

    HWND handle() const override;
    QRect rect() const override;
    void move(const QRect& parentRect) override;
    void setVisible(bool visible) override;
    void raise() override;
    QPoint clientToParent(const QPoint& clientPoint) const override;
    void setTimer(int timerId, int periodMs) override;
    void killTimer(int timerId) override;
    void present(const Surface& frame, Output output, COLORREF key) override;
    void setShape(const std::optional<Region>& shape) override;
    void postToParent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    explicit HostedTextWindow(std::unique_ptr<HostedWindow> window);

    std::unique_ptr<HostedWindow> m_window;
    std::optional<Region> m_shape;
    Surface m_shaped; // the last frame through the shape
};
