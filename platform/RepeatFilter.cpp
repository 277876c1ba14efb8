/*
 * Keeps, under one mutex, the last note let through per key; a note passes when its key is unseen
 * or its note differs.
 */
#include "RepeatFilter.h"

bool RepeatFilter::isNew(const QString& key, const QString& note)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto entry = m_said.try_emplace(key, note);
    if (!entry.second && entry.first->second == note)
        return false;
    entry.first->second = note;
    return true;
}

void RepeatFilter::clear(const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_said.erase(key);
}
