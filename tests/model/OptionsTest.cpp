/*
 * Tests the CRWRegistry option getters and setters and the CRegistry key object, both backed by
 * OptionStore, which each test points at its own temporary folder. XDG_CONFIG_HOME is redirected
 * too, so the autostart desktop entry is written there. singleValueOptions and groupOptions reduce
 * each getter and setter to DWORD values, so one loop can check the default left by a missing
 * value, the stored name and value, and reading back. Other tests check the clamping in
 * LoadOutputRect and LoadMainPosition. The rest cover binary values: RECT and POINT layouts,
 * archive-form collections, the 4096-byte limit, and refused damaged values.
 */
#include "AppPaths.h"
#include "ArchiveWriter.h"
#include "OptionStore.h"
#include "RWRegistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {

// Every test works on an option store and an autostart folder of its own.
class Options : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // OptionStore is a single instance, so its folder must be set before any getter runs;
        // TearDown sets it back to an empty folder.
        OptionStore::setFolder(m_dir.path() + QStringLiteral("/store"));
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        // The autostart entry is written under XDG_CONFIG_HOME, so pointing it into the temporary
        // folder keeps SetAutoRun off the user's own configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
    }
    void TearDown() override
    {
        OptionStore::setFolder(QString());
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    static OptionStore& store() { return OptionStore::instance(); }
    // Reads the value straight from the store, not through CRWRegistry, so the stored name and
    // number are checked apart from the getter.
    static std::optional<quint32> stored(const char* key, const char* name)
    {
        return store().readDWord(QLatin1String(key), QLatin1String(name));
    }

    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
};

// Key path of most single options; the trailing backslash is part of the path as every caller
// passes it.
const char* const kOption = "Software\\Tavisco\\Option\\";

// One option value: where it lives, the default its callers use when it is missing, and its
// getter and setter reduced to one 32-bit value.
struct OptionCase
{
    const char* key;
    const char* name;
    // The value the caller holds before calling get; a get that finds nothing must leave it
    // unchanged.
    DWORD missingDefault;
    std::function<BOOL(DWORD&)> get;
    std::function<BOOL(DWORD)> set;
};

template <typename T> std::function<BOOL(DWORD&)> getter(BOOL (*get)(T&))
{
    // The DWORD goes in as the caller's default and comes back cast from T, so a failed get still
    // returns the default; for BOOL and DWORD the casts keep the number.
    return [get](DWORD& value) {
        T v = static_cast<T>(value);
        const BOOL ok = get(v);
        value = static_cast<DWORD>(v);
        return ok;
    };
}

template <typename T> std::function<BOOL(DWORD)> setter(BOOL (*set)(T))
{
    return [set](DWORD value) { return set(static_cast<T>(value)); };
}

std::vector<OptionCase> singleValueOptions()
{
    using R = CRWRegistry;
    return {
        {kOption, "AutoHidePlayWindow", 0, getter(&R::GetAutoHidePlayWindow),
         setter(&R::SetAutoHidePlayWindow)},
        {kOption, "bAutoMini", 0, getter(&R::GetAutoMini), setter(&R::SetAutoMini)},
        {kOption, "m_bAutoPlayProgram", 0, getter(&R::GetAutoPlayProgram), setter(&R::SetAutoPlayProgram)},
        {kOption, "AutoRun", 0, getter(&R::GetAutoRun), setter(&R::SetAutoRun)},
        {kOption, "AutoStartNetModeSend", 0, getter(&R::GetAutoStartNetModeSend),
         setter(&R::SetAutoStartNetModeSend)},
        {kOption, "ChildMouseMove", 0, getter(&R::GetChildMouseMove), setter(&R::SetChildMouseMove)},
        {kOption, "ChildTop", 0, getter(&R::GetChildTop), setter(&R::SetChildTop)},
        {kOption, "bShowCtrl", 0, getter(&R::GetShowCtrl), setter(&R::SetShowCtrl)},
        {kOption, "bDaliyMode", 0, getter(&R::GetDaliyMode), setter(&R::SetDaliyMode)},
        {kOption, "dwDoubleScreenMode", 0, getter(&R::GetDoubleScreenMode), setter(&R::SetDoubleScreenMode)},
        {kOption, "dwInteractiveFrame", 2, getter(&R::GetInteractiveFrame),
         [](DWORD value) { return R::SetInteractiveFrame(value); }},
        {kOption, "dnNoSingelMode", 0, getter(&R::GetNoSingelMode), setter(&R::SetNoSingelMode)},
        {kOption, "bInteractiveMode", 0, getter(&R::GetInteractiveMode), setter(&R::SetInteractiveMode)},
        {kOption, "nRecordFrameRate", 0, getter(&R::GetRecordFrameRate), setter(&R::SetRecordFrameRate)},
        {kOption, "bRestore", 0, getter(&R::GetRestore), setter(&R::SetRestore)},
        {kOption, "bSendQueMode", 0, getter(&R::GetSendQueMode), setter(&R::SetSendQueMode)},
    };
}

