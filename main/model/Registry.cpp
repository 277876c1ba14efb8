/*
 * Implements CRegistry on the OptionStore singleton: only the current-user root can be opened,
 * created or deleted, and an open key is just a remembered path with an open flag. Every operation
 * ends in record(), which keeps a status code with the type and byte size of the value touched;
 * some failures then overwrite that status with a sharper code. Points, rectangles and collections
 * are binary values in the ArchiveWriter form, parsed into temporaries that reach the caller only
 * when the whole value was read.
 */
#include "Registry.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "OptionStore.h"

namespace {

// Status codes as the option callers knew them.
constexpr long kSuccess = 0;
// record() sets kNotFound for every failure; callers overwrite it afterwards with kFailure or
// kMoreData where the cause is known.
constexpr long kNotFound = 2;
constexpr long kMoreData = 234;
constexpr long kFailure = 1;

constexpr DWORD kTypeString = 1;
constexpr DWORD kTypeBinary = 3;
constexpr DWORD kTypeDWord = 4;

constexpr int kStringLimit = 99; // 200 bytes with the terminator

// Puts exactly one backslash between parent and child unless parent is empty: "A\B" and "A\B\"
// with "C" both give "A\B\C".
QString joinKey(const QString& parent, const QString& child)
{
    QString key = parent;
    if (!key.isEmpty() && !key.endsWith(QLatin1Char('\\')))
        key += QLatin1Char('\\');
    return key + child;
}

} // namespace

CRegistry::CRegistry(RegistryRoot root)
{
    Q_UNUSED(root) // every open names its own root
}

CRegistry::~CRegistry()
{
    Close();
}

bool CRegistry::openKey(RegistryRoot root, const QString& subKey)
{
    // The key must already exist; nothing is created. On failure m_key and m_open are left as they
    // were, so a key opened before stays open.
    if (root != HKEY_CURRENT_USER || !OptionStore::instance().keyExists(subKey))
        return false;
    m_key = subKey;
    m_open = true;
    return true;
}

void CRegistry::record(bool ok, DWORD type, DWORD size)
{
    m_lastResult = ok ? kSuccess : kNotFound;
    m_lastType = type;
    m_lastSize = size;
}

BOOL CRegistry::Open(RegistryRoot root, const QString& subKey)
{
    // The path is remembered before the open is tried, so subKeyPath() names the last requested
    // key even when that open failed.
    m_subKeyPath = subKey;
    const bool ok = openKey(root, subKey);
    record(ok, 0, 0);
    return ok;
}

BOOL CRegistry::TryOpen(RegistryRoot root, const QString& subKey)
{
    const bool ok = openKey(root, subKey);
    if (!ok)
        record(false, 0, 0);
    return ok;
}

BOOL CRegistry::OpenSubKey(const QString& subKey)
{
    // Needs an open key. The child path is joined onto it and, on success, replaces it, so later
    // reads address the child and the parent is no longer open.
    const bool ok = m_open && openKey(HKEY_CURRENT_USER, joinKey(m_key, subKey));
    record(ok, 0, 0);
    return ok;
}

BOOL CRegistry::CreateKey(RegistryRoot root, const QString& subKey)
{
    const bool ok = root == HKEY_CURRENT_USER && OptionStore::instance().createKey(subKey);
    if (ok) {
        m_key = subKey;
        m_open = true;
    }
    record(ok, 0, 0);
    // A failed create reports kFailure rather than the kNotFound that record() set.
    if (!ok)
        m_lastResult = kFailure;
    return ok;
}

void CRegistry::Close()
{
    m_open = false;
    m_key.clear();
}

BOOL CRegistry::DeleteValue(const QString& name)
{
    const bool ok = m_open && OptionStore::instance().deleteValue(m_key, name);
    record(ok, 0, 0);
    return ok;
}

BOOL CRegistry::DeleteKey(RegistryRoot root, const QString& subKey)
{
    // Works by root and path alone, whether or not a key is open, and leaves m_key and m_open
    // untouched even when the open key is the one deleted.
    const bool ok = root == HKEY_CURRENT_USER && OptionStore::instance().deleteKey(subKey);
    record(ok, 0, 0);
    return ok;
}

BOOL CRegistry::ValueExists(const QString& name)
{
    const bool ok = m_open && OptionStore::instance().valueExists(m_key, name);
    record(ok, 0, 0);
    return ok;
}

BOOL CRegistry::ReadDWORD(const QString& name, DWORD& value)
{
    // Without an open key no read is tried. On a miss the caller's value stays and type and size
    // are recorded as 0.
    const auto read = m_open ? OptionStore::instance().readDWord(m_key, name) : std::nullopt;
    record(read.has_value(), read ? kTypeDWord : 0, read ? 4 : 0);
    if (read)
        value = *read;
    return read.has_value();
}

