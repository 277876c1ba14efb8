#pragma once

#include "WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

using DWORD = std::uint32_t;

// The roots the program names. The user's options live in the option store; the machine
// root is only named for the automatic-start entry, which CRWRegistry::SetAutoRun keeps as a
// desktop autostart file, so keys under it cannot be opened here.
enum class RegistryRoot
{
    CurrentUser,
    LocalMachine
};
constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;

struct POINT
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The collections a binary option value may hold, under the names the option code uses.
using CByteArray = std::vector<std::uint8_t>;
using CWordArray = std::vector<std::uint16_t>;
using CDWordArray = std::vector<DWORD>;
using CStringArray = std::vector<QString>;
using CStringList = QStringList;

// One open key of the user's option store with typed reads and writes. Every operation
// returns TRUE on success and FALSE otherwise, never throws and never shows anything.
// One object belongs to one thread; the store underneath may be shared.
class CRegistry
{
public:
    explicit CRegistry(RegistryRoot root = HKEY_LOCAL_MACHINE);
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;
    virtual ~CRegistry();

    BOOL Open(RegistryRoot root, const QString& subKey);
    // Opens without remembering the path; records status only when it fails.
    BOOL TryOpen(RegistryRoot root, const QString& subKey);
    BOOL OpenSubKey(const QString& subKey);
    BOOL CreateKey(RegistryRoot root, const QString& subKey);
    void Close();
    BOOL DeleteValue(const QString& name);
    BOOL DeleteKey(RegistryRoot root, const QString& subKey);
    BOOL ValueExists(const QString& name);

    // On failure the output keeps what it held.
    BOOL ReadDWORD(const QString& name, DWORD& value);
    BOOL WriteDWORD(const QString& name, DWORD value);
    // Reads at most 99 characters (200 bytes with the terminator); a longer value fails.
    BOOL ReadString(const QString& name, QString& value);
    BOOL WriteString(const QString& name, const QString& value);
    // A point as a five-element number array {x, y, 0, 0, 0} in its archive form.
    BOOL ReadPoint(const QString& name, POINT& point);
    BOOL WritePoint(const QString& name, const POINT& point);
    // A rectangle as the array {top, bottom, left, right, 0} in its archive form.
    BOOL ReadRect(const QString& name, RECT& rect);
    BOOL WriteRect(const QString& name, const RECT& rect);
    // A collection as a binary value in its archive form: the element count (16 bits, or
    // 0xFFFF and 32 bits), then the elements (bytes, 16- or 32-bit little-endian numbers, or
    // strings in the UTF-16 form). A value holds at most kArrayLimit bytes: a longer
    // collection is not written, and a longer value, a value of another type or a damaged
    // one is not read; either way the caller's collection stays as it was. A read collection
    // holds exactly the elements stored.
    static constexpr int kArrayLimit = 4096;
    BOOL ReadArray(const QString& name, CByteArray& array);
    BOOL ReadArray(const QString& name, CDWordArray& array);
    BOOL ReadArray(const QString& name, CStringArray& array);
    BOOL ReadArray(const QString& name, CStringList& list);
    BOOL ReadArray(const QString& name, CWordArray& array);
    BOOL WriteArray(const QString& name, const CByteArray& array);
    BOOL WriteArray(const QString& name, const CDWordArray& array);
    BOOL WriteArray(const QString& name, const CStringArray& array);
    BOOL WriteArray(const QString& name, const CStringList& list);
    BOOL WriteArray(const QString& name, const CWordArray& array);

    bool isOpen() const { return m_open; }
    const QString& subKeyPath() const { return m_subKeyPath; }
    long lastResult() const { return m_lastResult; }

private:
    bool openKey(RegistryRoot root, const QString& subKey);
    void record(bool ok, DWORD type, DWORD size);
    // Reads the archived number array of a point or rectangle; needs at least `minimum` elements.
    bool readNumbers(const QString& name, int minimum, std::int32_t (&numbers)[5]);
    bool writeNumbers(const QString& name, const std::int32_t (&numbers)[5]);
    // The stored bytes of a collection value, or nothing when it may not be read.
    std::optional<QByteArray> readArrayBytes(const QString& name);
    bool writeArrayBytes(const QString& name, const QByteArray& bytes);
    // Loads a collection with `load` into a new one and hands it over only when all was read.
    template <typename Collection, typename Load>
    BOOL readCollection(const QString& name, Collection& out, Load load);

    long m_lastResult = 0;
    DWORD m_lastType = 0;
    DWORD m_lastSize = 0;
    bool m_open = false;
    QString m_key;        // the open key's full path in the store
    QString m_subKeyPath; // the path given to the last Open
};
