/*
 * Tests DiscDrives' listing of optical drives and the VCD panel built on it, using a fake tree in
 * a temporary folder. The tree stands in for the block-device folder, the mount table and the
 * by-label folder. FakeDrives builds the tree and hands its three paths either to DiscDrives or to
 * the panel through setDrivePaths, before the window is added. The tests check the drive list and
 * order, each drive's state, the video files found, the escape decoding, and when the panel
 * replaces a window's items.
 */
#include "PanelFixture.h"

#include "CProgramVcdDlg.h"
#include "DiscDrives.h"

namespace {

// A folder laid out as the block-device folder, a mount table and a by-label folder:
// sr0 empty, sr1 a VCD mounted at "disc one" (a space, escaped in the table), sr2 a disc
// the system has not mounted, sr3 mounted where nothing can be read, sr4 a disc without
// video; sda is no optical drive.
class FakeDrives
{
public:
    FakeDrives()
    {
        const QDir root(m_dir.path());
        // Each block entry gets a size file. sr0 and sr10 get 0, meaning no disc; the others get a
        // non-zero size. sda is there to be left out of the list.
        for (const char* name : {"sda", "sr0", "sr1", "sr2", "sr3", "sr4", "sr10"}) {
            root.mkpath(QStringLiteral("block/%1").arg(QLatin1String(name)));
            const bool hasDisc = QByteArray(name) != "sr0" && QByteArray(name) != "sr10";
            write(QStringLiteral("block/%1/size").arg(QLatin1String(name)), hasDisc ? "1433600\n" : "0\n");
        }
        // disc one holds video files whose extensions differ in case, plus a readme and an
        // extensionless file named vob, neither of which may count.
        root.mkpath(QStringLiteral("disc one/MPEGAV"));
        root.mkpath(QStringLiteral("disc one/VIDEO_TS"));
        root.mkpath(QStringLiteral("empty disc/DOCS"));
        for (const char* file : {"disc one/MPEGAV/AVSEQ01.DAT", "disc one/VIDEO_TS/VTS_01_1.VOB",
                                 "disc one/VIDEO_TS/vts_01_2.Vob", "disc one/VIDEO_TS/VIDEO_TS.IFO",
                                 "disc one/readme.txt", "disc one/vob", "empty disc/DOCS/a.txt"})
            write(QLatin1String(file), "x");
        root.mkpath(QStringLiteral("labels"));
        // Label links point at a device. The label name is hex-escaped, and the scan must turn
        // MY\x20VCD into "MY VCD".
        QFile::link(QStringLiteral("/dev/sr1"), root.filePath(QStringLiteral("labels/MY\\x20VCD")));
        QFile::link(QStringLiteral("/dev/sda1"), root.filePath(QStringLiteral("labels/DATA")));
        // Spaces in mount points are octal-escaped as \040, as in /proc/mounts. sr2 has no line
        // here. sr3 is mounted at "gone", which is never created. sr4 is mounted at a folder with
        // no video.
        write(QStringLiteral("mounts"), QStringLiteral("/dev/sda1 / ext4 rw 0 0\n"
                                                       "/dev/sr1 %1/disc\\040one iso9660 ro 0 0\n"
                                                       "/dev/sr3 %1/gone iso9660 ro 0 0\n"
                                                       "/dev/sr4 %1/empty\\040disc udf ro 0 0\n")
                                            .arg(m_dir.path())
                                            .toUtf8());
    }