// A group of values read and written together: names in order and the callers' defaults.
struct GroupCase
{
    const char* key;
    std::vector<const char*> names;
    std::vector<DWORD> missingDefaults;
    std::function<BOOL(std::vector<DWORD>&)> get;
    std::function<BOOL(std::vector<DWORD>)> set;
};

std::vector<GroupCase> groupOptions()
{
    using R = CRWRegistry;
    // Views a DWORD slot of the vector as int or BOOL, so a getter taking int& or BOOL& writes
    // straight into the element.
    auto i = [](DWORD& v) -> int& { return reinterpret_cast<int&>(v); };
    auto b = [](DWORD& v) -> BOOL& { return reinterpret_cast<BOOL&>(v); };
    return {
        {kOption,
         {"bAutoOpenAndCloseSoftware", "dwTimeOpenSoftware", "dwTimeCloseSoftware"},
         {0, 0, 0},
         [b](std::vector<DWORD>& v) { return R::GetAutoOpenAndCloseSoftware(b(v[0]), v[1], v[2]); },
         [](std::vector<DWORD> v) { return R::SetAutoOpenAndCloseSoftware(BOOL(v[0]), v[1], v[2]); }},
        {kOption,
         {"bAutoRestartComputer", "dwTimeRestartComputer"},
         {0, 0},
         [b](std::vector<DWORD>& v) { return R::GetAutoRestartComputer(b(v[0]), v[1]); },
         [](std::vector<DWORD> v) { return R::SetAutoRestartComputer(BOOL(v[0]), v[1]); }},
        {kOption,
         {"bAutoRestartSoftware", "dwTimeRestartSoftware"},
         {0, 0},
         [b](std::vector<DWORD>& v) { return R::GetAutoRestartSoftware(b(v[0]), v[1]); },
         [](std::vector<DWORD> v) { return R::SetAutoRestartSoftware(BOOL(v[0]), v[1]); }},
        {kOption,
         {"bAutoShutdownComputer", "dwTimeShutdownComputer"},
         {0, 0},
         [b](std::vector<DWORD>& v) { return R::GetAutoShutdownComputer(b(v[0]), v[1]); },
         [](std::vector<DWORD> v) { return R::SetAutoShutdownComputer(BOOL(v[0]), v[1]); }},
        {"Software\\Tavisco\\WndRect\\",
         {"PosX", "PosY", "Width", "Hight"},
         {100, 100, 300, 200},
         [i](std::vector<DWORD>& v) { return R::GetWndRect(i(v[0]), i(v[1]), i(v[2]), i(v[3])); },
         [i](std::vector<DWORD> v) { return R::SetWndRect(i(v[0]), i(v[1]), i(v[2]), i(v[3])); }},
        {"Software\\Tavisco\\MainRect\\",
         {"PosX", "PosY"},
         {450, 300},
         [i](std::vector<DWORD>& v) { return R::GetMainRect(i(v[0]), i(v[1])); },
         [i](std::vector<DWORD> v) { return R::SetMainRect(i(v[0]), i(v[1])); }},
        {"Software\\Tavisco\\NetRect\\",
         {"PosX", "PosY", "Width", "Hight", "nCulCard", "nFrame"},
         {0, 0, 0, 0, 0, 0},
         [i](std::vector<DWORD>& v) {
             return R::GetNetRect(i(v[0]), i(v[1]), i(v[2]), i(v[3]), i(v[4]), i(v[5]));
         },
         [i](std::vector<DWORD> v) {
             return R::SetNetRect(i(v[0]), i(v[1]), i(v[2]), i(v[3]), i(v[4]), i(v[5]));
         }},
        {"Software\\Tavisco\\ColorSeq\\",
         {"C1", "C2", "C3", "C4"},
         {0, 1, 2, 4},
         [i](std::vector<DWORD>& v) { return R::GetColorSeq(i(v[0]), i(v[1]), i(v[2]), i(v[3])); },
         [i](std::vector<DWORD> v) { return R::SetColorSeq(i(v[0]), i(v[1]), i(v[2]), i(v[3])); }},
    };
}

} // namespace

