#include "StoredItemBlock.h"

#include <utility>

StoredItemBlock::StoredItemBlock(std::size_t count) : m_items(count) {}

SharedPlayItem& StoredItemBlock::addStored(const QByteArray& file, int offset, int length)
{
    if (m_file.isNull())
        m_file = file;
    // Counted without a locked instruction: no item is handed out before the block is filled.
    m_unbuilt.store(m_unbuilt.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return m_items.at(m_added++).emplace(*this, offset, length);
}

SharedPlayItem& StoredItemBlock::addBuilt(std::shared_ptr<const PLAYITEMINFO> record)
{
    return m_items.at(m_added++).emplace(std::move(record));
}

StoredItemRecord StoredItemBlock::record(int offset, int length) const
{
    return StoredItemRecord(m_file, offset, length);
}

QByteArray StoredItemBlock::release()
{
    // Every other item's last use of m_file happens before its own release, which this one
    // acquires through the count.
    if (m_unbuilt.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return QByteArray();
    return std::exchange(m_file, QByteArray());
}
