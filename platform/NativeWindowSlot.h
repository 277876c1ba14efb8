#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// The window system's own window that shows a host on the desktop (an X11 window id), handed
// from the thread that shows the host to the threads that place other programs' windows inside
// it. The window system destroys a window with everything it holds, so before the window may go
// away (the toolkit makes it anew when its stacking flags change) the publisher withdraws it:
// each user then takes what it placed there out, at once and on the publisher's thread, and is
// told again once the next window is published. Every call may come from any thread.
class NativeWindowSlot
{
public:
    struct User
    {
        // Runs while the slot is held: move everything placed in `window` out of it now.
        std::function<void(std::uint64_t window)> leaving;
        // A window was published after a withdrawal or in place of another; keep it short (post
        // a note to the user's own thread).
        std::function<void()> changed;
    };

    // The window now; 0 while there is none (offscreen, Wayland) or while it is changing.
    std::uint64_t window() const { return m_window.load(); }
    // Withdrawn and not yet published again: a window will come.
    bool isChanging() const { return m_changing.load(); }

    // While the returned lock lives, the window is neither withdrawn nor replaced: hold it
    // across every request that places something inside the window. Briefly.
    [[nodiscard]] std::unique_lock<std::mutex> hold() const { return std::unique_lock<std::mutex>(m_mutex); }

    // The window may go away: window() is 0 from now on, and every user has left it on return.
    void withdraw();
    // `window` shows the host now (0: none); users are told when it differs from the last one
    // or follows a withdrawal.
    void publish(std::uint64_t window);

    // Registers a user; its functions run until removeUser() returns.
    int addUser(User user);
    void removeUser(int id);

private:
    mutable std::mutex m_mutex;
    std::atomic<std::uint64_t> m_window{0};
    std::atomic<bool> m_changing{false};
    std::map<int, User> m_users;
    int m_nextUser = 1;
};
