/*
 * Tests a store that keeps nested keys and typed values (dword, string, binary) in one JSON file,
 * and a helper that writes and removes an autostart desktop entry. Key paths are
 * backslash-separated, and key and value names match whatever their case. A key must be made with
 * createKey before values go under it. A change that succeeds is already in the file, so a second
 * store on the same path sees it. A file that cannot be read, or is not a regular file within the
 * size bound, is moved aside and reported through keptAside and loadError rather than written
 * over.
 */
#include "OptionStore.h"
#include "Autostart.h"
#include "ReadOnlyFolder.h"
#include "StandInFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The trailing separator is allowed: the store takes a key path with or without leading or
// trailing backslashes as the same key, as the case test shows.
const QString kOption = QStringLiteral("Software\\Tavisco\\Option\\");

class OptionStoreTest : public ::testing::Test
{
protected:
    // Every store here uses this one name in m_dir, so tests that empty and remake the folder can
    // put their content there first.
    QString path() const { return m_dir.filePath(QStringLiteral("options.json")); }
    // A new temporary folder for each test, removed with its contents afterwards, so no test sees
    // another's file.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(OptionStoreTest, FirstRunHasNoKeysAndWritesNeedTheKey)
{
    OptionStore store(path());
    EXPECT_FALSE(store.keyExists(kOption));
    // A missing key or value gives an empty result, tested as false; it is compared with a number
    // only where one is expected.
    EXPECT_FALSE(store.readDWord(kOption, QStringLiteral("AutoRun")));
    // A value cannot be written before its key exists, and nothing is written then.
    EXPECT_FALSE(store.writeDWord(kOption, QStringLiteral("markIndex"), 1));
    // The refused write leaves no file at all: the file appears with the first change the store
    // can make.
    EXPECT_FALSE(QFile::exists(path()));

    ASSERT_TRUE(store.createKey(kOption));
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software\\Tavisco"))); // parents are created too
    EXPECT_TRUE(store.writeDWord(kOption, QStringLiteral("markIndex"), 1));
    EXPECT_EQ(store.readDWord(kOption, QStringLiteral("markIndex")), 1u);
}

TEST_F(OptionStoreTest, ValuesOfEveryTypeSurviveAReload)
{
    {
        OptionStore store(path());
        ASSERT_TRUE(store.createKey(kOption));
        // 0xFFFFFFFF is the largest 32-bit value, so it shows a dword comes back from JSON with
        // neither sign nor truncation.
        ASSERT_TRUE(store.writeDWord(kOption, QStringLiteral("dwTimeOpenSoftware"), 0xFFFFFFFFu));
        ASSERT_TRUE(
            store.writeString(kOption, QStringLiteral("strRecordPath"), QStringLiteral("D:\\录像\\a.rgb")));
        // The explicit length of 4 keeps the embedded zero bytes, which a plain C string would cut
        // off.
        ASSERT_TRUE(store.writeBinary(kOption, QStringLiteral("Rect"), QByteArray("\x05\x00\xFF\x00", 4)));
    }
    // The first store is gone by now, so everything read here comes from the file.
    OptionStore reloaded(path());
    EXPECT_EQ(reloaded.readDWord(kOption, QStringLiteral("dwTimeOpenSoftware")), 0xFFFFFFFFu);
    EXPECT_EQ(reloaded.readString(kOption, QStringLiteral("strRecordPath")),
              QStringLiteral("D:\\录像\\a.rgb"));
    EXPECT_EQ(reloaded.readBinary(kOption, QStringLiteral("Rect")), QByteArray("\x05\x00\xFF\x00", 4));
    // A read of another type finds nothing rather than a converted value.
    EXPECT_FALSE(reloaded.readDWord(kOption, QStringLiteral("strRecordPath")));
    EXPECT_EQ(reloaded.valueType(kOption, QStringLiteral("Rect")), OptionStore::ValueType::Binary);
}

TEST_F(OptionStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    OptionStore store(path());
    ASSERT_TRUE(store.createKey(QStringLiteral("Software\\Tavisco\\WndRect")));
    // Another case and a trailing separator, then a leading one on the read below: all reach the
    // key made above.
    ASSERT_TRUE(store.writeDWord(QStringLiteral("SOFTWARE\\tavisco\\wndrect\\"), QStringLiteral("PosX"), 5));
    EXPECT_EQ(store.readDWord(QStringLiteral("\\software\\TAVISCO\\WndRect"), QStringLiteral("posx")), 5u);
    // POSX replaces the value stored as PosX rather than adding a second one, and the file keeps
    // the first spelling.
    ASSERT_TRUE(store.writeDWord(QStringLiteral("Software\\Tavisco\\WndRect"), QStringLiteral("POSX"), 6));
    EXPECT_EQ(store.readDWord(QStringLiteral("Software\\Tavisco\\WndRect"), QStringLiteral("PosX")), 6u);

    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("\"PosX\""));
    EXPECT_FALSE(stored.contains("POSX"));
}

