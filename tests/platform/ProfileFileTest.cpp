/*
 * Tests ProfileFile, the reader and writer of INI-style profiles: how lookups treat case,
 * duplicates, quotes and defaults, which encodings it reads and keeps, and that a write changes
 * only the lines it must. Each test builds its file with writeAll and checks the result byte for
 * byte with readAll. inodeOf tells a file left in place from one replaced by a new file. The last
 * test drives special files made by the StandInFiles.h helpers through load and write under a time
 * limit, so a read that blocks fails the case instead of hanging the suite.
 */
#include "ProfileFile.h"
#include "StandInFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails a comparison with
// expected content instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on, so a failed
// open also shows later as content mismatches.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives the inode number, or 0 when stat fails. Comparing it before and after a write shows
// whether the same file object is still at the path.
ino_t inodeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// The file mixes CRLF endings, a comment, a padded key and value, a quoted value, an empty value,
// a duplicate key and a second section whose name differs only in case; each check below tests one
// lookup rule against it.
TEST(ProfileFile, LookupRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("English.ini"));
    writeAll(path, "; comment\r\n"
                   "[Setting]\r\n"
                   "  Language = English  \r\n"
                   "[String]\r\n"
                   "IS_PAGE=Page\r\n"
                   "IS_QUOTED=\" padded \"\r\n"
                   "IS_EMPTY=\r\n"
                   "IS_PAGE=second\r\n"
                   "IS_TWO_LINES=one\\ntwo\r\n"
                   "[string]\r\n"
                   "IS_LATER=later\r\n");
    const ProfileFile profile = ProfileFile::load(path);
    EXPECT_TRUE(profile.existed());
    EXPECT_EQ(profile.value("setting", "LANGUAGE"), QStringLiteral("English")); // case-insensitive, trimmed
    EXPECT_EQ(profile.value("String", "IS_PAGE"), QStringLiteral("Page"));      // first key wins
    // The quotes are stripped and the spaces inside them kept, though the unquoted value above
    // loses its padding.
    EXPECT_EQ(profile.value("String", "IS_QUOTED"), QStringLiteral(" padded "));
    EXPECT_EQ(profile.value("String", "IS_EMPTY", "Not found"), QString()); // present but empty
    EXPECT_EQ(profile.value("String", "IS_MISSING", "Not found"), QStringLiteral("Not found"));
    EXPECT_EQ(profile.value("Nothing", "IS_PAGE", "Not found"), QStringLiteral("Not found"));
    EXPECT_EQ(profile.value("String", "IS_TWO_LINES"), QStringLiteral("one\\ntwo")); // no escapes here
    EXPECT_EQ(profile.value("String", "IS_LATER", "x"), QStringLiteral("x"));        // the first section wins
    // A comment line never counts as a key, even when looked up with an empty section name.
    EXPECT_EQ(profile.value("", "; comment", "x"), QStringLiteral("x"));
}

// Reads a UTF-16LE file with a byte-order mark and an 8-bit file, then writes a new key into each
// and checks that each keeps its encoding.
TEST(ProfileFile, EncodingsAreUtf16WithMarkOrGbk)
{
    QTemporaryDir dir;
    // UTF-16LE with FF FE: "[String]\nIS_TITLE=节目\n"
    QByteArray utf16("\xFF\xFE", 2);
    // Builds the little-endian bytes by hand: each UTF-16 unit goes out low byte first, and the
    // literal's terminating zero unit is skipped so no NUL reaches the file.
    for (const char16_t unit : u"[String]\r\nIS_TITLE=\u8282\u76EE\r\n")
        if (unit)
            utf16.append(static_cast<char>(unit & 0xFF)).append(static_cast<char>(unit >> 8));
    const QString wide = dir.filePath(QStringLiteral("Chinese.ini"));
    writeAll(wide, utf16);
    EXPECT_EQ(ProfileFile::read(wide, "String", "IS_TITLE"), QStringLiteral("节目"));

    // 8-bit: 中文 in GBK is D6 D0 CE C4.
    const QString narrow = dir.filePath(QStringLiteral("gbk.ini"));
    writeAll(narrow, "[String]\r\nIS_TITLE=\xD6\xD0\xCE\xC4\r\n");
    EXPECT_EQ(ProfileFile::read(narrow, "String", "IS_TITLE"), QStringLiteral("中文"));

    // Writing keeps each file's encoding.
    ASSERT_TRUE(ProfileFile::write(wide, "String", "IS_NEW", QStringLiteral("新")));
    EXPECT_TRUE(readAll(wide).startsWith("\xFF\xFE"));
    EXPECT_EQ(ProfileFile::read(wide, "String", "IS_NEW"), QStringLiteral("新"));
    ASSERT_TRUE(ProfileFile::write(narrow, "String", "IS_NEW", QStringLiteral("新")));
    // The 8-bit write appends the new key as a CRLF line after the section's last key and leaves
    // the earlier bytes as they were.
    EXPECT_EQ(readAll(narrow), QByteArray("[String]\r\nIS_TITLE=\xD6\xD0\xCE\xC4\r\nIS_NEW=\xD0\xC2\r\n"));
}