    DiscDrives::Paths paths() const
    {
        return {m_dir.filePath(QStringLiteral("block")), m_dir.filePath(QStringLiteral("mounts")),
                m_dir.filePath(QStringLiteral("labels"))};
    }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    // ASSERT_TRUE in this void helper only returns from the helper on failure.
    void write(const QString& relative, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

TEST(DiscDrives, OpticalDrivesComeWithTheirDiscLabelAndMountPoint)
{
    FakeDrives fake;
    const std::vector<DiscDrives::Drive> drives = DiscDrives(fake.paths()).scan();
    // sda is left out and sr10 comes last: the order is not plain string order, which would put
    // sr10 before sr2.
    ASSERT_EQ(drives.size(), 6u);
    const char* names[] = {"sr0", "sr1", "sr2", "sr3", "sr4", "sr10"};
    for (std::size_t i = 0; i < drives.size(); ++i)
        EXPECT_EQ(drives[i].name, QLatin1String(names[i]));
    EXPECT_EQ(drives[1].device, QStringLiteral("/dev/sr1"));
    EXPECT_EQ(drives[1].label, QStringLiteral("MY VCD"));
    EXPECT_EQ(drives[1].mountPoint, fake.path(QStringLiteral("disc one")));
    EXPECT_EQ(drives[1].text(), QStringLiteral("/dev/sr1 [MY VCD] ") + fake.path(QStringLiteral("disc one")));

    using S = DiscDrives::DiscState;
    const S states[] = {S::NoDisc, S::Readable, S::NotMounted, S::Unreadable, S::Readable, S::NoDisc};
    for (std::size_t i = 0; i < drives.size(); ++i)
        EXPECT_EQ(DiscDrives::state(drives[i]), states[i]) << names[i];

    // A missing block folder gives an empty list, whatever the other paths are.
    EXPECT_TRUE(DiscDrives(DiscDrives::Paths{fake.path(QStringLiteral("none")), QString(), QString()})
                    .scan()
                    .empty());
}

TEST(DiscDrives, VideoFilesAreFoundInSubFoldersWhateverTheCaseOfTheirExtension)
{
    FakeDrives fake;
    const QString disc = fake.path(QStringLiteral("disc one"));
    // Only .DAT and .VOB files count, in any case and in any subfolder; readme.txt and the file
    // named vob are left out.
    EXPECT_EQ(DiscDrives::videoFiles(disc), (QStringList{disc + QStringLiteral("/MPEGAV/AVSEQ01.DAT"),
                                                         disc + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"),
                                                         disc + QStringLiteral("/VIDEO_TS/vts_01_2.Vob")}));
    EXPECT_TRUE(DiscDrives::videoFiles(fake.path(QStringLiteral("empty disc"))).isEmpty());
    // \040 and \011 decode to a space and a tab; \09 is not three octal digits and stays as
    // written.
    EXPECT_EQ(DiscDrives::unescapeOctal(QStringLiteral("a\\040b\\011c\\09")), QStringLiteral("a b\tc\\09"));
    // Hex escapes are bytes decoded as UTF-8, so e5 85 89 make one character; \xzz is not hex and
    // stays.
    EXPECT_EQ(DiscDrives::unescapeHex(QStringLiteral("A\\x20B\\xe5\\x85\\x89\\xzz")),
              QStringLiteral("A B光\\xzz"));
}

class VcdPanel : public PanelFixture
{
protected:
    CProgramVcdDlg& panel() { return static_cast<CProgramVcdDlg&>(*panels->windowPanel(KindVcd)); }
    QString driveText() const
    {
        return panels->windowPanel(KindVcd)->control<QLineEdit>(CProgramVcdDlg::IDC_DRIVE_TEXT)->text();
    }
    QStringList itemPaths() const
    {
        QStringList paths;
        // The items are those of window 0 on page 0.
        for (int i = 0; i < view.program().GetItemCount(0, 0); ++i)
            paths << item(0, i).strPath;
        return paths;
    }
    FakeDrives fake;
};

TEST_F(VcdPanel, ADiscThatCannotBeUsedSaysWhyAndLeavesTheItemsAlone)
{
    // The paths are set before addWindow, so the panel scans the fake tree rather than the
    // system's.
    panel().setDrivePaths(fake.paths());
    addWindow(KindVcd);
    QComboBox* drives = panel().control<QComboBox>(CProgramVcdDlg::IDC_DRIVES);
    ASSERT_EQ(drives->count(), 6);
    // A new VCD window starts with the one placeholder item "VCD/DVD".
    EXPECT_EQ(itemPaths(), QStringList{QStringLiteral("VCD/DVD")});
    const struct
    {
        int drive;
        const char* key;
    } cases[] = {{0, "IS_NOCD"}, {2, "IS_CDNOTMOUNTED"}, {3, "IS_UNKNOWNCD"}, {4, "IS_UNKNOWNCD"}};
    for (const auto& c : cases) {
        choose(drives, c.drive);
        EXPECT_TRUE(driveText().startsWith(drives->itemText(c.drive))) << c.drive;
        EXPECT_TRUE(driveText().endsWith(GetLanguageString(QLatin1String(c.key)))) << c.drive;
        EXPECT_EQ(itemPaths(), QStringList{QStringLiteral("VCD/DVD")}) << c.drive;
    }
    EXPECT_TRUE(playedPreviews().empty() || playedPreviews().back().kind != 0);
}

TEST_F(VcdPanel, AReadableDiscReplacesTheItemsByItsVideoFiles)
{
    panel().setDrivePaths(fake.paths());
    addWindow(KindVcd);
    const std::size_t previews = playedPreviews().size();
    // Entry 1 is sr1, the one readable disc with video.
    choose(panel().control<QComboBox>(CProgramVcdDlg::IDC_DRIVES), 1);
    const QString disc = fake.path(QStringLiteral("disc one"));
    EXPECT_EQ(itemPaths(), (QStringList{disc + QStringLiteral("/MPEGAV/AVSEQ01.DAT"),
                                        disc + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"),
                                        disc + QStringLiteral("/VIDEO_TS/vts_01_2.Vob")}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(item(0, i).nKind, KindFile);
    EXPECT_EQ(driveText(), panel().control<QComboBox>(CProgramVcdDlg::IDC_DRIVES)->itemText(1));
    // Replacing the items plays no preview.
    EXPECT_EQ(playedPreviews().size(), previews); // the panel previews nothing
}

TEST_F(VcdPanel, WithoutOpticalDrivesTheListIsEmptyAndThePlaceholderStays)
{
    QTemporaryDir none;
    // An empty folder as the block folder and a mount table that does not exist give no drives.
    panel().setDrivePaths({none.path(), none.filePath(QStringLiteral("mounts")), none.path()});
    addWindow(KindVcd);
    EXPECT_EQ(panel().control<QComboBox>(CProgramVcdDlg::IDC_DRIVES)->count(), 0);
    EXPECT_EQ(itemPaths(), QStringList{QStringLiteral("VCD/DVD")});
    // The name field still saves the window's name while no disc is usable.
    type(panel().control<QLineEdit>(CProgramVcdDlg::kWindowIds.name), QStringLiteral("disc"));
    EXPECT_EQ(windowRecord().strName, QStringLiteral("disc"));
    EXPECT_EQ(itemPaths(), QStringList{QStringLiteral("VCD/DVD")});
}

} // namespace
