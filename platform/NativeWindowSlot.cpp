/*
 * Keeps the published window id and the registered users, and calls every user function under the
 * mutex that hold() returns, so no holder is placing anything in the window meanwhile. withdraw
 * marks the slot changing even when it held no window.
 */
#include "NativeWindowSlot.h"

#include <utility>

void NativeWindowSlot::withdraw()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const std::uint64_t old = m_window.exchange(0);
    m_changing = true;
    if (old == 0)
        return;
    for (auto& [id, user] : m_users)
        if (user.leaving)
            user.leaving(old);
}

void NativeWindowSlot::publish(std::uint64_t window)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const bool wasChanging = m_changing.exchange(false);
    const std::uint64_t old = m_window.exchange(window);
    // The same id is still reported after a withdrawal, since the users have left it.
    if (old == window && !wasChanging)
        return;
    for (auto& [id, user] : m_users)
        if (user.changed)
            user.changed();
}

int NativeWindowSlot::addUser(User user)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int id = m_nextUser++;
    m_users.emplace(id, std::move(user));
    return id;
}

void NativeWindowSlot::removeUser(int id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_users.erase(id);
}