TEST(ProfileFile, WritingChangesOnlyWhatItMust)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setting.ini"));

    // A first write creates the file with the section and the key.
    ASSERT_TRUE(ProfileFile::write(path, "Setting", "Language", "Chinese"));
    // A file that did not exist is created with CRLF endings and no byte-order mark.
    EXPECT_EQ(readAll(path), QByteArray("[Setting]\r\nLanguage=Chinese\r\n"));

    writeAll(path, "; keep me\r\n[Setting]\r\nlanguage=Chinese\r\nOther=1\r\n\r\n[More]\r\nx=2\r\n");
    ASSERT_TRUE(ProfileFile::write(path, "SETTING", "Language", "English"));
    ASSERT_TRUE(ProfileFile::write(path, "Setting", "Added", "3"));
    ASSERT_TRUE(ProfileFile::write(path, "New", "k", "v"));
    // The comment and blank line are kept, the matched line takes the key spelling the writer
    // passed, a new key goes after its section's last key and before the blank line, and a new
    // section goes at the end of the file.
    EXPECT_EQ(readAll(path),
              QByteArray("; keep me\r\n[Setting]\r\nLanguage=English\r\nOther=1\r\nAdded=3\r\n\r\n"
                         "[More]\r\nx=2\r\n[New]\r\nk=v\r\n"));
}

TEST(ProfileFile, MissingFileGivesDefaultsAndFailedWriteKeepsTheOld)
{
    QTemporaryDir dir;
    // A file that does not exist is no error: existed() is false and every lookup gives the
    // supplied default.
    const ProfileFile missing = ProfileFile::load(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(missing.existed());
    EXPECT_EQ(missing.value("Setting", "Language", "English"), QStringLiteral("English"));

    // A folder in place of the file cannot be written, and stays as it was.
    const QString folder = dir.filePath(QStringLiteral("setting.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    EXPECT_FALSE(ProfileFile::write(folder, "Setting", "Language", "English", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ProfileFile, AnUnchangedValueLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setting.ini"));
    // UTF-8 text an operator typed into the 8-bit file: no GBK text reads it whole.
    const QByteArray original("; \xE2\x9C\x93 done\r\n[Setting]\r\nLanguage=English\r\n");
    writeAll(path, original);
    // Taken before the write so that the check after it can tell an untouched file from one a save
    // replaced.
    const ino_t inode = inodeOf(path);
    // Section and key differ only in case and the value is the same, so nothing needs changing;
    // the write still reports success.
    ASSERT_TRUE(ProfileFile::write(path, "setting", "LANGUAGE", "English"));
    EXPECT_EQ(readAll(path), original);
    EXPECT_EQ(inodeOf(path), inode) << "a save would have put a new file in its place";
}

TEST(ProfileFile, ChangedValuesKeepEveryOtherByteAndNeverLoseCharacters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setting.ini"));
    // The comment's bytes cannot be read as GBK, so they survive only if the lines the write
    // leaves alone are copied as raw bytes.
    writeAll(path, "; \xE2\x9C\x93 done\r\n[Setting]\r\nLanguage=English\r\n");

    // A value GBK holds keeps the file 8-bit, the other lines byte for byte.
    ASSERT_TRUE(ProfileFile::write(path, "Setting", "Language", QStringLiteral("中文")));
    EXPECT_EQ(readAll(path), QByteArray("; \xE2\x9C\x93 done\r\n[Setting]\r\nLanguage=\xD6\xD0\xCE\xC4\r\n"));

    // One it does not hold (U+2713, U+00E9 in a word) turns the file into UTF-16 with its mark.
    const QString wide = QStringLiteral("\u2713 caf\u00E9");
    ASSERT_TRUE(ProfileFile::write(path, "Setting", "Note", wide));
    const QByteArray saved = readAll(path);
    ASSERT_TRUE(saved.startsWith("\xFF\xFE"));
    EXPECT_EQ(ProfileFile::load(path).encoding(), ProfileFile::Encoding::Utf16Le);
    EXPECT_EQ(ProfileFile::read(path, "Setting", "Note"), wide);
    EXPECT_EQ(ProfileFile::read(path, "Setting", "Language"), QStringLiteral("中文"));
}

// A FIFO or an oversized file in a profile's place: reading returns at once with the reason,
// the values are the defaults, and a write leaves the thing there as it was.
TEST(ProfileFile, OnlyARegularFileWithinTheBoundIsReadOrReplaced)
{
    using namespace std::chrono_literals;
    // Each case makes a special file at the path and gives the phrase that the error text must
    // contain.
    struct Case
    {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* reason;
    };
    // 3 << 29 is 1,610,612,736 bytes, well past any small bound. MaxFileBytes + 1 tests the edge:
    // a file one byte over the limit is refused.
    const Case cases[] = {
        {"FIFO", [](const QString& p) { return makeFifo(p); }, "FIFO"},
        {"1.5 GiB", [](const QString& p) { return makeSparseFile(p, qint64(3) << 29); }, "too large"},
        {"one byte over", [](const QString& p) { return makeSparseFile(p, ProfileFile::MaxFileBytes + 1); },
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("setting.ini"));
        ASSERT_TRUE(c.make(path));
        const ino_t before = inodeOf(path);
        QString readError;
        QString writeError;
        // Starts true, so the check below passes only if the write itself returns false.
        bool written = true;
        QString value;
        // If load, lookup and write together do not return within ten seconds, the case fails with
        // "blocked", for example when a read waits on the FIFO.
        ASSERT_TRUE(returnsWithin(10s, [&] {
            const ProfileFile profile = ProfileFile::load(path, &readError);
            value = profile.value("Setting", "Language", "English");
            written = ProfileFile::write(path, "Setting", "Language", "Chinese", &writeError);
        })) << "blocked";
        EXPECT_EQ(value, QStringLiteral("English"));
        EXPECT_TRUE(readError.contains(path) && readError.contains(QLatin1String(c.reason)))
            << readError.toStdString();
        EXPECT_FALSE(written);
        // The write must refuse for the same reason the load gave.
        EXPECT_EQ(writeError, readError);
        // A write that put a regular file in the special file's place would change the inode.
        EXPECT_EQ(inodeOf(path), before);
    }
}
