#pragma once

#include <QString>

#include <map>
#include <mutex>

// Lets a note about one thing (a file, named by its path) through once while it stays the
// same: something played again and again (an item in a window's cycle) is said once, not
// at every play, and said again when what there is to say about it changes or after it was
// cleared. Any thread.
class RepeatFilter
{
public:
    // True when `note` is not what was last let through for `key`.
    bool isNew(const QString& key, const QString& note);
    // Forgets `key`: its next note goes through (the thing is fine again).
    void clear(const QString& key);

private:
    std::mutex m_mutex;
    std::map<QString, QString> m_said;
};