TEST_F(OptionStoreTest, DeletingValuesAndKeys)
{
    OptionStore store(path());
    ASSERT_TRUE(store.createKey(kOption));
    ASSERT_TRUE(store.writeDWord(kOption, QStringLiteral("bRestore"), 1));
    // Deleting also matches names whatever their case.
    EXPECT_TRUE(store.deleteValue(kOption, QStringLiteral("BRESTORE")));
    EXPECT_FALSE(store.valueExists(kOption, QStringLiteral("bRestore")));
    // Deleting what is not there again reports false.
    EXPECT_FALSE(store.deleteValue(kOption, QStringLiteral("bRestore")));

    // A key with sub-keys is not deleted; a leaf key is.
    EXPECT_FALSE(store.deleteKey(QStringLiteral("Software\\Tavisco")));
    EXPECT_TRUE(store.deleteKey(kOption));
    EXPECT_FALSE(store.keyExists(kOption));
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software\\Tavisco")));
}

TEST_F(OptionStoreTest, AnUnreadableFileIsKeptAsideNotOverwritten)
{
    // Broken JSON, and valid JSON whose "keys" is an array rather than an object: both count as
    // unreadable.
    for (const QByteArray& content : {QByteArray("{ not json"), QByteArray("{\"keys\": [1, 2]}")}) {
        // Each round starts from an empty folder, so exactly one set-aside file can be found
        // below.
        QDir(m_dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        OptionStore store(path());
        EXPECT_FALSE(store.keyExists(kOption));
        // Creating a key succeeds in spite of the bad file, because that file was moved out of the
        // way first.
        ASSERT_TRUE(store.createKey(kOption)); // the next change starts a new file
        // Only the prefix of the set-aside name is relied on.
        const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("options.json.unreadable-*")});
        ASSERT_EQ(aside.size(), 1);
        // The store says where the file went, so the program can tell the operator.
        EXPECT_EQ(store.keptAside(), m_dir.filePath(aside.front()));
        QFile kept(m_dir.filePath(aside.front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The set-aside file holds the bad content byte for byte.
        EXPECT_EQ(kept.readAll(), content);
    }
    // A readable store was kept nowhere.
    EXPECT_TRUE(OptionStore(path()).keptAside().isEmpty());
}

// A FIFO or an oversized file in the store's place is not read: the store starts empty,
// says why, and the thing is moved aside whole before anything is written.
TEST_F(OptionStoreTest, OnlyARegularFileWithinTheBoundIsRead)
{
    using namespace std::chrono_literals;
    struct Case
    {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* reason;
    };
    // 3 << 29 is 1,610,612,736 bytes, 1.5 GiB, beyond the store's default bound.
    const Case cases[] = {
        {"FIFO", [](const QString& p) { return makeFifo(p); }, "FIFO"},
        {"1.5 GiB", [](const QString& p) { return makeSparseFile(p, qint64(3) << 29); }, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        ASSERT_TRUE(c.make(path()));
        std::unique_ptr<OptionStore> store;
        // Opening a FIFO for reading waits for a writer, so building the store is timed; a
        // constructor still running after ten seconds fails the case as blocked.
        ASSERT_TRUE(returnsWithin(10s, [&] { store = std::make_unique<OptionStore>(path()); })) << "blocked";
        EXPECT_TRUE(store->loadError().contains(path())) << store->loadError().toStdString();
        EXPECT_TRUE(store->loadError().contains(QLatin1String(c.reason))) << store->loadError().toStdString();
        // The thing is moved aside even though nothing has been written yet.
        EXPECT_FALSE(store->keptAside().isEmpty());
        EXPECT_TRUE(QFileInfo(store->keptAside()).exists());
        EXPECT_FALSE(store->keyExists(kOption));
    }
}

TEST_F(OptionStoreTest, AnUnreadableFileThatCannotBeMovedIsNeverOverwritten)
{
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/options.json");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("{ not json");
    }
    {
        ReadOnlyFolder locked(folder);
        // Where the folder cannot be made read-only here, the test is skipped with the reason
        // ReadOnlyFolder gives.
        if (!locked.active())
            GTEST_SKIP() << locked.reason().toStdString();
        // Built while the folder is read-only, so the bad file cannot be moved aside.
        OptionStore store(file);
        locked.release();
        EXPECT_TRUE(store.keptAside().isEmpty());
        // A store that could not move its bad file stays unwritable for as long as it lives.
        EXPECT_FALSE(store.writable());
        // Even with the folder open again, nothing is written over the file.
        EXPECT_FALSE(store.createKey(kOption));
    }
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("{ not json"));
}

TEST_F(OptionStoreTest, NumbersNoDWordHoldsAreSkipped)
{
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Out of range (-1e300, and 4294967296, one past the largest dword), a fraction and a
        // string are each skipped; 4294967295 and 0, the two ends of the range, are kept.
        file.write(R"({"keys": {"Software\\Tavisco\\Option": {
            "huge": {"type": "dword", "data": -1e300}, "over": {"type": "dword", "data": 4294967296},
            "half": {"type": "dword", "data": 1.5}, "text": {"type": "dword", "data": "7"},
            "top": {"type": "dword", "data": 4294967295}, "zero": {"type": "dword", "data": 0}}}})");
    }
    OptionStore store(path());
    // The key itself still loads though some of its values do not.
    ASSERT_TRUE(store.keyExists(kOption));
    for (const char* skipped : {"huge", "over", "half", "text"})
        EXPECT_FALSE(store.valueExists(kOption, QLatin1String(skipped))) << skipped;
    EXPECT_EQ(store.readDWord(kOption, QStringLiteral("top")), 0xFFFFFFFFu);
    EXPECT_EQ(store.readDWord(kOption, QStringLiteral("zero")), 0u);
}

