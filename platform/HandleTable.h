#pragma once

#include "Handle.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

// A thread-safe table of objects of one kind, reached by handle. The table shares
// ownership of every object it holds; a lookup hands out another share, so an object
// removed while a caller still uses it lives until that caller lets go. A stale,
// never-issued or wrong-kind handle yields null and is never dereferenced.
// Every member may be called from any thread.
template <typename T> class HandleTable
{
public:
    explicit HandleTable(HandleKind kind) : m_kind(kind) {}

    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Keeps `object` and returns its new handle; kNoHandle for a null object.
    Handle insert(std::shared_ptr<T> object)
    {
        if (!object)
            return kNoHandle;
        std::unique_lock<std::shared_mutex> lock(m_mutex);
        Handle handle = issueHandle(m_kind);
        // After the serials have come round, skip values still held here.
        while (m_objects.count(handle) != 0)
            handle = issueHandle(m_kind);
        m_objects.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<T> lookup(Handle handle) const
    {
        if (handleKind(handle) != m_kind)
            return nullptr;
        std::shared_lock<std::shared_mutex> lock(m_mutex);
        const auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

    // Lookup that also checks the object's dynamic type.
    template <typename U> std::shared_ptr<U> lookupAs(Handle handle) const
    {
        return std::dynamic_pointer_cast<U>(lookup(handle));
    }

    bool contains(Handle handle) const { return lookup(handle) != nullptr; }

    // Drops the table's share and returns it (null when the handle was not live).
    std::shared_ptr<T> remove(Handle handle)
    {
        if (handleKind(handle) != m_kind)
            return nullptr;
        std::unique_lock<std::shared_mutex> lock(m_mutex);
        const auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

    std::size_t size() const
    {
        std::shared_lock<std::shared_mutex> lock(m_mutex);
        return m_objects.size();
    }

    HandleKind kind() const { return m_kind; }

private:
    const HandleKind m_kind;
    mutable std::shared_mutex m_mutex;
    std::unordered_map<Handle, std::shared_ptr<T>> m_objects;
};
