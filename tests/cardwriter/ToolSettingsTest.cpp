/*
 * Checks the tool's settings and helpers one by one: the schedule password against defaults and a
 * stored digest, the lamp library's load and save, the listing of removable disks from a
 * sysfs-like tree, formatting a volume image as FAT32, saving the lamp library on a full disk, and
 * the notice for an unreadable option file. Each test works on files in its own temporary folder.
 * The formatter and full-disk tests skip themselves when the machine lacks the formatting program
 * or cannot mount the small file system.
 */
#include "CardFormatter.h"
#include "FullFileSystem.h"
#include "LampLibrary.h"
#include "LightDatCodec.h"
#include "OptionFileNotice.h"
#include "OptionStore.h"
#include "RemovableDevices.h"
#include "SchedulePassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates parent folders first, so deep sysfs-like paths can be written in one call.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing or unreadable file reads as empty bytes.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SchedulePassword, WholeTextIsCompared)
{
    QTemporaryDir dir;
    OptionStore store(dir.filePath("options.json"));
    const SchedulePassword password(store);
    // Only an exact match passes: a leading space, an extra digit, a prefix or empty text is
    // refused.
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {
        {"639", true}, {"257", true}, {" 639", false}, {"6391", false}, {"", false}, {"25", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(password.accepts(QString::fromLatin1(c.text)), c.accepted) << c.text;

    // Once a digest is stored under the key, it alone decides, and the default passwords stop
    // working.
    ASSERT_TRUE(store.createKey(SchedulePassword::key()));
    ASSERT_TRUE(store.writeString(SchedulePassword::key(), SchedulePassword::valueName(),
                                  SchedulePassword::digest("4711")));
    EXPECT_TRUE(password.accepts("4711")) << "the setting replaces the default passwords";
    EXPECT_FALSE(password.accepts("639"));
    EXPECT_FALSE(readFile(store.filePath()).contains("4711")) << "never stored in the clear";
}

TEST(LampLibrary, RewritesOnlyWhatItChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Light.dat");
    LampLibrary missing(path);
    EXPECT_TRUE(missing.load());
    EXPECT_TRUE(missing.lights().empty());
    // saveIfChanged() returns an empty string on success and error text otherwise.
    EXPECT_TRUE(missing.saveIfChanged().isEmpty());
    EXPECT_FALSE(QFile::exists(path)) << "nothing written for an empty list";

    // A file the lamp-type plug-in wrote stays as it is when nothing changed.
    std::vector<LightInfo> lights = defaultLights();
    const QByteArray written = LightDatCodec::encode(lights);
    writeFile(path, written);
    LampLibrary unchanged(path);
    EXPECT_TRUE(unchanged.load());
    EXPECT_EQ(unchanged.lights().size(), 2u);
    EXPECT_TRUE(unchanged.saveIfChanged().isEmpty());
    EXPECT_EQ(readFile(path), written);

    LampLibrary changed(path);
    changed.load();
    changed.lights()[0].whiteRate = 50;
    EXPECT_TRUE(changed.saveIfChanged().isEmpty());
    LampLibrary again(path);
    again.load();
    EXPECT_EQ(again.lights()[0].whiteRate, 50);

    // Cutting three bytes leaves the first record whole and the second one partial.
    writeFile(path, written.left(written.size() - 3)); // damaged: the last record is cut
    LampLibrary damaged(path);
    EXPECT_FALSE(damaged.load());
    EXPECT_EQ(damaged.lights().size(), 1u) << "complete records are kept";
}

TEST(RemovableDevices, ListsRemovableDisksWithAMedium)
{
    QTemporaryDir dir;
    const QString sys = dir.filePath("block");
    // A tree shaped like sysfs: removable flag, size in 512-byte sectors, vendor, model and
    // partition numbers.
    writeFile(sys + "/sda/removable", "0\n"); // fixed disk
    writeFile(sys + "/sda/size", "1000000\n");
    writeFile(sys + "/sdb/removable", "1\n"); // card with two partitions
    writeFile(sys + "/sdb/size", "15523840\n");
    writeFile(sys + "/sdb/device/vendor", "Generic \n");
    writeFile(sys + "/sdb/device/model", "SD Reader\n");
    writeFile(sys + "/sdb/sdb2/partition", "2\n");
    writeFile(sys + "/sdb/sdb1/partition", "1\n");
    writeFile(sys + "/sdc/removable", "1\n"); // empty reader
    writeFile(sys + "/sdc/size", "0\n");
    writeFile(sys + "/mmcblk0/removable", "1\n"); // card without a partition table
    writeFile(sys + "/mmcblk0/size", "2048\n");

    // The fixed disk and the empty reader (size 0) are left out. The volume is the partition
    // numbered 1 even though sdb2 was written first, and a disk with no partitions is its own
    // volume.
    const std::vector<RemovableDevice> devices = listRemovableDevices(sys, "/dev");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].devicePath, "/dev/mmcblk0");
    EXPECT_EQ(devices[0].volumePath, "/dev/mmcblk0");
    EXPECT_EQ(devices[1].devicePath, "/dev/sdb");
    EXPECT_EQ(devices[1].volumePath, "/dev/sdb1");
    // 15523840 sectors of 512 bytes are about 7.95e9 bytes, shown as 7.9 GB; the vendor's trailing
    // space is trimmed.
    EXPECT_EQ(devices[1].size, 15523840ull * 512);
    EXPECT_EQ(devices[1].label(), "sdb  7.9 GB  Generic SD Reader");
}