TEST_F(OptionStoreTest, AFailedSaveChangesNothing)
{
    // The store's folder is a file, so nothing can be saved there.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // No folder can be made under a file, so every save fails.
    OptionStore store(blocker + QStringLiteral("/options.json"));
    EXPECT_FALSE(store.createKey(kOption));
    // The failed change is not kept in memory either.
    EXPECT_FALSE(store.keyExists(kOption));
}

// The writer never makes a file that the next start would refuse (here with a bound of 4 KiB):
// a store near the bound is still read after a change, its file rewritten as compactly as it
// came, and a change that would take the file beyond the bound is not made, the file staying
// as it was.
TEST_F(OptionStoreTest, AChangeIsNeverSavedInAFileTheNextStartRefuses)
{
    // Passed as the second constructor argument, in place of the default bound.
    constexpr qint64 kBound = 4096;
    // 60 values: 2.3 KiB in the compact form, about 6 KiB indented.
    QByteArray json = "{\"keys\":{\"Software\\\\Tavisco\\\\Option\":{";
    // Each value is like "value59":{"data":59,"type":"dword"}, 36 bytes; 50 two-digit and 10
    // one-digit values, 49 commas and the 41 bytes around them come to about 2230 bytes.
    for (int i = 0; i < 60; ++i)
        json += (i > 0 ? "," : "") + QByteArray("\"value") + QByteArray::number(i) +
                "\":{\"data\":" + QByteArray::number(i) + ",\"type\":\"dword\"}";
    json += "}}}";
    // At least 100 bytes are left below the bound, so the small AutoRun change still fits.
    ASSERT_LT(json.size(), kBound - 100);
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(json), json.size());
    }
    {
        OptionStore store(path(), kBound);
        ASSERT_TRUE(store.loadError().isEmpty()) << store.loadError().toStdString();
        ASSERT_TRUE(store.writeDWord(kOption, QStringLiteral("AutoRun"), 1));
        // About 2230 bytes plus 2000 characters of string pass 4096, so this change is refused.
        EXPECT_FALSE(
            store.writeString(kOption, QStringLiteral("strRecordPath"), QString(2000, QLatin1Char('x'))));
        // The refused change is taken back in memory too, not only kept out of the file.
        EXPECT_FALSE(store.readString(kOption, QStringLiteral("strRecordPath"))) << "the change is undone";
        EXPECT_TRUE(store.writeDWord(kOption, QStringLiteral("ChildTop"), 1)) << "later changes are saved";
    }
    // The file never went over the bound, so the next start reads it without error and keeps
    // nothing aside.
    OptionStore next(path(), kBound);
    EXPECT_TRUE(next.loadError().isEmpty()) << next.loadError().toStdString();
    EXPECT_TRUE(next.keptAside().isEmpty());
    EXPECT_EQ(next.readDWord(kOption, QStringLiteral("AutoRun")), 1u);
    EXPECT_EQ(next.readDWord(kOption, QStringLiteral("ChildTop")), 1u);
    EXPECT_EQ(next.readDWord(kOption, QStringLiteral("value59")), 59u);
}

