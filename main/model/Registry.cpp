#include "Registry.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "OptionStore.h"

namespace {

// Status codes as the option callers knew them.
constexpr long kSuccess = 0;
constexpr long kNotFound = 2;
constexpr long kMoreData = 234;
constexpr long kFailure = 1;

constexpr DWORD kTypeString = 1;
constexpr DWORD kTypeBinary = 3;
constexpr DWORD kTypeDWord = 4;

constexpr int kStringLimit = 99; // 200 bytes with the terminator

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
        const std::uint32_t count = reader.readCount(4);
        // Too few elements is refused instead of read past; the caller's value stays.
        if (count < static_cast<std::uint32_t>(minimum)) {
            m_lastResult = kFailure;
            return false;
        }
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
