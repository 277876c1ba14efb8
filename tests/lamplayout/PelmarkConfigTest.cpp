// config.ini as the program reads it and writes it back.
#include "PelmarkConfig.h"
#include "SerialisedSettings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PelmarkConfigTest : public ::testing::Test
{
protected:
    QString path() const { return PelmarkConfig::filePath(m_dir.path()); }
    void put(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QTemporaryDir m_dir;
};

} // namespace

// Whatever config.ini held besides the program's keys, the file written over it reads back
// with every setting intact; the other keys stay where they survive being written.
TEST_F(PelmarkConfigTest, WhatIsWrittenReadsBackWithEverySetting)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* keptKey; // an other key that must stay; none when empty
    } cases[] = {
        {"other keys and sections", "[main]\nnIPIndex=2\n[other]\nkeep=me\n", "other/keep"},
        {"only the stored index", "[main]\nnIPIndex=1\n", ""},
        // Found by the fuzz target: QSettings reads it, but wrote it back as a file it refuses.
        {"a key QSettings cannot write back",
         QByteArray::fromBase64(
             "ZD0ibVwgYiIKW/8p/1xQ4XRoPXJt/3JhaS1dCmT2dEF6cmg9Cm1cUOF0aD1ybf9yYWlycmF5KAo9Cg=="),
         "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.bytes);
        PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
        PelmarkConfig config = PelmarkConfig::read(path(), &source);
        ASSERT_EQ(source, PelmarkConfig::Source::File);
        config.showCursorPos = true;
        config.defaultPath = QStringLiteral("/home/op/灯 layouts, \"old\"");
        config.sendOneControlData = true;
        config.ipIndex = 3;
        config.adapterName = QStringLiteral("enp3s0");
        config.exportCodeDigest = PelmarkConfig::codeDigest(QStringLiteral("x7"));
        QString error;
        ASSERT_TRUE(config.write(path(), &error)) << error.toStdString();

        const PelmarkConfig again = PelmarkConfig::read(path(), &source, &error);
        ASSERT_EQ(source, PelmarkConfig::Source::File) << error.toStdString();
        EXPECT_TRUE(again.sameValues(config));
        if (*c.keptKey) {
            QSettings written(path(), QSettings::IniFormat);
            EXPECT_TRUE(written.contains(QString::fromLatin1(c.keptKey)));
        }
    }
}

namespace {

// A picture as QDataStream saves it (version 4.0): a 32-bit mark that it is not null, then PNG.
QByteArray pictureValue()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return variantValue(QMetaType::QImage, bigEndian32(1) + png);
}

} // namespace

// Values in Qt's serialised forms, one of the program's keys and one other key, are never
// decoded: the read leaves them out, says so naming the file and the keys, and gives the
// default for the program's; the write-back carries neither over and keeps the rest.
TEST_F(PelmarkConfigTest, ValuesInQtsSerialisedFormsAreNeitherReadNorWrittenBack)
{
    registerDecodeCounted();
    const struct
    {
        const char* name;
        QByteArray value;
    } cases[] = {
        {"a list claiming 2^31 - 1 values", claimedHugeList(QMetaType::QVariantList)},
        {"a list claiming 2^31 - 1 texts", claimedHugeList(QMetaType::QStringList)},
        {"a value of a registered type", decodeCountedValue()},
        {"a picture", pictureValue()},
        {"a rectangle", "@Rect(0 0 100000 100000)"},
    };
    const int decodedBefore = decodedCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("[main]\nbShowCusorPosition=true\nadapterName=" + c.value +
            "\ndefaultPath=/projects\n[other]\nkeep=me\nbad=" + c.value + "\n");
        PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
        QString error;
        PelmarkConfig config = PelmarkConfig::read(path(), &source, &error);
        EXPECT_EQ(source, PelmarkConfig::Source::Incomplete);
        EXPECT_TRUE(error.contains(path())) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("main/adapterName, other/bad"))) << error.toStdString();
        EXPECT_TRUE(config.showCursorPos);
        EXPECT_EQ(config.defaultPath, QStringLiteral("/projects"));
        EXPECT_EQ(config.adapterName, QString()) << "the default";

        config.adapterName = QStringLiteral("eth0");
        ASSERT_TRUE(config.write(path(), &error)) << error.toStdString();
        const PelmarkConfig again = PelmarkConfig::read(path(), &source, &error);
        EXPECT_EQ(source, PelmarkConfig::Source::File) << error.toStdString();
        EXPECT_TRUE(again.sameValues(config));
        const QSettings written(path(), QSettings::IniFormat);
        EXPECT_EQ(written.value(QStringLiteral("other/keep")).toString(), QStringLiteral("me"));
        EXPECT_FALSE(written.contains(QStringLiteral("other/bad")));
    }
    EXPECT_EQ(decodedCount(), decodedBefore) << "a value was decoded";
}