BOOL CRegistry::WriteDWORD(const QString& name, DWORD value)
{
    const bool ok = m_open && OptionStore::instance().writeDWord(m_key, name, value);
    record(ok, kTypeDWord, 4);
    return ok;
}

BOOL CRegistry::ReadString(const QString& name, QString& value)
{
    const auto read = m_open ? OptionStore::instance().readString(m_key, name) : std::nullopt;
    if (!read) {
        record(false, 0, 0);
        return false;
    }
    // Size in bytes as UTF-16 with a terminator: 99 characters give 200, while 100 characters give
    // 202 and are refused with kMoreData, leaving the caller's string untouched.
    const DWORD size = static_cast<DWORD>((read->size() + 1) * 2);
    if (read->size() > kStringLimit) {
        record(false, kTypeString, size);
        m_lastResult = kMoreData;
        return false;
    }
    record(true, kTypeString, size);
    value = *read;
    return true;
}

BOOL CRegistry::WriteString(const QString& name, const QString& value)
{
    const bool ok = m_open && OptionStore::instance().writeString(m_key, name, value);
    record(ok, kTypeString, static_cast<DWORD>((value.size() + 1) * 2));
    return ok;
}

bool CRegistry::readNumbers(const QString& name, int minimum, std::int32_t (&numbers)[5])
{
    const auto stored = m_open ? OptionStore::instance().readBinary(m_key, name) : std::nullopt;
    record(stored.has_value(), stored ? kTypeBinary : 0, stored ? static_cast<DWORD>(stored->size()) : 0);
    if (!stored)
        return false;
    try {
        ArchiveReader reader(*stored);
        // Each element is a 32-bit number, so 4 is the element size handed to the reader.
        const std::uint32_t count = reader.readCount(4);
        // Too few elements is refused instead of read past; the caller's value stays.
        if (count < static_cast<std::uint32_t>(minimum)) {
            m_lastResult = kFailure;
            return false;
        }
        // Every stored element is read but only the first five are kept: a count of 7 fills
        // numbers[0] to numbers[4] and drops the last two, while a count of 3 leaves numbers[3]
        // and numbers[4] at zero.
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::int32_t number = reader.readInt32();
            if (i < 5)
                numbers[i] = number;
        }
    } catch (const ArchiveError&) {
        m_lastResult = kFailure;
        return false;
    }
    return true;
}

bool CRegistry::writeNumbers(const QString& name, const std::int32_t (&numbers)[5])
{
    ArchiveWriter writer;
    // Always five elements, whatever the point or rectangle uses, so anything written here meets
    // readNumbers' minimum.
    writer.writeCount(5);
    for (std::int32_t number : numbers)
        writer.writeInt32(number);
    const bool ok = m_open && OptionStore::instance().writeBinary(m_key, name, writer.data());
    record(ok, kTypeBinary, static_cast<DWORD>(writer.size()));
    return ok;
}

BOOL CRegistry::ReadPoint(const QString& name, POINT& point)
{
    std::int32_t numbers[5] = {};
    if (!readNumbers(name, 2, numbers))
        return false;
    // Only the first two elements are used, so a stored rectangle read as a point gives its top
    // and bottom.
    point.x = numbers[0];
    point.y = numbers[1];
    return true;
}

BOOL CRegistry::WritePoint(const QString& name, const POINT& point)
{
    const std::int32_t numbers[5] = {point.x, point.y, 0, 0, 0};
    return writeNumbers(name, numbers);
}

BOOL CRegistry::ReadRect(const QString& name, RECT& rect)
{
    std::int32_t numbers[5] = {};
    if (!readNumbers(name, 4, numbers))
        return false;
    // The array order is top, bottom, left, right, matching WriteRect below; changing either order
    // misreads values already stored.
    rect.top = numbers[0];
    rect.bottom = numbers[1];
    rect.left = numbers[2];
    rect.right = numbers[3];
    return true;
}

BOOL CRegistry::WriteRect(const QString& name, const RECT& rect)
{
    const std::int32_t numbers[5] = {rect.top, rect.bottom, rect.left, rect.right, 0};
    return writeNumbers(name, numbers);
}

// ---- collections ----

std::optional<QByteArray> CRegistry::readArrayBytes(const QString& name)
{
    const auto stored = m_open ? OptionStore::instance().readBinary(m_key, name) : std::nullopt;
    record(stored.has_value(), stored ? kTypeBinary : 0, stored ? static_cast<DWORD>(stored->size()) : 0);
    if (!stored)
        return std::nullopt;
    // A value that exists but exceeds kArrayLimit is not parsed and reports kMoreData; its type
    // and size were already recorded.
    if (stored->size() > kArrayLimit) {
        m_lastResult = kMoreData;
        return std::nullopt;
    }
    return stored;
}

