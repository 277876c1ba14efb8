/*
 * Stores and loads the program's options as 32-bit values under keys of HKEY_CURRENT_USER, one
 * named value per variable. Each getter lists its values for readGroup, which opens the key and
 * reads them in list order. Each setter hands name and value pairs to writeGroup, which creates
 * the key when it is missing and writes them in order. Both stop with false at the first value
 * that fails, so a group can be left partly read or partly written. The output and main window
 * positions go through Load/Save wrappers that bound what is stored and what is read back.
 */
#include "RWRegistry.h"

#include "AppPaths.h"
#include "Autostart.h"

#include <QFileInfo>

#include <initializer_list>

namespace {

// One value of a group: its name and the caller's variable (32 bits, signed or not).
struct Field
{
    const char* name;
    // Points into the caller's variable, which readGroup fills in place; the braced lists built in
    // each getter's return statement keep those variables alive for the whole call.
    DWORD* value;
};

Field field(const char* name, DWORD& value)
{
    return {name, &value};
}

// BOOL and int variables hold the same 32 bits as the stored DWORD.
Field field(const char* name, std::int32_t& value)
{
    // The stored bits are copied as they are, so a stored 0xFFFFFFFF reads back into an int or
    // BOOL as -1.
    return {name, reinterpret_cast<DWORD*>(&value)};
}

QString path(const char* key)
{
    return QString::fromLatin1(key);
}

// Reads the fields in list order and returns false at the first read that fails. Fields before it
// already hold their stored values, and fields after it keep whatever the caller put there. With
// createMissingKey, an absent key is created first, so the call can then open the key and fail
// only on the missing value.
BOOL readGroup(const char* key, std::initializer_list<Field> fields, bool createMissingKey = false)
{
    CRegistry registry;
    if (createMissingKey && !registry.TryOpen(HKEY_CURRENT_USER, path(key)))
        registry.CreateKey(HKEY_CURRENT_USER, path(key));
    if (!registry.Open(HKEY_CURRENT_USER, path(key)))
        return false;
    for (const Field& f : fields) {
        if (!registry.ReadDWORD(QLatin1String(f.name), *f.value))
            return false;
    }
    return true;
}

// Creates the key when TryOpen cannot open it, then closes whichever handle that left and opens
// the key again with Open. Every writer therefore works on a handle from the same call, whether or
// not the key existed before.
bool openForWriting(CRegistry& registry, const char* key)
{
    if (!registry.TryOpen(HKEY_CURRENT_USER, path(key)))
        registry.CreateKey(HKEY_CURRENT_USER, path(key));
    registry.Close();
    return registry.Open(HKEY_CURRENT_USER, path(key));
}

// Writes the pairs in order and stops at the first failed write. Values written before it stay
// written, so false can mean the group was partly updated.
BOOL writeGroup(const char* key, std::initializer_list<std::pair<const char*, DWORD>> values)
{
    CRegistry registry;
    if (!openForWriting(registry, key))
        return false;
    for (const auto& value : values) {
        if (!registry.WriteDWORD(QLatin1String(value.first), value.second))
            return false;
    }
    return true;
}

// Keeps the 32-bit pattern: -1 is stored as 0xFFFFFFFF, and field() reads it back as -1.
DWORD dw(std::int32_t value)
{
    return static_cast<DWORD>(value);
}

const char* const kOption = CRWRegistry::OptionKey;

// The output window's stored size: the largest the save stores, and what it stores instead.
constexpr int kMaxStoredWidth = 1500;
constexpr int kMaxStoredHeight = 1300;
// 300 x 200 is what SaveOutputRect stores for an empty or oversized window, and what
// LoadOutputRect takes instead of a stored size out of range.
constexpr int kFallbackWidth = 300;
constexpr int kFallbackHeight = 200;

} // namespace

BOOL CRWRegistry::GetAutoHidePlayWindow(BOOL& hide)
{
    return readGroup(kOption, {field("AutoHidePlayWindow", hide)});
}

BOOL CRWRegistry::SetAutoHidePlayWindow(BOOL hide)
{
    return writeGroup(kOption, {{"AutoHidePlayWindow", dw(hide)}});
}

BOOL CRWRegistry::GetAutoMini(BOOL& mini)
{
    return readGroup(kOption, {field("bAutoMini", mini)});
}

BOOL CRWRegistry::SetAutoMini(BOOL mini)
{
    return writeGroup(kOption, {{"bAutoMini", dw(mini)}});
}