TEST_F(Options, EachValueKeepsItsDefaultWhenMissingAndRoundTripsUnderItsName)
{
    for (const OptionCase& option : singleValueOptions()) {
        SCOPED_TRACE(option.name);
        // Starting each option from a removed key makes the first get a missing-value read.
        store().deleteKey(QLatin1String(option.key));
        DWORD value = option.missingDefault;
        EXPECT_FALSE(option.get(value));
        EXPECT_EQ(value, option.missingDefault);

        EXPECT_TRUE(option.set(7));
        // The value lands under the name in the table, e.g. 7 under "bDaliyMode" for SetDaliyMode.
        EXPECT_EQ(stored(option.key, option.name), std::optional<quint32>(7));
        value = option.missingDefault;
        EXPECT_TRUE(option.get(value));
        EXPECT_EQ(value, 7u);
    }
    // SetManlualColse has no getter in the table, so only its stored value is checked.
    EXPECT_TRUE(CRWRegistry::SetManlualColse(1));
    EXPECT_EQ(stored(kOption, "bManlualColse"), std::optional<quint32>(1));
}

TEST_F(Options, GroupsReadInOrderAndStopAtTheFirstMissingValue)
{
    for (const GroupCase& group : groupOptions()) {
        SCOPED_TRACE(group.names.front());
        // The groups do not remove their keys first; their names differ, so a fresh store still
        // lacks every value.
        std::vector<DWORD> values = group.missingDefaults;
        EXPECT_FALSE(group.get(values));
        EXPECT_EQ(values, group.missingDefaults);

        std::vector<DWORD> written;
        for (std::size_t k = 0; k < group.names.size(); ++k)
            written.push_back(static_cast<DWORD>(11 + k));
        ASSERT_TRUE(group.set(written));
        for (std::size_t k = 0; k < group.names.size(); ++k)
            EXPECT_EQ(stored(group.key, group.names[k]), std::optional<quint32>(written[k]))
                << group.names[k];
        values = group.missingDefaults;
        EXPECT_TRUE(group.get(values));
        EXPECT_EQ(values, written);

        // With the second value gone the first is already stored, the rest keep the defaults.
        store().deleteValue(QLatin1String(group.key), QLatin1String(group.names[1]));
        values = group.missingDefaults;
        EXPECT_FALSE(group.get(values));
        EXPECT_EQ(values[0], written[0]);
        for (std::size_t k = 1; k < values.size(); ++k)
            EXPECT_EQ(values[k], group.missingDefaults[k]);
    }
}

TEST_F(Options, OnlyThreeGettersCreateTheOptionKey)
{
    BOOL flag = 0;
    DWORD number = 0;
    QString text;
    CRWRegistry::GetAutoRun(flag);
    CRWRegistry::GetRestore(flag);
    CRWRegistry::GetRecordPath(text);
    CRWRegistry::GetAutoRestartSoftware(flag, number);
    // Failed reads through these four getters leave the option key uncreated.
    EXPECT_FALSE(store().keyExists(QLatin1String(kOption)));

    // Three getters of the same type, each expected to create the key even though its value is
    // missing and the call fails.
    for (auto get : {&CRWRegistry::GetDoubleScreenMode, &CRWRegistry::GetInteractiveFrame,
                     &CRWRegistry::GetNoSingelMode}) {
        store().deleteKey(QLatin1String(kOption));
        // 2 must survive the failed read unchanged.
        number = 2;
        EXPECT_FALSE(get(number));
        EXPECT_EQ(number, 2u);
        EXPECT_TRUE(store().keyExists(QLatin1String(kOption)));
    }
}

