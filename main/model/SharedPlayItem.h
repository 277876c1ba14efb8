#pragma once

#include "PlayItemInfo.h"

#include <memory>
#include <mutex>

// One item record shared by the edited program and every copy taken from it (the play
// engine's snapshots). Readers get an immutable version that stays valid while they hold it;
// an edit publishes a new version, so a reader never sees a half-written record and nothing
// it holds is freed under it. Every member may be called from any thread.
class SharedPlayItem
{
public:
    explicit SharedPlayItem(PLAYITEMINFO info = {});
    // Takes a record built in place (a reader fills it where it will stay).
    explicit SharedPlayItem(std::shared_ptr<const PLAYITEMINFO> info);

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

private:
    mutable std::mutex m_mutex; // guards m_current
    std::mutex m_writeMutex;    // serialises edit()
    std::shared_ptr<const PLAYITEMINFO> m_current;
};

// A slot of a window's item list. Copies of a window share the items they point to.
using PlayItemRef = std::shared_ptr<SharedPlayItem>;