TEST(CardFormatter, FormatsAVolumeAsFat32)
{
    const QString program = CardFormatter::findProgram();
    if (program.isEmpty())
        GTEST_SKIP() << "no mkfs.vfat on this machine (dosfstools)";
    QTemporaryDir dir;
    const QString volume = dir.filePath("volume.img");
    QFile file(volume);
    // A 64 MiB blank file is enough for mkfs.vfat to make FAT32.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(64ll * 1024 * 1024));
    file.close();
    const CardFormatter::Result result = CardFormatter::format(program, volume);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    const QByteArray boot = readFile(volume).left(512);
    // Offset 82 holds the FAT32 boot sector's file system type text.
    EXPECT_EQ(boot.mid(82, 8), QByteArray("FAT32   "));

    // A path in a folder that does not exist must fail with a message.
    const CardFormatter::Result failed = CardFormatter::format(program, dir.filePath("none/volume.img"));
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.message.isEmpty());
}

TEST(LampLibrary, AFullDiskIsReportedAndTheFileKept)
{
    FullFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.filePath(QStringLiteral("Light.dat"));
    const QByteArray written = LightDatCodec::encode(defaultLights());
    writeFile(path, written);
    LampLibrary library(path);
    ASSERT_TRUE(library.load());
    // Two hundred copies of the first lamp make the encoded file bigger than the room left once
    // the disk is filled.
    for (int i = 0; i < 200; ++i)
        library.lights().push_back(library.lights().front()); // more than the disk has room for
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(library.saveIfChanged().isEmpty());
    // The failed save must leave the old file byte for byte, so it cannot have been cut before the
    // new bytes fit.
    EXPECT_EQ(readFile(path), written);
}

// An option file the tool cannot read is told at start with its name, why, and where it went;
// a readable or absent file gives no notice.
TEST(OptionFileNotice, NamesTheFileWhyAndWhereItWent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.json"));
    // With no file at the path there is nothing to report.
    EXPECT_TRUE(optionFileNotice(OptionStore(path)).isEmpty()) << "absent";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ damaged");
    }
    const OptionStore damaged(path);
    const QString notice = optionFileNotice(damaged);
    EXPECT_TRUE(notice.contains(path)) << notice.toStdString();
    // The damaged file was set aside under another name, and the notice names that place too.
    ASSERT_FALSE(damaged.keptAside().isEmpty());
    EXPECT_TRUE(notice.contains(damaged.keptAside())) << notice.toStdString();
    // The path is empty again after the damaged file was set aside, and the store creates no new
    // file until one is needed.
    EXPECT_TRUE(optionFileNotice(OptionStore(path)).isEmpty()) << "a new file was not needed yet";
}
