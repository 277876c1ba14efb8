#include "SharedPlayItem.h"

SharedPlayItem::SharedPlayItem(PLAYITEMINFO info)
    : m_current(std::make_shared<const PLAYITEMINFO>(std::move(info)))
{
}

SharedPlayItem::SharedPlayItem(std::shared_ptr<const PLAYITEMINFO> info)
    : m_current(info ? std::move(info) : std::make_shared<const PLAYITEMINFO>())
{
}

std::shared_ptr<const PLAYITEMINFO> SharedPlayItem::load() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current;
}

PLAYITEMINFO SharedPlayItem::value() const
{
    return *load();
}

void SharedPlayItem::store(PLAYITEMINFO info)
{
    auto next = std::make_shared<const PLAYITEMINFO>(std::move(info));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current.swap(next);
    // The old version is released outside the lock when `next` goes out of scope.
}
