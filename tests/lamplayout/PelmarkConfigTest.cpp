// config.ini as the program reads it and writes it back.
#include "PelmarkConfig.h"

#include <QFile>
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
