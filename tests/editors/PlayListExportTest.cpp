/*
 * Exercises the play-list export: PlayListExport builds the XML document for one window of a
 * CProgramData and picks which media files to copy, and PlayListCopy copies those files into the
 * export folder. The XML tests compare exact bytes, so any change to whitespace, element order or
 * numbering in the writer shows up here. The copy tests share a fixture that makes the
 * ExportMovies target and a sibling "other" folder inside a temporary directory. They then check
 * the outcome, the list of copied sources, the files left in the target and their permissions,
 * including runs cancelled through a shared atomic flag and runs that fail part way.
 */
#include "PlayListExport.h"
#include "FileModes.h"
#include "PlayListCopy.h"
#include "ProgramData.h"
#include "ReadOnlyFolder.h"
#include "StandInFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Returns a RECT with the four given edges, so the geometry in program() reads as left, top,
// right, bottom.
RECT rect(int left, int top, int right, int bottom)
{
    RECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

// Two pages; page 1's window 0 holds `paths` as items of `kind`.
CProgramData program(const QStringList& paths, int kind = KindFile)
{
    CProgramData data;
    // Page 0 holds no window; it only supplies the Size written by playList, width 330 - 10 and
    // height 180 - 20.
    data.AddPage(0, rect(10, 20, 330, 180), 0); // 320 by 160
    data.AddPage(0, rect(0, 0, 64, 32), 0);
    // This is the only window of page 1, so playList(data, 1, 0) addresses it and any other window
    // index addresses nothing.
    data.AddWindow(1, kind, rect(0, 0, 64, 32));
    for (const QString& path : paths)
        data.AddItem(1, 0, kind, path);
    return data;
}

// Reads a whole file; a missing or unreadable file yields an empty array, which then fails any
// comparison with real content.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when the open succeeds and every byte was written; a short write counts as
// failure.
bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Lists plain files sorted by name, hidden and system ones included, so a leftover temporary file
// in the target shows up in the comparisons below.
QStringList names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(PlayListXml, NamesTheWindowsItemsInOrderWithTheSizeOfPageZero)
{
    // Nodes in document order: declaration, comment, a line break, then "area1"; every
    // element below "area1" follows a line break inside its parent, nothing else is white.
    const QByteArray expected = "<?xml version='1.0' encoding='utf-8'?>"
                                "<!--sample xml file created using XML DOM object.-->"
                                "\n<area1>"
                                "\n<Size>"
                                "\n<width>320</width>"   // right - left of page 0
                                "\n<height>160</height>" // bottom - top of page 0
                                "</Size>"
                                "\n<Program>"
                                "\n<file>\n<id>1</id>\n<name>a.mp4</name></file>"
                                "\n<file>\n<id>2</id>\n<name>b c.avi</name></file>"
                                "\n<file>\n<id>3</id>\n<name>a.mp4</name></file>" // a listed again
                                "</Program>"
                                "</area1>";
    // The third path repeats the first, so duplicates stay in the list and each entry gets its own
    // id. Only the file-name part goes into name, whether the path uses '/' or '\\'.
    const CProgramData data = program(
        {QStringLiteral("/m/a.mp4"), QStringLiteral("C:\\clips\\b c.avi"), QStringLiteral("/m/a.mp4")});
    EXPECT_EQ(PlayListExport::playList(data, 1, 0).toBytes(), expected);

    // A window without items gives an empty "Program"; a window of another kind is listed alike.
    const QByteArray empty = "<?xml version='1.0' encoding='utf-8'?>"
                             "<!--sample xml file created using XML DOM object.-->"
                             "\n<area1>\n<Size>\n<width>320</width>\n<height>160</height></Size>"
                             "\n<Program/></area1>";
    EXPECT_EQ(PlayListExport::playList(program({}), 1, 0).toBytes(), empty);
    // Index 7 names no window of page 1, yet the result is the same empty list rather than a
    // failure.
    EXPECT_EQ(PlayListExport::playList(program({}), 1, 7).toBytes(), empty) << "no such window";
    const QByteArray text =
        PlayListExport::playList(program({QStringLiteral("/t/x.txt")}, KindText), 1, 0).toBytes();
    // Only the tail is checked, so the test depends on nothing but the single file element and the
    // closing Program tag.
    EXPECT_TRUE(text.contains("\n<file>\n<id>1</id>\n<name>x.txt</name></file></Program>"))
        << text.constData();
}

TEST(PlayListXml, IsSavedWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const CXmlDocument document = PlayListExport::playList(program({QStringLiteral("/m/a.mp4")}), 1, 0);
    const QString path = dir.filePath(QStringLiteral("PlayList.xml"));
    ASSERT_TRUE(document.Save(path));
    EXPECT_EQ(contents(path), document.toBytes());
    QString error;
    // A path under a folder that does not exist fails and fills the optional error string.
    EXPECT_FALSE(document.Save(dir.filePath(QStringLiteral("missing/PlayList.xml")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CXmlDocument().Save(path)) << "nothing before InitDocument";
}

TEST(PlayListExportPaths, FolderAndFilesToCopy)
{
    // exportFolder appends "Movies" to the given path with no separator, so "/data/Export" becomes
    // "/data/ExportMovies" and the root "/" becomes "/Movies".
    EXPECT_EQ(PlayListExport::exportFolder(QStringLiteral("/data/Export")),
              QStringLiteral("/data/ExportMovies"));
    EXPECT_EQ(PlayListExport::exportFolder(QStringLiteral("/")), QStringLiteral("/Movies"));
    // filesToCopy drops repeats but keeps first-seen order, and compares paths case-sensitively,
    // so "/M/a.mp4" stays apart from "/m/a.mp4".
    const CProgramData data = program({QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.avi"),
                                       QStringLiteral("/m/a.mp4"), QStringLiteral("/M/a.mp4")});
    EXPECT_EQ(
        PlayListExport::filesToCopy(data, 1, 0),
        (QStringList{QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.avi"), QStringLiteral("/M/a.mp4")}));
}

// Each test gets a fresh temporary directory holding the ExportMovies target and an "other" folder
// for a second file of the same name, plus a cancel flag that starts false.
class PlayListCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(target()));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("other"))));
    }
    // Writes a source file into the temporary directory and returns its path; a failed write is
    // recorded as a test failure, but the path is still returned.
    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(put(path, bytes));
        return path;
    }
    QString target() const { return m_dir.filePath(QStringLiteral("ExportMovies")); }
    // The path a source of this name takes in the target, since a copy keeps only the source's
    // file name.
    QString copied(const QString& name) const { return target() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
    // Passed by reference to run; a progress callback can set it to stop the copy part way.
    std::atomic<bool> m_cancel{false};
};

