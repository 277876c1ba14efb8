#pragma once

#include "PlaybackPlatform.h"

#include <QImage>

#include <deque>
#include <map>
#include <vector>

// A playback platform without a screen, for tests and benchmarks: windows are records of
// what the text window asked of them (timers, presented frames, visibility), and thread
// messages are recorded, with outcomes a test can script. Installs itself while alive.
// One thread.
class HeadlessPlatform final : public PlaybackPlatform
{
public:
    // The parent window handle the tests give the windows they create.
    static constexpr HWND kParent = 0x10000001;

    struct Post
    {
        std::uint32_t threadId;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };

    class Window;

    HeadlessPlatform();
    ~HeadlessPlatform() override;

    std::unique_ptr<TextWindowShell> createWindow(HWND parent, const QRect& rect,
                                                  TextWindowShell::Listener& listener) override;
    PostOutcome postThreadMessage(std::uint32_t threadId, std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) override;

    // Outcomes of the next posts, in order; posts beyond them succeed.
    void scriptPostOutcomes(std::vector<PostOutcome> outcomes);
    // Posts that were accepted, and every attempt.
    const std::vector<Post>& posts() const { return m_posts; }
    int postAttempts() const { return m_attempts; }

    // Live windows by handle (null for a destroyed one).
    Window* window(HWND handle) const;
    std::size_t liveWindows() const { return m_windows.size(); }

    // Whether the windows keep a copy of each frame presented (Window::lastFrame()), on unless
    // turned off: a test that looks only at what the text window holds spares a copy of the
    // frame a tick, and the windows then show no frame.
    void keepPresentedFrames(bool keep) { m_keepFrames = keep; }

private:
    friend class Window;
    bool m_keepFrames = true;
    std::map<HWND, Window*> m_windows;
    std::vector<Post> m_posts;
    std::deque<PostOutcome> m_script;
    int m_attempts = 0;
    HWND m_nextHandle = 0x10000100;
};

class HeadlessPlatform::Window final : public TextWindowShell
{
public:
    Window(HeadlessPlatform& platform, HWND handle, HWND parent, const QRect& rect, Listener& listener);
    ~Window() override;

    HWND handle() const override { return m_handle; }
    QRect rect() const override { return m_rect; }
    void move(const QRect& parentRect) override { m_rect = parentRect; }
    void setVisible(bool visible) override { m_visible = visible; }
    void raise() override { ++m_raised; }
    QPoint clientToParent(const QPoint& clientPoint) const override { return clientPoint + m_rect.topLeft(); }
    void setTimer(int timerId, int periodMs) override { m_timers[timerId] = periodMs; }
    void killTimer(int timerId) override { m_timers.erase(timerId); }
    void present(const Surface& frame, Output output, COLORREF key) override;
    void setShape(const std::optional<Region>& shape) override { m_shape = shape; }
    void postToParent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Timer period in milliseconds, 0 when the timer is not running.
    int timerPeriod(int timerId) const;
    // Delivers one tick of a running timer; false when it is not running.
    bool fireTimer(int timerId);
    void click(const QPoint& clientPoint) { m_listener.onLeftButtonDown(clientPoint); }

    HWND parent() const { return m_parent; }
    bool isVisible() const { return m_visible; }
    int raisedCount() const { return m_raised; }
    const QImage& lastFrame() const { return m_frame; } // null unless the platform keeps frames
    const std::optional<Region>& shape() const { return m_shape; }
    Output lastOutput() const { return m_output; }
    int presentedFrames() const { return m_presented; }
    const std::vector<Post>& parentPosts() const { return m_parentPosts; }

private:
    HeadlessPlatform& m_platform;
    const HWND m_handle;
    const HWND m_parent;
    QRect m_rect;
    Listener& m_listener;
    bool m_visible = false;
    int m_raised = 0;
    std::map<int, int> m_timers;
    QImage m_frame;
    std::optional<Region> m_shape;
    Output m_output = Output::Opaque;
    int m_presented = 0;
    std::vector<Post> m_parentPosts;
};
