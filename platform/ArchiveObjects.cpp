/*
 * Writes and checks the class library's object and class tags. The writer gives each new class and
 * each new object the next index. It writes a new class in full, writes an object already seen as
 * just its index, and calls the field writer only for a new object. The reader decodes a tag and
 * checks it against the expected class and schema and against what it has read so far. It records
 * each new class so its indices stay in step with the writer's, and readObject then records the
 * new object itself.
 */
#include "ArchiveObjects.h"

namespace {

constexpr std::uint16_t kNullTag = 0;
constexpr std::uint16_t kBigTag = 0x7FFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;
constexpr int kClassNameLimit = 64; // with its terminator, as the class library keeps it

} // namespace

void ArchiveObjectWriter::writeIndex(std::uint32_t index, std::uint32_t classBit)
{
    // Index 0x7FFF and above takes the long form, because 0x7FFF itself marks that form. In the
    // short form any nonzero class bit becomes 0x8000, so class index 3 is written as 0x8003 and
    // object index 3 as 0x0003.
    if (index < kBigTag) {
        m_archive.writeUInt16(static_cast<std::uint16_t>(index | (classBit ? kClassTag : 0)));
        return;
    }
    m_archive.writeUInt16(kBigTag);
    m_archive.writeUInt32(index | classBit);
}

void ArchiveObjectWriter::writeObject(const void* object, const QByteArray& className, std::uint16_t schema,
                                      const std::function<void()>& writeFields)
{
    if (!object) {
        m_archive.writeUInt16(kNullTag);
        return;
    }
    // An object already stored is written only as its index, so its fields appear once however
    // often it is referenced.
    const auto known = m_objects.find(object);
    if (known != m_objects.end()) {
        writeIndex(known->second, 0);
        return;
    }
    // Classes are looked up by name with a linear search.
    auto knownClass = m_classes.begin();
    while (knownClass != m_classes.end() && knownClass->first != className)
        ++knownClass;
    if (knownClass != m_classes.end()) {
        writeIndex(knownClass->second, kBigClassTag);
    } else {
        // A new class takes the next index before its object does. The first object of a class
        // gets class index 1 and object index 2. A second object of that class is then written as
        // 0x8001 and gets index 3.
        m_archive.writeUInt16(kNewClassTag);
        m_archive.writeUInt16(schema);
        m_archive.writeUInt16(static_cast<std::uint16_t>(className.size()));
        m_archive.writeBytes(className);
        m_classes.emplace_back(className, m_nextIndex++);
    }
    // The object is indexed before its fields are written, so a field that refers back to it is
    // stored as a reference.
    m_objects.emplace(object, m_nextIndex++);
    if (writeFields)
        writeFields();
}

void ArchiveObjectReader::fail(qint64 offset, const QString& what) const
{
    throw ArchiveError(ArchiveError::Kind::BadFormat, offset, what);
}

ArchiveObjectReader::Tag ArchiveObjectReader::readTag(const QByteArray& className, std::uint16_t schema)
{
    const qint64 at = m_archive.position();
    // The 16-bit form moves its class bit 0x8000 up to 0x80000000 and keeps the low 15 bits. So
    // 0x8001 becomes class reference 1, while 0xFFFF becomes 0x80007FFF and is then recognised by
    // the word itself.
    const std::uint16_t word = m_archive.readUInt16();
    std::uint32_t tag = word == kBigTag
                            ? m_archive.readUInt32()
                            : (std::uint32_t(word & kClassTag) << 16) | (word & ~kClassTag & 0xFFFF);
    Tag result;
    if (!(tag & kBigClassTag)) {
        // Tag 0, in either width, is the null object.
        if (tag == 0)
            return result;
        // An object reference must name an index that holds an object (not a class) of the
        // expected class.
        if (tag >= m_loaded.size() || !m_loaded[tag].object)
            fail(at, QStringLiteral("object reference %1 to nothing read before").arg(tag));
        if (m_loaded[tag].className != className)
            fail(at, QStringLiteral("object reference %1 to a %2, not a %3")
                         .arg(tag)
                         .arg(QString::fromLatin1(m_loaded[tag].className), QString::fromLatin1(className)));
        result.kind = Tag::Earlier;
        result.index = tag;
        return result;
    }
    if (word == kNewClassTag) {
        const std::uint16_t storedSchema = m_archive.readUInt16();
        const std::uint16_t length = m_archive.readUInt16();
        // Names of 64 characters or more are rejected before any of their bytes are read.
        if (length >= kClassNameLimit)
            fail(at, QStringLiteral("class name of %1 characters").arg(length));
        const QByteArray name = m_archive.readBytes(length);
        if (name != className)
            fail(at, QStringLiteral("class %1 where a %2 belongs")
                         .arg(QString::fromLatin1(name), QString::fromLatin1(className)));
        if (storedSchema != schema)
            fail(at, QStringLiteral("%1 of schema %2, not %3")
                         .arg(QString::fromLatin1(name))
                         .arg(storedSchema)
                         .arg(schema));
        // The class takes an index with no object, matching the index the writer gave it.
        m_loaded.push_back({name, nullptr});
    } else {
        const std::uint32_t index = tag & ~kBigClassTag;
        // A class reference must name an index that holds a class, not an object or the null entry
        // at index 0.
        if (index == 0 || index >= m_loaded.size() || m_loaded[index].object)
            fail(at, QStringLiteral("class reference %1 to nothing read before").arg(index));
        if (m_loaded[index].className != className)
            fail(at,
                 QStringLiteral("class %1 where a %2 belongs")
                     .arg(QString::fromLatin1(m_loaded[index].className), QString::fromLatin1(className)));
    }
    // A new object follows in both branches; readObject records it at the next index.
    result.kind = Tag::New;
    return result;
}
