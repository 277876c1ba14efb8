#pragma once

#include "SharedPlayItem.h"

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// The items of one window read from a program file, in one allocation (a program holds tens of
// thousands of items, and as many allocations cost more than reading them), and the file's
// bytes that the items still unread are built from (SharedPlayItem). The block goes when the
// last reference to any of its items does; the file's bytes go as soon as the last of its
// items is built. Filled by one reader before any item is handed out; then each item may be
// used on any thread.
class StoredItemBlock
{
public:
    explicit StoredItemBlock(std::size_t count);
    StoredItemBlock(const StoredItemBlock&) = delete;
    StoredItemBlock& operator=(const StoredItemBlock&) = delete;

    // The next of the `count` items: built from the `length` bytes of `file` from `offset` on
    // when it is first used (a record the reader checked: StoredItemRecord).
    SharedPlayItem& addStored(const QByteArray& file, int offset, int length);
    // The next of the `count` items, of a record already built.
    SharedPlayItem& addBuilt(std::shared_ptr<const PLAYITEMINFO> record);

private:
    friend class SharedPlayItem;
    // The stored record of the item at `offset`, while that item is not built.
    StoredItemRecord record(int offset, int length) const;
    // An item that was not built is built (or replaced): the file's bytes when it was the last
    // such item, for the caller to let go outside its lock; else nothing.
    QByteArray release();

    QByteArray m_file;
    // The items still unread. Each takes one off once only, after its last use of m_file; the
    // last one takes m_file away.
    std::atomic<int> m_unbuilt{0};
    std::vector<std::optional<SharedPlayItem>> m_items;
    std::size_t m_added = 0;
};
