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

// Other keys that would make the written file larger than the reader takes are not carried
// over, rather than the settings not being saved; a program's key that holds nothing
// ("@Invalid()") has its default.
TEST_F(PelmarkConfigTest, TheWriteBackStaysWithinTheBound)
{
    // Control characters take four bytes each once QSettings has escaped them ("\x1f"): 300
    // keys of 1000 take some 300 KB here and 1.2 MB written back.
    QByteArray file = "[main]\nexportCodeDigest=@Invalid()\n[other]\nkeep=me\n";
    for (int key = 0; key < 300; ++key)
        file += "large" + QByteArray::number(key) + "=" + QByteArray(1000, '\x1f') + "\n";
    put(file);
    PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
    PelmarkConfig config = PelmarkConfig::read(path(), &source);
    ASSERT_EQ(source, PelmarkConfig::Source::File);
    EXPECT_EQ(config.exportCodeDigest, PelmarkConfig::codeDigest(QStringLiteral("639")));

    config.ipIndex = 2;
    QString error;
    ASSERT_TRUE(config.write(path(), &error)) << error.toStdString();
    EXPECT_LT(QFileInfo(path()).size(), 4096);
    QString readError;
    EXPECT_TRUE(PelmarkConfig::read(path(), &source, &readError).sameValues(config));
    EXPECT_EQ(source, PelmarkConfig::Source::File) << readError.toStdString();
}