// Other keys that would make the written file larger than the reader takes are left out, the
// largest first, rather than the settings not being saved; every other key stays, and each key
// left out is named. A program's key that holds nothing ("@Invalid()") has its default.
TEST_F(PelmarkConfigTest, TheWriteBackStaysWithinTheBoundAndKeepsTheKeysThatFit)
{
    // Control characters take four bytes each once QSettings has escaped them ("\x1f"), and
    // bytes beyond ASCII ("\xe9") two at least: 300 keys of 1000 take some 300 KB here and
    // 1.2 MB written back, one key of 600 KB more than 1.2 MB.
    QByteArray many;
    for (int key = 0; key < 300; ++key)
        many += "large" + QByteArray::number(key) + "=" + QByteArray(1000, '\x1f') + "\n";
    const struct
    {
        const char* name;
        QByteArray keys;  // in [other], beside other/keep and other/small
        qint64 lineBytes; // the least that one of them takes written back
    } cases[] = {
        {"one key that grows past the bound", "big=" + QByteArray(600000, '\xe9') + "\n", 2 * 600000},
        {"many keys that grow past it together", many, 4 * 1000 + 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("[main]\nexportCodeDigest=@Invalid()\n[other]\nkeep=me\n" + c.keys + "small=\xe9\n");
        PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
        PelmarkConfig config = PelmarkConfig::read(path(), &source);
        ASSERT_EQ(source, PelmarkConfig::Source::File);
        EXPECT_EQ(config.exportCodeDigest, PelmarkConfig::codeDigest(QStringLiteral("639")));

        config.ipIndex = 2;
        QString error;
        QStringList leftOut;
        ASSERT_TRUE(config.write(path(), &error, &leftOut)) << error.toStdString();
        const qint64 size = QFileInfo(path()).size();
        EXPECT_LE(size, PelmarkConfig::MaxFileBytes);
        EXPECT_GT(size + c.lineBytes, PelmarkConfig::MaxFileBytes) << "no more left out than must be";
        QString readError;
        const PelmarkConfig again = PelmarkConfig::read(path(), &source, &readError);
        EXPECT_TRUE(again.sameValues(config));
        EXPECT_EQ(source, PelmarkConfig::Source::File) << readError.toStdString();

        // Every key left out is named, and every other one reads back as it was.
        EXPECT_FALSE(leftOut.isEmpty());
        QStringList left;
        for (const QString& line : leftOut) {
            EXPECT_TRUE(line.contains(QStringLiteral("more than 1048576 bytes"))) << line.toStdString();
            left.append(line.section(QLatin1Char(' '), 0, 0));
        }
        PelmarkConfig::OtherKeys kept;
        for (const auto& key : config.otherKeys) {
            if (!left.contains(key.first))
                kept.append(key);
            else
                EXPECT_TRUE(key.first.startsWith(QStringLiteral("other/large")) ||
                            key.first == QStringLiteral("other/big"))
                    << key.first.toStdString();
        }
        EXPECT_EQ(again.otherKeys, kept);
        EXPECT_EQ(again.otherKeys.size() + left.size(), config.otherKeys.size());
    }
}

// Where no file is at the name any more (the program kept it aside: it could not be read
// whole), the write keeps the other keys read from it; a file there gives its own.
TEST_F(PelmarkConfigTest, TheOtherKeysReadStayWhereTheFileWasKeptAside)
{
    put("[main]\ndefaultPath=/projects\n[tool]\nkeep=\xe9, \x01\nbad=@Rect(1 2 3 4)\n");
    PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
    PelmarkConfig config = PelmarkConfig::read(path(), &source);
    ASSERT_EQ(source, PelmarkConfig::Source::Incomplete);
    ASSERT_TRUE(QFile::rename(path(), path() + QStringLiteral(".unreadable-1")));

    QString error;
    QStringList leftOut;
    ASSERT_TRUE(config.write(path(), &error, &leftOut)) << error.toStdString();
    EXPECT_TRUE(leftOut.isEmpty()) << leftOut.join('\n').toStdString();
    const PelmarkConfig written = PelmarkConfig::read(path(), &source);
    EXPECT_EQ(source, PelmarkConfig::Source::File);
    EXPECT_EQ(written.defaultPath, QStringLiteral("/projects"));
    const PelmarkConfig::OtherKeys expected = {
        {QStringLiteral("tool/keep"), QStringList{QStringLiteral("\u00e9"), QStringLiteral("\u0001")}}};
    EXPECT_EQ(written.otherKeys, expected);

    // A file put at the name meanwhile gives the keys that stay, and what it holds that is
    // not read is named.
    put("[other]\nnew=1\npoint=@Point(1 2)\n");
    ASSERT_TRUE(config.write(path(), &error, &leftOut)) << error.toStdString();
    EXPECT_EQ(leftOut, QStringList{QStringLiteral("other/point (a value in one of Qt's serialised forms)")});
    EXPECT_EQ(PelmarkConfig::read(path()).otherKeys,
              (PelmarkConfig::OtherKeys{{QStringLiteral("other/new"), QStringLiteral("1")}}));
}

// A file that begins with a UTF-8 byte-order mark, as editors that save UTF-8 with one write it,
// is read like any other, its texts as UTF-8; the write-back keeps its other keys.
TEST_F(PelmarkConfigTest, AFileWithAByteOrderMarkIsRead)
{
    const QByteArray digest = PelmarkConfig::codeDigest(QStringLiteral("x7"));
    put("\xef\xbb\xbf[main]\r\nbShowCusorPosition=true\r\ndefaultPath=/home/op/\xe7\x81\xaf\r\n"
        "nIPIndex=1\r\nadapterName=enp3s0\r\nexportCodeDigest=" +
        digest + "\r\n[tool]\r\nname=\xe7\x81\xaf\r\n");
    PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
    QString error;
    const PelmarkConfig config = PelmarkConfig::read(path(), &source, &error);
    ASSERT_EQ(source, PelmarkConfig::Source::File) << error.toStdString();
    EXPECT_TRUE(config.showCursorPos);
    EXPECT_EQ(config.defaultPath, QStringLiteral("/home/op/\u706f"));
    EXPECT_EQ(config.ipIndex, 1);
    EXPECT_EQ(config.adapterName, QStringLiteral("enp3s0"));
    EXPECT_EQ(config.exportCodeDigest, digest);

    ASSERT_TRUE(config.write(path(), &error)) << error.toStdString();
    const PelmarkConfig again = PelmarkConfig::read(path(), &source, &error);
    EXPECT_EQ(source, PelmarkConfig::Source::File) << error.toStdString();
    EXPECT_TRUE(again.sameValues(config));
    EXPECT_EQ(again.otherKeys,
              (PelmarkConfig::OtherKeys{{QStringLiteral("tool/name"), QStringLiteral("\u706f")}}));
}

// The adapter is chosen by the stored index only where the file names no adapter (one an
// older Pelmark wrote), and such a file is written so again while no name replaces the index.
TEST_F(PelmarkConfigTest, OnlyAFileThatNamesNoAdapterChoosesByItsIndex)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool byIndex;
        int index;
    } cases[] = {
        {"an older Pelmark's file", "[main]\nnIPIndex=0\n", true, 0},
        {"an index beyond the list", "[main]\nnIPIndex=7\nbFlashCurrentDot=true\n", true, 7},
        {"no adapter chosen", "[main]\nnIPIndex=-1\nadapterName=\n", false, -1},
        {"an adapter named", "[main]\nnIPIndex=2\nadapterName=eth1\n", false, 2},
        {"an index and no adapter chosen", "[main]\nnIPIndex=2\nadapterName=\n", false, 2},
        {"a name not read", "[main]\nnIPIndex=2\nadapterName=@Size(1 2)\n", false, 2},
        {"no index", "[main]\nbFlashCurrentDot=true\n", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.bytes);
        const PelmarkConfig config = PelmarkConfig::read(path());
        EXPECT_EQ(config.choosesByIndex(), c.byIndex);
        EXPECT_EQ(config.ipIndex, c.index);
        ASSERT_TRUE(config.write(path()));
        const PelmarkConfig again = PelmarkConfig::read(path());
        EXPECT_EQ(again.choosesByIndex(), c.byIndex);
        EXPECT_EQ(again.ipIndex, c.index);
    }
    EXPECT_FALSE(PelmarkConfig().choosesByIndex()) << "no file";
    // Once an adapter is named, the name is written.
    put("[main]\nnIPIndex=0\n");
    PelmarkConfig config = PelmarkConfig::read(path());
    config.adapterName = QStringLiteral("eth0");
    ASSERT_TRUE(config.write(path()));
    EXPECT_EQ(PelmarkConfig::read(path()).adapterName, QStringLiteral("eth0"));
    EXPECT_FALSE(PelmarkConfig::read(path()).choosesByIndex());
}
