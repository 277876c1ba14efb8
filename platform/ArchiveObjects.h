#pragma once

#include "ArchiveError.h"
#include "ArchiveReader.h"
#include "ArchiveWriter.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The class library's object references in an archive. An object is stored as the null tag
// (16-bit 0) when there is none; as a reference to an object this archive already holds (its
// 16-bit index, or 0x7FFF and a 32-bit index); or, the first time, as its class followed by
// its own fields. A class is stored as 0xFFFF, its 16-bit schema, the 16-bit length of its
// name and the name's 8-bit characters the first time, and as 0x8000 | its index after that
// (or 0x7FFF and 0x80000000 | index). Classes and objects share one index sequence that
// starts at 1, in the order they first appear.
// One object writer or reader belongs to one archive and one thread.

class ArchiveObjectWriter
{
public:
    explicit ArchiveObjectWriter(ArchiveWriter& archive) : m_archive(archive) {}

    // Stores `object` (null: the null tag) of the class `className` with `schema`; its fields
    // are written by `writeFields`, only when the object is new to this archive.
    void writeObject(const void* object, const QByteArray& className, std::uint16_t schema,
                     const std::function<void()>& writeFields);

    ArchiveWriter& archive() { return m_archive; }

private:
    void writeIndex(std::uint32_t index, std::uint32_t classBit);

    ArchiveWriter& m_archive; // not owned
    std::unordered_map<const void*, std::uint32_t> m_objects;
    std::vector<std::pair<QByteArray, std::uint32_t>> m_classes; // name and index
    std::uint32_t m_nextIndex = 1;
};

class ArchiveObjectReader
{
public:
    explicit ArchiveObjectReader(ArchiveReader& archive) : m_archive(archive) {}

    // Loads an object stored as `className` with `schema`: null for the null tag, the object
    // read before for a reference, or a new default-made object filled by `readFields`.
    // Raises ArchiveError (BadFormat) for another class or schema, an index this archive does
    // not hold, or a class name of 64 characters or more.
    template <typename T>
    std::shared_ptr<T> readObject(const QByteArray& className, std::uint16_t schema,
                                  const std::function<void(T&)>& readFields)
    {
        const Tag tag = readTag(className, schema);
        if (tag.kind == Tag::Null)
            return nullptr;
        if (tag.kind == Tag::Earlier)
            return std::static_pointer_cast<T>(m_loaded[tag.index].object);
        auto object = std::make_shared<T>();
        // Indexed before its fields, so the fields may refer to the object itself.
        m_loaded.push_back({className, object});
        if (readFields)
            readFields(*object);
        return object;
    }

    ArchiveReader& archive() { return m_archive; }

private:
    struct Tag
    {
        enum Kind
        {
            Null,
            Earlier,
            New
        } kind = Null;
        std::size_t index = 0; // Earlier: the object's index
    };
    struct Loaded
    {
        QByteArray className;
        std::shared_ptr<void> object; // null for a class
    };
    Tag readTag(const QByteArray& className, std::uint16_t schema);
    [[noreturn]] void fail(qint64 offset, const QString& what) const;

    ArchiveReader& m_archive;               // not owned
    std::vector<Loaded> m_loaded{Loaded{}}; // index 0 is the null tag
};
