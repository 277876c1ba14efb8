#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The optical drives of the machine and the video files of their discs. Drives are the
// block devices named "sr<n>" under the block-device folder; a drive's disc is present
// when the device reports a size, readable when it is mounted (mount table) and its
// mount point can be listed, and its label comes from the by-label folder. The three
// paths are fixed for the system and given by tests. A plain value; any thread.
class DiscDrives
{
public:
    struct Paths
    {
        QString blockRoot = QStringLiteral("/sys/block");
        QString mountTable = QStringLiteral("/proc/self/mounts");
        QString labelRoot = QStringLiteral("/dev/disk/by-label");
    };

    struct Drive
    {
        QString name;       // "sr0"
        QString device;     // "/dev/sr0"
        QString label;      // the disc's volume label; empty when none is known
        QString mountPoint; // empty when not mounted
        bool hasDisc = false;

        // What the drive list shows: device, label and mount point.
        QString text() const;
    };

    enum class DiscState
    {
        Readable,
        NoDisc,     // empty tray or drive not ready
        NotMounted, // a disc the system has not mounted
        Unreadable, // the mount point cannot be listed
    };

    DiscDrives() = default;
    explicit DiscDrives(Paths paths) : m_paths(std::move(paths)) {}

    // The optical drives in name order ("sr0", "sr1", ..., "sr10").
    std::vector<Drive> scan() const;
    static DiscState state(const Drive& drive);
    // The ".vob" and ".dat" files (any letter case) of the folder tree under `root`, with
    // full paths: each folder's entries in name order, a sub-folder searched where it is
    // met. Linked folders are not followed, so a loop cannot trap the search.
    static QStringList videoFiles(const QString& root);

    // A field of the mount table or a by-label name with its escapes ("\040", "\x20") undone.
    static QString unescapeOctal(const QString& field);
    static QString unescapeHex(const QString& name);

private:
    QString mountPointOf(const QString& device) const;
    QString labelOf(const QString& name) const;

    Paths m_paths;
};
