// The one-key backup's copies: what stands in a configuration file's place is never read
// beyond what its reader takes, and never holds the program.
#include "ConfigBackup.h"
#include "ProgramFile.h"
#include "StandInFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// auto.pro (the second file copied) replaced by a FIFO, a device or a file larger than a
// program file: the backup fails at once with the file's name and why, area.cfg is copied
// and the old copies of the others stay as they were.
TEST(ConfigBackup, AFileItsReaderWouldRefuseFailsTheBackupAtOnce)
{
    const struct
    {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* says;
    } cases[] = {
        {"FIFO", [](const QString& p) { return makeFifo(p); }, "FIFO"},
        {"device", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }, "device"},
        {"too large", [](const QString& p) { return makeSparseFile(p, ProgramFile::MaxFileBytes + 1); },
         "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString program = folder.path() + QLatin1Char('/');
        ASSERT_TRUE(writeBytes(program + QStringLiteral("area.cfg"), "area"));
        ASSERT_TRUE(writeBytes(program + QStringLiteral("chl.cfg"), "chl"));
        ASSERT_TRUE(c.make(program + QStringLiteral("auto.pro")));
        const QString backup = ConfigBackup::backupFolder(program);
        ASSERT_TRUE(QDir().mkpath(backup));
        ASSERT_TRUE(writeBytes(backup + QStringLiteral("auto.pro"), "old program"));

        bool ok = true;
        QString error;
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] {
            ok = ConfigBackup::backup(program, &error);
        })) << "the backup was held";
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QLatin1String("auto.pro"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        QFile copied(backup + QStringLiteral("auto.pro"));
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        EXPECT_EQ(copied.readAll(), QByteArray("old program"));
        EXPECT_TRUE(QFile::exists(backup + QStringLiteral("area.cfg")));
        EXPECT_FALSE(QFile::exists(backup + QStringLiteral("chl.cfg")));
    }
}