TEST_F(Options, RecordPathOfAHundredCharactersReadsAsMissing)
{
    // 99 characters still reads back; 100 is stored by SetRecordPath but refused by GetRecordPath,
    // which then keeps the caller's value.
    const QString fits(99, QLatin1Char('p'));
    ASSERT_TRUE(CRWRegistry::SetRecordPath(fits));
    EXPECT_EQ(store().readString(QLatin1String(kOption), QStringLiteral("strRecordPath")), fits);
    QString read = QStringLiteral("default");
    EXPECT_TRUE(CRWRegistry::GetRecordPath(read));
    EXPECT_EQ(read, fits);

    ASSERT_TRUE(CRWRegistry::SetRecordPath(QString(100, QLatin1Char('p'))));
    read = QStringLiteral("default");
    EXPECT_FALSE(CRWRegistry::GetRecordPath(read));
    EXPECT_EQ(read, QStringLiteral("default"));
}

TEST_F(Options, AutoRunWritesTheDesktopEntryAndTheOption)
{
    const QString executable = GetExecutablePath();
    // The entry is named after the running executable, e.g. /config/autostart/app.desktop for an
    // executable called app.
    const QString entry = m_dir.path() + QStringLiteral("/config/autostart/") +
                          QFileInfo(executable).completeBaseName() + QStringLiteral(".desktop");
    ASSERT_TRUE(CRWRegistry::SetAutoRun(1));
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_EQ(stored(kOption, "AutoRun"), std::optional<quint32>(1));
    ASSERT_TRUE(CRWRegistry::SetAutoRun(0));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(stored(kOption, "AutoRun"), std::optional<quint32>(0));

    // An entry that cannot be written does not change the result.
    QFile blocker(m_dir.path() + QStringLiteral("/config/autostart"));
    // A plain file named autostart leaves no room for the autostart folder, so the entry cannot be
    // written; SetAutoRun still returns true and stores the option.
    QDir(m_dir.path() + QStringLiteral("/config")).removeRecursively();
    QDir().mkpath(m_dir.path() + QStringLiteral("/config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_TRUE(CRWRegistry::SetAutoRun(1));
    EXPECT_EQ(stored(kOption, "AutoRun"), std::optional<quint32>(1));
}

TEST_F(Options, OutputRectangleDefaultsAndClamps)
{
    // With nothing stored, the WndRect defaults x 100, y 100, width 300, height 200 give the
    // rectangle 100, 100, 400, 300.
    EXPECT_EQ(CRWRegistry::LoadOutputRect(), (RECT{100, 100, 400, 300}));

    const struct
    {
        RECT saved;
        RECT loaded;
    } cases[] = {
        {{10, 20, 330, 260}, {10, 20, 330, 260}},
        {{0, 0, 0, 0}, {0, 0, 300, 200}},          // empty: 0,0 with 300 by 200
        {{50, 60, 40, 100}, {0, 0, 300, 200}},     // negative width is empty too
        {{5, 6, 5 + 1501, 106}, {5, 6, 305, 206}}, // too wide: 300 by 200 in place
        {{5, 6, 105, 6 + 1301}, {5, 6, 305, 206}}, // too high
        {{5, 6, 5 + 1500, 6 + 1300}, {5, 6, 1505, 1306}},
        {{1281, 20, 1381, 120}, {100, 100, 200, 200}}, // placed beyond 1280: moved to 100,100
        {{20, 1025, 120, 1125}, {100, 100, 200, 200}}, // beyond 1024
        {{1280, 1024, 1380, 1124}, {1280, 1024, 1380, 1124}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(CRWRegistry::SaveOutputRect(c.saved));
        EXPECT_EQ(CRWRegistry::LoadOutputRect(), c.loaded) << c.saved.left << "," << c.saved.top;
    }

    // Sizes no save stores, written into the options by hand: read as the save stores them.
    const struct
    {
        int x, y, width, height;
        RECT loaded;
    } edited[] = {
        {10, 20, 1500, 1300, {10, 20, 1510, 1320}},
        {10, 20, 0, 0, {10, 20, 10, 20}},
        {10, 20, 1501, 100, {10, 20, 310, 220}},
        {10, 20, 100, 1301, {10, 20, 310, 220}},
        {10, 20, -5, 100, {10, 20, 310, 220}},
        {1000, 20, 2147483647, 2147483647, {1000, 20, 1300, 220}}, // its edge beyond 32 bits
        {-2147483647 - 1, 20, 100, -2147483647 - 1, {-2147483647 - 1, 20, -2147483647 - 1 + 300, 220}},
    };
    for (auto c : edited) {
        ASSERT_TRUE(CRWRegistry::SetWndRect(c.x, c.y, c.width, c.height));
        EXPECT_EQ(CRWRegistry::LoadOutputRect(), c.loaded) << c.width << " x " << c.height;
    }
}

TEST_F(Options, MainWindowPositionDefaultsAndClamps)
{
    const RECT output{100, 100, 400, 300};
    // With nothing stored, the MainRect defaults 450 and 300 are returned.
    const POINT fallback = CRWRegistry::LoadMainPosition(output);
    EXPECT_EQ(fallback.x, 450);
    EXPECT_EQ(fallback.y, 300);

    const struct
    {
        int left, top, x, y;
    } cases[] = {{0, 0, 0, 0},
                 {1500, 1500, 1500, 1500},
                 {-1, 20, 100, 20},
                 {20, 1501, 20, 100},
                 {-300, 4000, 100, 100}};
    for (const auto& c : cases) {
        ASSERT_TRUE(CRWRegistry::SaveMainPosition(c.left, c.top));
        const POINT position = CRWRegistry::LoadMainPosition(output);
        EXPECT_EQ(position.x, c.x) << c.left;
        EXPECT_EQ(position.y, c.y) << c.top;
    }
}

TEST_F(Options, RectanglesAndPointsAreStoredAsFiveNumberArrays)
{
    CRegistry registry;
    ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, QLatin1String(kOption)));
    ASSERT_TRUE(registry.WriteRect(QStringLiteral("r"), RECT{1, 2, 3, 4}));
    ASSERT_TRUE(registry.WritePoint(QStringLiteral("p"), POINT{-1, 9}));

    // Five 32-bit little-endian numbers after a 16-bit count; a POINT, below, holds x and y
    // followed by three zeros, and -1 is stored as ffffffff.
    QByteArray rect = QByteArray::fromHex("0500"); // element count 5
    rect += QByteArray::fromHex("02000000");       // [0] top
    rect += QByteArray::fromHex("04000000");       // [1] bottom
    rect += QByteArray::fromHex("01000000");       // [2] left
    rect += QByteArray::fromHex("03000000");       // [3] right
    rect += QByteArray::fromHex("00000000");       // [4] 0
    EXPECT_EQ(store().readBinary(QLatin1String(kOption), QStringLiteral("r"))->toHex(), rect.toHex());
    QByteArray point = QByteArray::fromHex("0500"
                                           "ffffffff"
                                           "09000000"
                                           "00000000"
                                           "00000000"
                                           "00000000");
    EXPECT_EQ(store().readBinary(QLatin1String(kOption), QStringLiteral("p"))->toHex(), point.toHex());

    RECT readRect;
    ASSERT_TRUE(registry.ReadRect(QStringLiteral("r"), readRect));
    EXPECT_EQ(readRect, (RECT{1, 2, 3, 4}));
    POINT readPoint;
    ASSERT_TRUE(registry.ReadPoint(QStringLiteral("p"), readPoint));
    EXPECT_EQ(readPoint.x, -1);
    EXPECT_EQ(readPoint.y, 9);

    // Too few elements, a cut array or another type is refused and leaves the caller's value.
    const QByteArray bad[] = {QByteArray::fromHex("0300"
                                                  "01000000"
                                                  "02000000"
                                                  "03000000"),
                              QByteArray::fromHex("0500"
                                                  "01000000"),
                              QByteArray()};
    for (const QByteArray& bytes : bad) {
        ASSERT_TRUE(store().writeBinary(QLatin1String(kOption), QStringLiteral("r"), bytes));
        RECT kept{7, 7, 7, 7};
        EXPECT_FALSE(registry.ReadRect(QStringLiteral("r"), kept));
        EXPECT_EQ(kept, (RECT{7, 7, 7, 7}));
    }
    ASSERT_TRUE(store().writeBinary(QLatin1String(kOption), QStringLiteral("p"),
                                    QByteArray::fromHex("0100"
                                                        "05000000")));
    POINT keptPoint{3, 3};
    EXPECT_FALSE(registry.ReadPoint(QStringLiteral("p"), keptPoint));
    EXPECT_EQ(keptPoint.x, 3);
    // A 32-bit number instead of binary bytes is refused as well.
    store().writeDWord(QLatin1String(kOption), QStringLiteral("p"), 5);
    EXPECT_FALSE(registry.ReadPoint(QStringLiteral("p"), keptPoint));
}

TEST_F(Options, KeysOpenOnlyWhenTheyExist)
{
    CRegistry registry;
    DWORD value = 42;
    // Open fails for a key that does not exist, and it does not create it.
    EXPECT_FALSE(registry.Open(HKEY_CURRENT_USER, QLatin1String(kOption)));
    // With no key open, reads and writes fail and the caller's value stays 42.
    EXPECT_FALSE(registry.ReadDWORD(QStringLiteral("x"), value));
    EXPECT_FALSE(registry.WriteDWORD(QStringLiteral("x"), 1)); // nothing open
    EXPECT_EQ(value, 42u);
    // The machine root has no store here.
    EXPECT_FALSE(registry.CreateKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\X")));

    ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Tavisco")));
    ASSERT_TRUE(registry.CreateKey(HKEY_CURRENT_USER, QLatin1String(kOption)));
    // The parent path ends in a backslash and the subkey is then opened by its relative name.
    ASSERT_TRUE(registry.Open(HKEY_CURRENT_USER, QStringLiteral("Software\\Tavisco\\")));
    ASSERT_TRUE(registry.OpenSubKey(QStringLiteral("Option")));
    EXPECT_TRUE(registry.WriteDWORD(QStringLiteral("markIndex"), 1));
    EXPECT_TRUE(registry.ValueExists(QStringLiteral("MARKINDEX"))); // names ignore case
    EXPECT_TRUE(registry.ReadDWORD(QStringLiteral("markindex"), value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(registry.DeleteValue(QStringLiteral("markIndex")));
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("markIndex")));
    registry.Close();
    // After Close no key is open, so writing fails again.
    EXPECT_FALSE(registry.WriteDWORD(QStringLiteral("markIndex"), 1));
}

TEST_F(Options, UnreadableValuesGiveTheDefaults)
{
    // A value of another type reads as missing.
    ASSERT_TRUE(store().createKey(QLatin1String(kOption)));
    // A string "1" where a number belongs: the getter treats it as missing and keeps 0, and the
    // output rectangle keeps its defaults.
    ASSERT_TRUE(store().writeString(QLatin1String(kOption), QStringLiteral("bRestore"), QStringLiteral("1")));
    BOOL restore = 0;
    EXPECT_FALSE(CRWRegistry::GetRestore(restore));
    EXPECT_EQ(restore, 0);
    EXPECT_EQ(CRWRegistry::LoadOutputRect(), (RECT{100, 100, 400, 300}));

    // A store file that is not a store at all: every option keeps its default.
    const QString folder = m_dir.path() + QStringLiteral("/broken");
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + OptionStore::fileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Twelve bytes that are not a store file; after setFolder, each getter leaves its default.
    // Only the value is checked, not the result of get.
    file.write("\x00\xff{ not json", 12);
    file.close();
    OptionStore::setFolder(folder);
    for (const OptionCase& option : singleValueOptions()) {
        DWORD value = option.missingDefault;
        option.get(value);
        EXPECT_EQ(value, option.missingDefault) << option.name;
    }
}

// ---- collections as binary values ----

class OptionArrays : public Options
{
protected:
    void SetUp() override
    {
        Options::SetUp();
        // Creating the key leaves m_registry open on it, which WriteArray and ReadArray need.
        ASSERT_TRUE(m_registry.CreateKey(HKEY_CURRENT_USER, QLatin1String(kOption)));
    }
    QByteArray storedBytes(const char* name) const
    {
        // "missing" is returned when no binary value exists, so an absent value can be compared
        // like any other.
        return store()
            .readBinary(QLatin1String(kOption), QLatin1String(name))
            .value_or(QByteArray("missing"));
    }
    void storeBytes(const char* name, const QByteArray& bytes)
    {
        // Writes bytes as given, bypassing WriteArray, so damaged or other encodings can be fed to
        // ReadArray.
        ASSERT_TRUE(store().writeBinary(QLatin1String(kOption), QLatin1String(name), bytes));
    }

    CRegistry m_registry;
};

TEST_F(OptionArrays, EachCollectionIsStoredInItsArchiveFormAndReadBack)
{
    const CByteArray bytes = {0x01, 0x02, 0xFF};
    const CWordArray words = {0x0001, 0xABCD};
    const CDWordArray dwords = {1, 0x12345678};
    const CStringArray strings = {QStringLiteral("A"), QStringLiteral(u"中")};
    const CStringList list = {QString(), QStringLiteral("ab")};
    ASSERT_TRUE(m_registry.WriteArray(QStringLiteral("bytes"), bytes));
    ASSERT_TRUE(m_registry.WriteArray(QStringLiteral("words"), words));
    ASSERT_TRUE(m_registry.WriteArray(QStringLiteral("dwords"), dwords));
    ASSERT_TRUE(m_registry.WriteArray(QStringLiteral("strings"), strings));
    ASSERT_TRUE(m_registry.WriteArray(QStringLiteral("list"), list));

    const struct
    {
        const char* name;
        QByteArray expected;
    } golden[] = {
        // count 3, then the bytes as they are
        {"bytes", QByteArray::fromHex("0300"
                                      "0102ff")},
        // count 2, then 16-bit little-endian numbers
        {"words", QByteArray::fromHex("0200"
                                      "0100"
                                      "cdab")},
        // count 2, then 32-bit little-endian numbers
        {"dwords", QByteArray::fromHex("0200"
                                       "01000000"
                                       "78563412")},
        // count 2, then each string: tag ff, marker fffe, length in units, UTF-16LE text
        {"strings", QByteArray::fromHex("0200"
                                        "fffeff"
                                        "01"
                                        "4100"
                                        "fffeff"
                                        "01"
                                        "2d4e")},
        // a list the same way, in order; the empty string has length 0
        {"list", QByteArray::fromHex("0200"
                                     "fffeff"
                                     "00"
                                     "fffeff"
                                     "02"
                                     "61006200")},
    };
    for (const auto& g : golden)
        EXPECT_EQ(storedBytes(g.name).toHex(), g.expected.toHex()) << g.name;

    // What is read is exactly what was stored, whatever the caller's collection held before.
    CByteArray readBytes = {9, 9, 9, 9, 9};
    CWordArray readWords;
    CDWordArray readDWords = {7};
    CStringArray readStrings = {QStringLiteral("old")};
    CStringList readList = {QStringLiteral("old"), QStringLiteral("older")};
    ASSERT_TRUE(m_registry.ReadArray(QStringLiteral("bytes"), readBytes));
    ASSERT_TRUE(m_registry.ReadArray(QStringLiteral("words"), readWords));
    ASSERT_TRUE(m_registry.ReadArray(QStringLiteral("dwords"), readDWords));
    ASSERT_TRUE(m_registry.ReadArray(QStringLiteral("strings"), readStrings));
    ASSERT_TRUE(m_registry.ReadArray(QStringLiteral("list"), readList));
    EXPECT_EQ(readBytes, bytes);
    EXPECT_EQ(readWords, words);
    EXPECT_EQ(readDWords, dwords);
    EXPECT_EQ(readStrings, strings);
    EXPECT_EQ(readList, list);

    // Strings stored in the 8-bit form (length, code-page bytes) read as well.
    storeBytes("narrow", QByteArray::fromHex("0200"
                                             "02"
                                             "6869"
                                             "02"
                                             "d6d0"));
    CStringList narrow;
    ASSERT_TRUE(m_registry.ReadArray(QStringLiteral("narrow"), narrow));
    EXPECT_EQ(narrow, (CStringList{QStringLiteral("hi"), QStringLiteral(u"中")}));
}

TEST_F(OptionArrays, ValuesOfAtMost4096BytesAreWrittenAndRead)
{
    // A count of 4094 and its bytes fill 4096 bytes exactly; one byte more does not fit.
    const CByteArray fits(4094, 0x5A);
    ASSERT_TRUE(m_registry.WriteArray(QStringLiteral("fits"), fits));
    EXPECT_EQ(storedBytes("fits").size(), 4096);
    CByteArray read;
    ASSERT_TRUE(m_registry.ReadArray(QStringLiteral("fits"), read));
    EXPECT_EQ(read, fits);

    const CByteArray tooLong(4095, 0x5A);
    EXPECT_FALSE(m_registry.WriteArray(QStringLiteral("long"), tooLong));
    EXPECT_EQ(storedBytes("long"), QByteArray("missing"));
    // A longer value already in the store is not read.
    storeBytes("long", QByteArray::fromHex("ff0f") + QByteArray(4095, 'x'));
    CByteArray kept = {1};
    EXPECT_FALSE(m_registry.ReadArray(QStringLiteral("long"), kept));
    EXPECT_EQ(kept, CByteArray{1});
    // 2049 numbers of 16 bits are 4100 bytes.
    EXPECT_FALSE(m_registry.WriteArray(QStringLiteral("words"), CWordArray(2049, 1)));
    // 2047 numbers are 2 + 4094 = 4096 bytes and fit.
    EXPECT_TRUE(m_registry.WriteArray(QStringLiteral("words"), CWordArray(2047, 1)));
}

TEST_F(OptionArrays, RefusedValuesLeaveTheCollectionAsItWas)
{
    const struct
    {
        const char* what;
        QByteArray bytes;
        // Bytes damaged for one kind of element may be whole for another.
        bool badForNumbers;
        bool badForStrings;
    } damaged[] = {
        {"empty value", QByteArray(), true, true},
        {"count cut short", QByteArray::fromHex("03"), true, true},
        {"fewer numbers than counted",
         QByteArray::fromHex("0300"
                             "01000000"),
         true, false},
        {"huge count with nothing behind it",
         QByteArray::fromHex("ffff"
                             "ffffff7f"),
         true, true},
        {"string cut short",
         QByteArray::fromHex("0100"
                             "fffeff"
                             "05"
                             "4100"),
         false, true},
    };
    for (const auto& d : damaged) {
        storeBytes("v", d.bytes);
        CDWordArray dwords = {5, 6};
        CStringList list = {QStringLiteral("kept")};
        CStringArray strings = {QStringLiteral("kept")};
        if (d.badForNumbers) {
            EXPECT_FALSE(m_registry.ReadArray(QStringLiteral("v"), dwords)) << d.what;
            EXPECT_EQ(dwords, (CDWordArray{5, 6})) << d.what;
        }
        // Bytes that are whole as strings are not checked as strings.
        if (!d.badForStrings)
            continue;
        EXPECT_FALSE(m_registry.ReadArray(QStringLiteral("v"), list)) << d.what;
        EXPECT_FALSE(m_registry.ReadArray(QStringLiteral("v"), strings)) << d.what;
        EXPECT_EQ(list, CStringList{QStringLiteral("kept")}) << d.what;
        EXPECT_EQ(strings, CStringArray{QStringLiteral("kept")}) << d.what;
    }

    // A value of another type, a missing value and a closed key are refused alike.
    ASSERT_TRUE(store().writeDWord(QLatin1String(kOption), QStringLiteral("number"), 3));
    CWordArray words = {4};
    // A 32-bit number value and an absent name are both refused.
    EXPECT_FALSE(m_registry.ReadArray(QStringLiteral("number"), words));
    EXPECT_FALSE(m_registry.ReadArray(QStringLiteral("absent"), words));
    m_registry.Close();
    // After Close, writes and reads fail alike, and words still holds its 4.
    EXPECT_FALSE(m_registry.WriteArray(QStringLiteral("closed"), words));
    EXPECT_FALSE(m_registry.ReadArray(QStringLiteral("number"), words));
    EXPECT_EQ(words, CWordArray{4});
}
