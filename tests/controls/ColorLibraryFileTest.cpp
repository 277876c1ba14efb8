// The colour library file against bytes written here from its layout: a 32-bit set count,
// then per set the name (archive string), three 32-bit numbers, a 32-bit colour count and
// the COLORREF values, little-endian.
#include "ColorLibraryFile.h"

#include "StandInFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

// Each int is cut to one char, so values 0 to 255 give one byte each.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Goes through uint32 so that negative values keep their two's-complement bits, then emits the low
// byte first. int32(-1) gives FF FF FF FF, and int32(0x123456) gives 56 34 12 00.
QByteArray int32(std::int32_t value)
{
    const auto v = std::uint32_t(value);
    return bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// One set: "A" in UTF-16, gradient by increment 8, red then green.
QByteArray oneSetFile()
{
    // The writing test also uses these bytes as encode's expected output, so one fixture pins down
    // both directions of the layout.
    return int32(1)                                   // set count
           + bytes({0xFF, 0xFE, 0xFF, 0x01, 0x41, 0}) // name: UTF-16 mark, 1 character, "A"
           + int32(1) + int32(1) + int32(8)           // gradient, mode 1, value 8
           + int32(2)                                 // colour count
           + int32(0x0000FF) + int32(0x00FF00);       // red, green
}

// Three sets: a Chinese UTF-16 name with five gradient colours, a Chinese 8-bit (GBK) name
// with plain colours, and an empty name without colours.
QByteArray manySetsFile()
{
    // manySets() must describe the same three sets, because the reading test compares the decoded
    // vector with it for equality.
    return int32(3)
           // "彩虹" U+5F69 U+8679, gradient by count 16, five colours
           + bytes({0xFF, 0xFE, 0xFF, 0x02, 0x69, 0x5F, 0x79, 0x86}) + int32(1) + int32(0) + int32(16) +
           int32(5) + int32(0x0000FF) + int32(0x00FF00) + int32(0xFF0000) + int32(0x00FFFF) +
           int32(0xFFFFFF)
           // "红色" in GBK (BA EC C9 AB), plain
           + bytes({0x04, 0xBA, 0xEC, 0xC9, 0xAB}) + int32(0) + int32(1) + int32(8) + int32(2) +
           int32(0x123456) +
           int32(0x654321)
           // "", nothing
           + bytes({0x00}) + int32(0) + int32(0) + int32(0) + int32(0);
}

// Fields not assigned here keep COLORSET's defaults, and the comparison requires those defaults to
// equal what decode makes from the bytes.
std::vector<COLORSET> manySets()
{
    COLORSET rainbow;
    rainbow.bGradientTransition = 1;
    rainbow.nTransitionMode = 0;
    rainbow.nTransitionValue = 16;
    rainbow.vecColors = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
    rainbow.strName = QString::fromUtf16(u"彩虹");
    COLORSET red;
    red.nTransitionMode = 1;
    red.nTransitionValue = 8;
    red.vecColors = {0x123456, 0x654321};
    red.strName = QString::fromUtf16(u"红色");
    return {rainbow, red, COLORSET{}};
}

// Put into the output vector before a failing decode. Finding it still there, alone, shows the
// failure left the vector as it was.
COLORSET marker()
{
    COLORSET set;
    set.strName = QStringLiteral("kept");
    return set;
}

} // namespace

TEST(ColorLibraryFile, ReadsOneSetAndManySetsWithChineseNamesInBothForms)
{
    std::vector<COLORSET> sets;
    ASSERT_TRUE(ColorLibraryFile::decode(oneSetFile(), sets));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].strName, QStringLiteral("A"));
    EXPECT_EQ(sets[0].bGradientTransition, 1);
    EXPECT_EQ(sets[0].nTransitionMode, 1);
    EXPECT_EQ(sets[0].nTransitionValue, 8);
    EXPECT_EQ(sets[0].vecColors, (std::vector<COLORREF>{0x0000FF, 0x00FF00}));

    // sets still holds the one-set result at this point. Equality with three sets shows that
    // decode replaces the contents instead of appending.
    ASSERT_TRUE(ColorLibraryFile::decode(manySetsFile(), sets));
    EXPECT_EQ(sets, manySets());
}

TEST(ColorLibraryFile, WritesTheLayoutWithUtf16NamesAndReadsItBack)
{
    // The writer's bytes for the one-set file are the fixture itself.
    COLORSET set;
    set.bGradientTransition = 1;
    set.nTransitionMode = 1;
    set.nTransitionValue = 8;
    set.vecColors = {0x0000FF, 0x00FF00};
    set.strName = QStringLiteral("A");
    EXPECT_EQ(ColorLibraryFile::encode({set}), oneSetFile());

    // QTemporaryDir removes the folder and its files when it goes out of scope.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TaviscoColorData.dat"));
    // Both libraries are written to the same path, so the second write replaces the first. The
    // empty library still encodes a 4-byte zero count, so it must read back as Loaded, not Empty.
    for (const std::vector<COLORSET>& sets : {manySets(), std::vector<COLORSET>{}}) {
        QString error;
        ASSERT_TRUE(ColorLibraryFile::write(path, sets, &error)) << error.toStdString();
        const ColorLibraryFile::ReadResult read = ColorLibraryFile::read(path);
        EXPECT_EQ(read.status, ColorLibraryFile::Status::Loaded);
        EXPECT_EQ(read.sets, sets);
    }
    // Written through a temporary file and a rename: nothing else is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("TaviscoColorData.dat")});
}