BOOL CRWRegistry::GetAutoOpenAndCloseSoftware(BOOL& enabled, DWORD& openTime, DWORD& closeTime)
{
    // If the flag cannot be read, neither time is read, and both keep the caller's values.
    return readGroup(kOption,
                     {field("bAutoOpenAndCloseSoftware", enabled), field("dwTimeOpenSoftware", openTime),
                      field("dwTimeCloseSoftware", closeTime)});
}

BOOL CRWRegistry::SetAutoOpenAndCloseSoftware(BOOL enabled, DWORD openTime, DWORD closeTime)
{
    return writeGroup(kOption, {{"bAutoOpenAndCloseSoftware", dw(enabled)},
                                {"dwTimeOpenSoftware", openTime},
                                {"dwTimeCloseSoftware", closeTime}});
}

BOOL CRWRegistry::GetAutoPlayProgram(BOOL& play)
{
    return readGroup(kOption, {field("m_bAutoPlayProgram", play)});
}

BOOL CRWRegistry::SetAutoPlayProgram(BOOL play)
{
    return writeGroup(kOption, {{"m_bAutoPlayProgram", dw(play)}});
}

BOOL CRWRegistry::GetAutoRestartComputer(BOOL& enabled, DWORD& time)
{
    return readGroup(kOption, {field("bAutoRestartComputer", enabled), field("dwTimeRestartComputer", time)});
}

BOOL CRWRegistry::SetAutoRestartComputer(BOOL enabled, DWORD time)
{
    return writeGroup(kOption, {{"bAutoRestartComputer", dw(enabled)}, {"dwTimeRestartComputer", time}});
}

BOOL CRWRegistry::GetAutoRestartSoftware(BOOL& enabled, DWORD& time)
{
    return readGroup(kOption, {field("bAutoRestartSoftware", enabled), field("dwTimeRestartSoftware", time)});
}

BOOL CRWRegistry::SetAutoRestartSoftware(BOOL enabled, DWORD time)
{
    return writeGroup(kOption, {{"bAutoRestartSoftware", dw(enabled)}, {"dwTimeRestartSoftware", time}});
}

BOOL CRWRegistry::GetAutoRun(BOOL& run)
{
    return readGroup(kOption, {field("AutoRun", run)});
}

BOOL CRWRegistry::SetAutoRun(BOOL run)
{
    // The entry is named after the executable's file name without its extension and runs
    // the executable's full path. Its outcome does not change the result.
    const QString executable = GetExecutablePath();
    // completeBaseName drops only the last suffix, so "app.v2.exe" gives the name "app.v2".
    const QString name = QFileInfo(executable).completeBaseName();
    // With an empty name (no executable path), no autostart entry is changed, but the option is
    // still written.
    if (!name.isEmpty())
        Autostart::setEnabled(name, executable, run != 0);
    return writeGroup(kOption, {{"AutoRun", dw(run)}});
}

BOOL CRWRegistry::GetAutoShutdownComputer(BOOL& enabled, DWORD& time)
{
    return readGroup(kOption,
                     {field("bAutoShutdownComputer", enabled), field("dwTimeShutdownComputer", time)});
}

BOOL CRWRegistry::SetAutoShutdownComputer(BOOL enabled, DWORD time)
{
    return writeGroup(kOption, {{"bAutoShutdownComputer", dw(enabled)}, {"dwTimeShutdownComputer", time}});
}

BOOL CRWRegistry::GetAutoStartNetModeSend(BOOL& start)
{
    return readGroup(kOption, {field("AutoStartNetModeSend", start)});
}

BOOL CRWRegistry::SetAutoStartNetModeSend(BOOL start)
{
    return writeGroup(kOption, {{"AutoStartNetModeSend", dw(start)}});
}

BOOL CRWRegistry::GetChildMouseMove(BOOL& movable)
{
    return readGroup(kOption, {field("ChildMouseMove", movable)});
}

BOOL CRWRegistry::SetChildMouseMove(BOOL movable)
{
    return writeGroup(kOption, {{"ChildMouseMove", dw(movable)}});
}

BOOL CRWRegistry::GetChildTop(BOOL& top)
{
    return readGroup(kOption, {field("ChildTop", top)});
}

BOOL CRWRegistry::SetChildTop(BOOL top)
{
    return writeGroup(kOption, {{"ChildTop", dw(top)}});
}

BOOL CRWRegistry::GetShowCtrl(BOOL& compact)
{
    return readGroup(kOption, {field("bShowCtrl", compact)});
}