TEST_F(OptionStoreTest, ProcessWideStoreFollowsTheFolderTestsSet)
{
    // The process-wide instance takes its file from the folder set most recently.
    OptionStore::setFolder(m_dir.path());
    EXPECT_EQ(OptionStore::instance().filePath(), path());
    ASSERT_TRUE(OptionStore::instance().createKey(kOption));
    EXPECT_TRUE(QFile::exists(path()));
    // Setting an empty folder goes back to the default path, so later users of the instance do not
    // write into this temporary folder.
    OptionStore::setFolder(QString());
    EXPECT_NE(OptionStore::instance().filePath(), path());
}

TEST(Autostart, EntryIsWrittenAndRemoved)
{
    QTemporaryDir dir;
    // The space in the path checks that the Exec line quotes it.
    const QString program = QStringLiteral("/opt/led display/Corvane");
    // The last argument is the folder the entry is written to and looked for in.
    ASSERT_TRUE(Autostart::setEnabled(QStringLiteral("Corvane"), program, true, dir.path()));
    EXPECT_TRUE(Autostart::isEnabled(QStringLiteral("Corvane"), dir.path()));

    QFile entry(Autostart::entryPath(QStringLiteral("Corvane"), dir.path()));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/led display/Corvane\"\n")));
    entry.close();

    ASSERT_TRUE(Autostart::setEnabled(QStringLiteral("Corvane"), program, false, dir.path()));
    EXPECT_FALSE(Autostart::isEnabled(QStringLiteral("Corvane"), dir.path()));
    // Disabling an entry that is already gone still succeeds.
    EXPECT_TRUE(Autostart::setEnabled(QStringLiteral("Corvane"), program, false, dir.path())); // already gone

    QString error;
    // A name holding a parent-folder step is refused.
    EXPECT_FALSE(Autostart::setEnabled(QStringLiteral("../x"), program, true, dir.path(), &error));
    // A program given as a bare name, not a full path, is refused, and this call leaves its reason
    // in error.
    EXPECT_FALSE(Autostart::setEnabled(QStringLiteral("Corvane"), QStringLiteral("Corvane"), true, dir.path(),
                                       &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Autostart, ExecLineCannotBeTurnedIntoAnotherCommand)
{
    struct
    {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/a b/p", "\"/a b/p\""},
        {"/x/$(rm -rf ~)", "\"/x/\\\\$(rm -rf ~)\""}, // $ escaped inside quotes, then the backslash escaped
        {"/x/100%u", "\"/x/100%%u\""},                // % is never a field code
        {"/x/\"q\"`", "\"/x/\\\\\"q\\\\\"\\\\`\""},
    };
    // Inside the quotes, $, " and ` each get a backslash, and every backslash is then doubled, so
    // /x/$(rm -rf ~) is written as "/x/\\$(rm -rf ~)" and stays part of the path; % is doubled.
    for (const auto& c : cases)
        EXPECT_EQ(Autostart::execLine(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}