TEST(ColorLibraryFile, EveryTruncationIsRefusedAndChangesNothing)
{
    const QByteArray whole = manySetsFile();
    // Every prefix from 0 to one byte short of the whole file must be refused with an error text.
    // The vector must still hold only the marker.
    for (int length = 0; length < whole.size(); ++length) {
        std::vector<COLORSET> sets{marker()};
        QString error;
        EXPECT_FALSE(ColorLibraryFile::decode(whole.left(length), sets, &error)) << "length " << length;
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0], marker());
    }
}

TEST(ColorLibraryFile, CountsTheBytesCannotHoldAreRefused)
{
    // A single zero byte is the empty name, as in the third set of manySetsFile.
    const QByteArray name = bytes({0x00});
    // Each file promises more than its bytes hold, or holds bytes left over. For example, a colour
    // count of 0x40000000 asks for 4 GiB of colours, but only four bytes follow.
    const struct
    {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"huge set count", int32(0x7FFFFFFF) + name + int32(0) + int32(0) + int32(0) + int32(0)},
        {"negative set count", int32(-1)},
        {"huge colour count",
         int32(1) + name + int32(1) + int32(1) + int32(8) + int32(0x40000000) + int32(0xFF)},
        {"negative colour count", int32(1) + name + int32(1) + int32(1) + int32(8) + int32(-5)},
        {"colour count one too many",
         int32(1) + name + int32(0) + int32(0) + int32(0) + int32(2) + int32(0xFF)},
        {"name longer than the file", int32(1) + bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x7F}) + int32(0)},
        {"bytes after the last set", oneSetFile() + bytes({0x00})},
        {"a foreign file", QByteArray("<?xml version=\"1.0\"?><colours/>")},
    };
    // A refused case must leave the marker as the vector's only element.
    for (const auto& c : cases) {
        std::vector<COLORSET> sets{marker()};
        EXPECT_FALSE(ColorLibraryFile::decode(c.file, sets)) << c.what;
        EXPECT_EQ(sets.size(), 1u) << c.what;
    }
}

TEST(ColorLibraryFile, MissingEmptyAndDamagedFilesAreToldApartAndLeftAlone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TaviscoColorData.dat"));
    // No file at the path gives Missing. Next, a zero-byte file gives Empty.
    EXPECT_EQ(ColorLibraryFile::read(path).status, ColorLibraryFile::Status::Missing);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(ColorLibraryFile::read(path).status, ColorLibraryFile::Status::Empty);

    // Twenty bytes are the 4-byte count, the 6-byte name and 10 of the 12 bytes of the three
    // numbers, so the file ends inside the transition value.
    const QByteArray damaged = oneSetFile().left(20);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    const ColorLibraryFile::ReadResult read = ColorLibraryFile::read(path);
    EXPECT_EQ(read.status, ColorLibraryFile::Status::Damaged);
    EXPECT_TRUE(read.sets.empty());
    EXPECT_FALSE(read.error.isEmpty());
    // Reopening shows that the refused read did not change or remove the damaged file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

TEST(ColorLibraryFile, AFifoOrAnOversizedFileIsRefusedAtOnceAndKept)
{
    for (const RefusedStandIn& c : refusedStandIns(ColorLibraryFile::MaxFileBytes)) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("TaviscoColorData.dat"));
        ASSERT_TRUE(c.make(path));
        const QFileInfo before(path);
        ColorLibraryFile::ReadResult read;
        // The read runs under returnsWithin with a ten-second limit, and a false result is
        // reported as blocked.
        ASSERT_TRUE(returnsWithin(10s, [&] { read = ColorLibraryFile::read(path); })) << "blocked";
        EXPECT_EQ(read.status, ColorLibraryFile::Status::Damaged);
        EXPECT_TRUE(read.sets.empty());
        // The error must name both the path and this case's reason.
        EXPECT_TRUE(read.error.contains(path) && read.error.contains(QLatin1String(c.reason)))
            << read.error.toStdString();
        // Size and file kind are compared with their values from before the read, to show it
        // altered nothing.
        const QFileInfo after(path);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.isFile(), before.isFile());
    }
}

TEST(ColorLibraryFile, ALibraryBeyondTheBoundIsNotWrittenAndTheOldOneStays)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TaviscoColorData.dat"));
    ASSERT_TRUE(ColorLibraryFile::write(path, manySets()));
    COLORSET huge;
    // MaxFileBytes / 4 colours at 4 bytes each nearly fill the bound alone. The count, empty name,
    // three numbers and colour count add another 21 bytes, so the encoded library is larger than
    // the bound.
    huge.vecColors.assign(std::size_t(ColorLibraryFile::MaxFileBytes / 4), 0x00FF00);
    QString error;
    EXPECT_FALSE(ColorLibraryFile::write(path, {huge}, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    // After the refused write, the earlier library still reads back whole from the same path.
    const ColorLibraryFile::ReadResult read = ColorLibraryFile::read(path);
    EXPECT_EQ(read.status, ColorLibraryFile::Status::Loaded);
    EXPECT_EQ(read.sets, manySets());
}
