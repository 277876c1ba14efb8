#include "SharedPlayItem.h"

#include "DrawingObjects.h"
#include "StoredItemBlock.h"

#include <utility>

SharedPlayItem::SharedPlayItem(PLAYITEMINFO info)
    : m_current(std::make_shared<const PLAYITEMINFO>(std::move(info)))
{
}

SharedPlayItem::SharedPlayItem(std::shared_ptr<const PLAYITEMINFO> info)
    : m_current(info ? std::move(info) : std::make_shared<const PLAYITEMINFO>())
{
}

SharedPlayItem::SharedPlayItem(StoredItemBlock& block, int offset, int length)
    : m_block(&block), m_offset(offset), m_length(length)
{
}

SharedPlayItem::~SharedPlayItem()
{
    // A picture held for an item no program names any more would stay counted against the
    // bound of all pictures until the program ends.
    if (m_current && m_current->hBitmap != kNoHandle)
        DrawingObjects::deleteObject(m_current->hBitmap);
}

StoredItemRecord SharedPlayItem::stored() const
{
    return m_block ? m_block->record(m_offset, m_length) : StoredItemRecord();
}

QByteArray SharedPlayItem::releaseStored() const
{
    StoredItemBlock* const block = std::exchange(m_block, nullptr);
    return block ? block->release() : QByteArray();
}

std::shared_ptr<const PLAYITEMINFO> SharedPlayItem::load() const
{
    QByteArray released; // the file's bytes may go with it: outside the lock
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_current) {
        auto built = std::make_shared<PLAYITEMINFO>();
        if (stored().build(*built))
            released = releaseStored();
        else
            *built = PLAYITEMINFO();
        m_current = std::move(built);
    }
    return m_current;
}

PLAYITEMINFO SharedPlayItem::value() const
{
    return *load();
}

void SharedPlayItem::store(PLAYITEMINFO info)
{
    auto next = std::make_shared<const PLAYITEMINFO>(std::move(info));
    QByteArray released;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current.swap(next);
    released = releaseStored();
    // The old version and the file's bytes are released outside the lock when `next` and
    // `released` go out of scope.
}

SharedPlayItem::Snapshot SharedPlayItem::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_block)
        return Snapshot{nullptr, stored()};
    return Snapshot{m_current, StoredItemRecord()};
}