bool CRegistry::writeArrayBytes(const QString& name, const QByteArray& bytes)
{
    // A longer value could never be read back: it is refused rather than stored.
    const bool fits = bytes.size() <= kArrayLimit;
    const bool ok = m_open && fits && OptionStore::instance().writeBinary(m_key, name, bytes);
    // The size is recorded even when the value was refused, so an oversized write leaves
    // lastResult at kMoreData along with its byte count.
    record(ok, kTypeBinary, static_cast<DWORD>(bytes.size()));
    if (!fits)
        m_lastResult = kMoreData;
    return ok;
}

template <typename Collection, typename Load>
BOOL CRegistry::readCollection(const QString& name, Collection& out, Load load)
{
    const std::optional<QByteArray> stored = readArrayBytes(name);
    if (!stored)
        return false;
    // Parsing into a fresh collection means an ArchiveError partway leaves `out` unchanged; only a
    // full read is moved over.
    Collection loaded;
    try {
        ArchiveReader reader(*stored);
        load(reader, loaded);
    } catch (const ArchiveError&) {
        m_lastResult = kFailure;
        return false;
    }
    out = std::move(loaded);
    return true;
}

namespace {

template <typename Number> void loadNumbers(ArchiveReader& reader, std::vector<Number>& numbers)
{
    // The element width is passed as the per-element size, and the vector reserves the count up
    // front.
    const std::uint32_t count = reader.readCount(sizeof(Number));
    numbers.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The width picks the archive read: 1 byte for CByteArray, 2 for CWordArray and 4 for
        // CDWordArray, matching storeNumbers below.
        if constexpr (sizeof(Number) == 1)
            numbers.push_back(reader.readUInt8());
        else if constexpr (sizeof(Number) == 2)
            numbers.push_back(reader.readUInt16());
        else
            numbers.push_back(reader.readUInt32());
    }
}

template <typename Number> QByteArray storeNumbers(const std::vector<Number>& numbers)
{
    ArchiveWriter writer;
    writer.writeCount(static_cast<std::uint32_t>(numbers.size()));
    for (const Number number : numbers) {
        if constexpr (sizeof(Number) == 1)
            writer.writeUInt8(number);
        else if constexpr (sizeof(Number) == 2)
            writer.writeUInt16(number);
        else
            writer.writeUInt32(number);
    }
    return writer.data();
}

template <typename Strings> void loadStrings(ArchiveReader& reader, Strings& strings)
{
    const std::uint32_t count = reader.readCount(1); // the shortest string is one byte
    for (std::uint32_t i = 0; i < count; ++i)
        strings.push_back(reader.readString());
}

template <typename Strings> QByteArray storeStrings(const Strings& strings)
{
    ArchiveWriter writer;
    writer.writeCount(static_cast<std::uint32_t>(strings.size()));
    for (const QString& text : strings)
        writer.writeString(text);
    return writer.data();
}

} // namespace

BOOL CRegistry::ReadArray(const QString& name, CByteArray& array)
{
    // Each overload picks the loader by element type; readCollection supplies the fresh collection
    // and the size limit.
    return readCollection(name, array, loadNumbers<std::uint8_t>);
}

BOOL CRegistry::ReadArray(const QString& name, CDWordArray& array)
{
    return readCollection(name, array, loadNumbers<DWORD>);
}

BOOL CRegistry::ReadArray(const QString& name, CWordArray& array)
{
    return readCollection(name, array, loadNumbers<std::uint16_t>);
}

BOOL CRegistry::ReadArray(const QString& name, CStringArray& array)
{
    return readCollection(name, array, loadStrings<CStringArray>);
}

BOOL CRegistry::ReadArray(const QString& name, CStringList& list)
{
    return readCollection(name, list, loadStrings<CStringList>);
}

BOOL CRegistry::WriteArray(const QString& name, const CByteArray& array)
{
    // storeNumbers deduces its element width from the vector, so each collection is written in the
    // width its ReadArray overload reads.
    return writeArrayBytes(name, storeNumbers(array));
}

BOOL CRegistry::WriteArray(const QString& name, const CDWordArray& array)
{
    return writeArrayBytes(name, storeNumbers(array));
}

BOOL CRegistry::WriteArray(const QString& name, const CWordArray& array)
{
    return writeArrayBytes(name, storeNumbers(array));
}

BOOL CRegistry::WriteArray(const QString& name, const CStringArray& array)
{
    return writeArrayBytes(name, storeStrings(array));
}

BOOL CRegistry::WriteArray(const QString& name, const CStringList& list)
{
    return writeArrayBytes(name, storeStrings(list));
}