BOOL CRWRegistry::SetShowCtrl(BOOL compact)
{
    return writeGroup(kOption, {{"bShowCtrl", dw(compact)}});
}

BOOL CRWRegistry::GetDaliyMode(BOOL& daily)
{
    return readGroup(kOption, {field("bDaliyMode", daily)});
}

BOOL CRWRegistry::SetDaliyMode(BOOL daily)
{
    return writeGroup(kOption, {{"bDaliyMode", dw(daily)}});
}

BOOL CRWRegistry::GetDoubleScreenMode(DWORD& mode)
{
    // Creates the option key when it is absent, so the key exists after this call even when the
    // value is still missing and false is returned.
    return readGroup(kOption, {field("dwDoubleScreenMode", mode)}, true);
}

BOOL CRWRegistry::SetDoubleScreenMode(DWORD mode)
{
    return writeGroup(kOption, {{"dwDoubleScreenMode", mode}});
}

BOOL CRWRegistry::GetInteractiveFrame(DWORD& frame)
{
    return readGroup(kOption, {field("dwInteractiveFrame", frame)}, true);
}

BOOL CRWRegistry::SetInteractiveFrame(const DWORD& frame)
{
    return writeGroup(kOption, {{"dwInteractiveFrame", frame}});
}

// One value name for both directions, so that what is written is what is read back.
BOOL CRWRegistry::GetNoSingelMode(DWORD& mode)
{
    return readGroup(kOption, {field("dnNoSingelMode", mode)}, true);
}

BOOL CRWRegistry::SetNoSingelMode(DWORD mode)
{
    return writeGroup(kOption, {{"dnNoSingelMode", mode}});
}

BOOL CRWRegistry::GetInteractiveMode(BOOL& on)
{
    return readGroup(kOption, {field("bInteractiveMode", on)});
}

BOOL CRWRegistry::SetInteractiveMode(BOOL on)
{
    return writeGroup(kOption, {{"bInteractiveMode", dw(on)}});
}

BOOL CRWRegistry::GetRecordFrameRate(DWORD& rate)
{
    return readGroup(kOption, {field("nRecordFrameRate", rate)});
}

BOOL CRWRegistry::SetRecordFrameRate(DWORD rate)
{
    return writeGroup(kOption, {{"nRecordFrameRate", rate}});
}

BOOL CRWRegistry::GetRecordPath(QString& recordPath)
{
    CRegistry registry;
    // Unlike the DWORD getters, this read never creates the key. The && skips the read when the
    // key cannot be opened.
    return registry.Open(HKEY_CURRENT_USER, path(kOption)) &&
           registry.ReadString(QStringLiteral("strRecordPath"), recordPath);
}

BOOL CRWRegistry::SetRecordPath(const QString& recordPath)
{
    CRegistry registry;
    return openForWriting(registry, kOption) &&
           registry.WriteString(QStringLiteral("strRecordPath"), recordPath);
}

BOOL CRWRegistry::GetRestore(BOOL& restore)
{
    return readGroup(kOption, {field("bRestore", restore)});
}

BOOL CRWRegistry::SetRestore(BOOL restore)
{
    return writeGroup(kOption, {{"bRestore", dw(restore)}});
}

BOOL CRWRegistry::GetSendQueMode(BOOL& on)
{
    return readGroup(kOption, {field("bSendQueMode", on)});
}

BOOL CRWRegistry::SetSendQueMode(BOOL on)
{
    return writeGroup(kOption, {{"bSendQueMode", dw(on)}});
}

BOOL CRWRegistry::SetManlualColse(BOOL manual)
{
    return writeGroup(kOption, {{"bManlualColse", dw(manual)}});
}

BOOL CRWRegistry::GetWndRect(int& posX, int& posY, int& width, int& height)
{
    // The value names match SetWndRect's exactly, including "Hight", so what is saved is what is
    // read.
    return readGroup(WndRectKey, {field("PosX", posX), field("PosY", posY), field("Width", width),
                                  field("Hight", height)});
}

BOOL CRWRegistry::SetWndRect(int& posX, int& posY, int& width, int& height)
{
    return writeGroup(WndRectKey,
                      {{"PosX", dw(posX)}, {"PosY", dw(posY)}, {"Width", dw(width)}, {"Hight", dw(height)}});
}

BOOL CRWRegistry::GetMainRect(int& posX, int& posY)
{
    return readGroup(MainRectKey, {field("PosX", posX), field("PosY", posY)});
}

