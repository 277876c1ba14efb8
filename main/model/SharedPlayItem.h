#pragma once

#include "PlayItemInfo.h"
#include "StoredItemRecord.h"

#include <memory>
#include <mutex>

class StoredItemBlock;

// One item record shared by the edited program and every copy taken from it (the play
// engine's snapshots). Readers get an immutable version that stays valid while they hold it;
// an edit publishes a new version, so a reader never sees a half-written record and nothing
// it holds is freed under it. Every member may be called from any thread.
//
// An item read from a program file starts as its record's stored bytes (StoredItemBlock): its
// first version is built from them, under the item's lock, when it is first loaded or edited.
// A writer takes the stored bytes of an item never built as they are (snapshot()), so saving
// an opened program builds nothing.
class SharedPlayItem
{
public:
    explicit SharedPlayItem(PLAYITEMINFO info = {});
    // Takes a record built in place (a reader fills it where it will stay).
    explicit SharedPlayItem(std::shared_ptr<const PLAYITEMINFO> info);
    // An item of `block`, which holds it, whose first version is built from the `length` bytes
    // of the block's file from `offset` on when it is first used (StoredItemBlock makes these).
    SharedPlayItem(StoredItemBlock& block, int offset, int length);
    // Deletes the item's rendered picture (hBitmap): the handle is the item's own, every player
    // and preview reads the picture through a handle of its own.
    ~SharedPlayItem();
    SharedPlayItem(const SharedPlayItem&) = delete;
    SharedPlayItem& operator=(const SharedPlayItem&) = delete;

    // The current version of the record.
    std::shared_ptr<const PLAYITEMINFO> load() const;
    // A copy of the current version, for editing.
    PLAYITEMINFO value() const;
    // Publishes `info` as the new version.
    void store(PLAYITEMINFO info);
    // Copies the current version, lets `change` edit the copy and publishes it; edits do not
    // overtake one another.
    template <typename Change> void edit(Change&& change)
    {
        std::lock_guard<std::mutex> writer(m_writeMutex);
        PLAYITEMINFO copy = value();
        change(copy);
        store(std::move(copy));
    }

    // What a writer stores for the item, without building it: its stored bytes while it has
    // not been built (`record` is then empty), else its current version.
    struct Snapshot
    {
        std::shared_ptr<const PLAYITEMINFO> record;
        StoredItemRecord stored;
    };
    Snapshot snapshot() const;

private:
    // The stored record, while the item has not been built from it.
    StoredItemRecord stored() const;
    // The item no longer needs its stored record (built, or replaced): the block's file when
    // this item was the last to need it, to be let go outside the lock.
    QByteArray releaseStored() const;

    mutable std::mutex m_mutex; // guards the members below
    std::mutex m_writeMutex;    // serialises edit()
    // Null until the first version is built from the stored record.
    mutable std::shared_ptr<const PLAYITEMINFO> m_current;
    // While the item has not been built: the block that holds it and its file, and where the
    // record lies in that file; null once built. A record that does not build (the reader lets
    // none through) stays, with an empty version standing for it until an edit replaces it:
    // its bytes are written as they are, never lost.
    mutable StoredItemBlock* m_block = nullptr;
    int m_offset = 0;
    int m_length = 0;
};

// A slot of a window's item list. Copies of a window share the items they point to.
using PlayItemRef = std::shared_ptr<SharedPlayItem>;