TEST_F(PlayListCopyTest, CopiesEveryFileWholeAndALaterSameNameWins)
{
    // With pieces of 4096 bytes, as passed to run below, 300000 bytes take 73 full pieces (299008
    // bytes) and a tail of 992.
    const QByteArray big(300000, 'x');
    const QString a = source(QStringLiteral("a.mp4"), big);
    const QString b = source(QStringLiteral("b.avi"), "bb");
    const QString sameName = source(QStringLiteral("other/b.avi"), "later b");
    // An older a.mp4 already in the target must be replaced whole, not kept or appended to.
    ASSERT_TRUE(put(copied(QStringLiteral("a.mp4")), "an older a")); // overwritten
    // b.avi and other/b.avi map to the same target name. Copied in list order, the later one's
    // content "later b" ends up in the target, and both are still reported as copied.
    const PlayListCopy copy(target(), {a, b, sameName});
    const PlayListCopy::Result result = copy.run(m_cancel, {}, 4096);
    EXPECT_EQ(result.outcome, PlayListCopy::Outcome::Done);
    EXPECT_EQ(result.copied, (QStringList{a, b, sameName}));
    EXPECT_EQ(contents(copied(QStringLiteral("a.mp4"))), big);
    EXPECT_EQ(contents(copied(QStringLiteral("b.avi"))), QByteArray("later b"));
    // Exactly two files remain, so overwriting leaves no temporary file behind.
    EXPECT_EQ(names(target()), (QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.avi")}));
}

// A medium only its owner may read stays so in the export folder; others keep what the umask
// gives, also where an older copy of the same name was more open.
TEST_F(PlayListCopyTest, ACopyIsNoMoreOpenThanItsMedium)
{
    // A fixed umask of 022 makes 0644 the predictable mode for an open medium, whatever
    // environment runs the tests.
    const UmaskScope umask(022);
    const struct
    {
        const char* name;
        mode_t medium;
        mode_t older; // 0: no older copy
        mode_t copy;
    } cases[] = {
        {"private.mp4", 0600, 0, 0600},
        {"shared.mp4", 0644, 0, 0644},
        {"over-older.mp4", 0600, 0644, 0600},
    };
    QStringList media;
    for (const auto& c : cases) {
        // Each source's content is its own name, so the content check afterwards tells the copies
        // apart.
        media << source(QLatin1String(c.name), c.name);
        ASSERT_TRUE(setFilePermissions(media.last(), c.medium));
        if (c.older != 0) {
            ASSERT_TRUE(put(copied(QLatin1String(c.name)), "an older copy"));
            ASSERT_TRUE(setFilePermissions(copied(QLatin1String(c.name)), c.older));
        }
    }
    // Runs with only the cancel flag, so the progress callback and piece size take run's defaults.
    const PlayListCopy::Result result = PlayListCopy(target(), media).run(m_cancel);
    ASSERT_EQ(result.outcome, PlayListCopy::Outcome::Done) << result.error.toStdString();
    for (const auto& c : cases) {
        EXPECT_EQ(contents(copied(QLatin1String(c.name))), QByteArray(c.name));
        EXPECT_EQ(filePermissions(copied(QLatin1String(c.name))), c.copy) << c.name;
    }
}

TEST_F(PlayListCopyTest, ACancelInsideAFileLeavesNoPartOfItAndKeepsWhatWasCopied)
{
    const QString a = source(QStringLiteral("a.mp4"), "aaaa");
    // At 100000 bytes, b is long enough for the cancel at 8192 bytes to land well inside it. The
    // earlier b.avi written below lets the test see that the interrupted copy leaves the old file
    // untouched.
    const QString b = source(QStringLiteral("b.avi"), QByteArray(100000, 'b'));
    const QString c = source(QStringLiteral("c.avi"), "cc");
    ASSERT_TRUE(put(copied(QStringLiteral("b.avi")), "the b of an earlier export"));
    const PlayListCopy copy(target(), {a, b, c});
    std::vector<std::pair<int, qint64>> seen;
    const PlayListCopy::Result result = copy.run(
        m_cancel,
        [this, &seen](int file, qint64 bytes) {
            seen.emplace_back(file, bytes);
            if (file == 1 && bytes >= 8192) // half way through b
                m_cancel = true;
        },
        4096);
    EXPECT_EQ(result.outcome, PlayListCopy::Outcome::Cancelled);
    // Only a counts as copied: b was interrupted and c never started.
    EXPECT_EQ(result.copied, QStringList{a});
    EXPECT_EQ(contents(copied(QStringLiteral("a.mp4"))), QByteArray("aaaa"));
    EXPECT_EQ(contents(copied(QStringLiteral("b.avi"))), QByteArray("the b of an earlier export"));
    EXPECT_EQ(names(target()), (QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.avi")}))
        << "no temporary";
    ASSERT_FALSE(seen.empty());
    // The last report is the one that set the flag, so the flag is checked before each further
    // piece is copied.
    EXPECT_EQ(seen.back(), std::make_pair(1, qint64(8192))) << "stops at the next piece";
}

TEST_F(PlayListCopyTest, AFifoOrADeviceInAMediumsPlaceFailsAtOnceAndLeavesTheOlderCopy)
{
    // A medium may be of any size (it is copied a piece at a time): only what is no regular
    // file is refused.
    const QString fifo = m_dir.filePath(QStringLiteral("b.avi"));
    // The FIFO is named b.avi; opening it for reading with no writer would wait, which the time
    // bound below guards against.
    ASSERT_TRUE(makeFifo(fifo));
    const struct
    {
        const char* what;
        QString path;
        const char* reason;
    } cases[] = {
        {"a FIFO", fifo, "FIFO"},
        {"a device", QStringLiteral("/dev/null"), "device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString a = source(QStringLiteral("a.mp4"), "aaaa");
        // The target name is the text after the last '/', so "b.avi" for the FIFO and "null" for
        // /dev/null.
        const QString name = c.path.mid(c.path.lastIndexOf(QLatin1Char('/')) + 1);
        ASSERT_TRUE(put(copied(name), "an earlier copy"));
        PlayListCopy::Result result;
        // Fails the test if the copy has not returned within 10 seconds, which catches a run
        // blocked on the FIFO.
        ASSERT_TRUE(returnsWithin(10s, [&] {
            result = PlayListCopy(target(), {a, c.path}).run(m_cancel);
        })) << "blocked";
        EXPECT_EQ(result.outcome, PlayListCopy::Outcome::Failed);
        EXPECT_EQ(result.copied, QStringList{a});
        EXPECT_EQ(result.failed, c.path);
        // The error must name both the refused path and the kind of file it is.
        EXPECT_TRUE(result.error.contains(c.path) && result.error.contains(QLatin1String(c.reason)))
            << result.error.toStdString();
        EXPECT_EQ(contents(copied(name)), QByteArray("an earlier copy"));
        EXPECT_EQ(names(target()), (QStringList{QStringLiteral("a.mp4"), name}));
        // Removes the earlier copy so the next case starts with only a.mp4 in the target.
        QFile::remove(copied(name));
    }
}

TEST_F(PlayListCopyTest, AFailedCopyStopsThereAndSaysWhichFile)
{
    const QString a = source(QStringLiteral("a.mp4"), "aaaa");
    // gone.avi is never created, so the second entry fails as a missing source.
    const QString gone = m_dir.filePath(QStringLiteral("gone.avi"));
    const QString c = source(QStringLiteral("c.avi"), "cc");
    const PlayListCopy::Result missing = PlayListCopy(target(), {a, gone, c}).run(m_cancel);
    EXPECT_EQ(missing.outcome, PlayListCopy::Outcome::Failed);
    EXPECT_EQ(missing.copied, QStringList{a});
    EXPECT_EQ(missing.failed, gone);
    EXPECT_TRUE(missing.error.contains(gone)) << missing.error.toStdString();
    EXPECT_EQ(names(target()), QStringList{QStringLiteral("a.mp4")})
        << "nothing of the missing file or after it";

    // A folder that takes no files: nothing is copied and nothing is left.
    QDir(target()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(target()));
    ReadOnlyFolder locked(target());
    // When ReadOnlyFolder reports that it is not active, the second half is skipped with the
    // reason it gives.
    if (!locked.active())
        GTEST_SKIP() << locked.reason().toStdString();
    const PlayListCopy::Result refused = PlayListCopy(target(), {a, c}).run(m_cancel);
    // The lock is lifted straight after the run; the checks below only read the folder.
    locked.release();
    EXPECT_EQ(refused.outcome, PlayListCopy::Outcome::Failed);
    EXPECT_TRUE(refused.copied.isEmpty());
    // The very first file is refused, so failed names a and the target stays empty.
    EXPECT_EQ(refused.failed, a);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_TRUE(names(target()).isEmpty());
}

} // namespace