BOOL CRWRegistry::SetMainRect(int& posX, int& posY)
{
    return writeGroup(MainRectKey, {{"PosX", dw(posX)}, {"PosY", dw(posY)}});
}

BOOL CRWRegistry::GetNetRect(int& posX, int& posY, int& width, int& height, int& card, int& frame)
{
    // Six values are read in this order, and a failure part-way leaves the later ones as the
    // caller set them.
    return readGroup(NetRectKey, {field("PosX", posX), field("PosY", posY), field("Width", width),
                                  field("Hight", height), field("nCulCard", card), field("nFrame", frame)});
}

BOOL CRWRegistry::SetNetRect(int& posX, int& posY, int& width, int& height, int& card, int& frame)
{
    return writeGroup(NetRectKey, {{"PosX", dw(posX)},
                                   {"PosY", dw(posY)},
                                   {"Width", dw(width)},
                                   {"Hight", dw(height)},
                                   {"nCulCard", dw(card)},
                                   {"nFrame", dw(frame)}});
}

BOOL CRWRegistry::GetColorSeq(int& c1, int& c2, int& c3, int& c4)
{
    return readGroup(ColorSeqKey, {field("C1", c1), field("C2", c2), field("C3", c3), field("C4", c4)});
}

BOOL CRWRegistry::SetColorSeq(int& c1, int& c2, int& c3, int& c4)
{
    return writeGroup(ColorSeqKey, {{"C1", dw(c1)}, {"C2", dw(c2)}, {"C3", dw(c3)}, {"C4", dw(c4)}});
}

// Starts from 100,100 to 400,300 (300 x 200). That rectangle is returned unchanged when any of the
// four values cannot be read.
RECT CRWRegistry::LoadOutputRect()
{
    RECT rect;
    rect.left = 100;
    rect.top = 100;
    rect.right = 400;
    rect.bottom = 300;
    int posX = 0;
    int posY = 0;
    int width = 0;
    int height = 0;
    if (!GetWndRect(posX, posY, width, height))
        return rect;
    // A position past 1280 x 1024 goes back to 100,100, while negative positions are kept. Stored
    // 1400,50 becomes 100,100.
    if (posX > 1280 || posY > 1024) {
        posX = 100;
        posY = 100;
    }
    // A size the save never stores (an edited option) is read as the save would have stored
    // it: the window is never made of any size the option names, nor its edge past 32 bits.
    if (width < 0 || width > kMaxStoredWidth || height < 0 || height > kMaxStoredHeight) {
        width = kFallbackWidth;
        height = kFallbackHeight;
    }
    // Example: stored 50, 60, 1600, 900 has a width over 1500, so the size becomes 300 x 200 and
    // the rect is 50,60 to 350,260.
    rect.left = posX;
    rect.top = posY;
    rect.right = posX + width;
    rect.bottom = posY + height;
    return rect;
}

// An empty or inverted rectangle is stored as 0,0 with 300 x 200. An oversized one keeps its
// position but stores 300 x 200: 10,20 to 2010,820 is 2000 wide, so 10, 20, 300, 200 is stored.
BOOL CRWRegistry::SaveOutputRect(const RECT& screen)
{
    int posX = screen.left;
    int posY = screen.top;
    int width = screen.right - screen.left;
    int height = screen.bottom - screen.top;
    if (width <= 0 || height <= 0) {
        posX = 0;
        posY = 0;
        width = kFallbackWidth;
        height = kFallbackHeight;
    } else if (width > kMaxStoredWidth || height > kMaxStoredHeight) {
        width = kFallbackWidth;
        height = kFallbackHeight;
    }
    return SetWndRect(posX, posY, width, height);
}

POINT CRWRegistry::LoadMainPosition(const RECT& output)
{
    // Defaults to 50 pixels right of the output rectangle's right edge, level with its bottom.
    POINT position;
    position.x = output.right + 50;
    position.y = output.bottom;
    int posX = position.x;
    int posY = position.y;
    // GetMainRect can fill posX and still fail on posY; position is only updated on success, so
    // both coordinates then keep their defaults.
    if (GetMainRect(posX, posY)) {
        position.x = posX;
        position.y = posY;
    }
    return position;
}

BOOL CRWRegistry::SaveMainPosition(int left, int top)
{
    // Each coordinate is checked on its own, and one outside 0..1500 becomes 100: (-20, 700) is
    // stored as (100, 700).
    const auto clamp = [](int value) { return value < 0 || value > 1500 ? 100 : value; };
    int posX = clamp(left);
    int posY = clamp(top);
    return SetMainRect(posX, posY);
}
