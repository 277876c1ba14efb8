/*
 * Finds the optical drives by listing the block-device folder for names "sr<n>". For a drive whose
 * size file reports more than zero, it looks up the mount point in the mount table and the label
 * among the links of the by-label folder. Both tables escape unusual characters, which
 * unescapeOctal and unescapeHex undo before comparing or returning names. videoFiles walks a
 * disc's folder tree on its own, without the drive list.
 */
#include "DiscDrives.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kMaxDepth = 32;

int driveNumber(const QString& name)
{
    // Skips the "sr" prefix so that sorting is numeric: "sr10" gives 10 and sorts after "sr2".
    return name.mid(2).toInt();
}

void collectVideo(const QString& folder, int depth, QStringList& found)
{
    // The depth bound stops the recursion in a very deep tree.
    if (depth > kMaxDepth)
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // Linked folders are listed but not entered, so a link back up the tree cannot repeat
            // the search.
            if (!entry.isSymLink())
                collectVideo(entry.filePath(), depth + 1, found);
            continue;
        }
        const QString suffix = entry.fileName().section(QLatin1Char('.'), -1).toLower();
        // The dot check is needed because section(-1) of a name with no dot returns the whole
        // name, so a file called "vob" would otherwise match.
        if (entry.fileName().contains(QLatin1Char('.')) &&
            (suffix == QLatin1String("vob") || suffix == QLatin1String("dat")))
            found << entry.filePath();
    }
}

} // namespace

QString DiscDrives::Drive::text() const
{
    QString shown = device;
    // For example, "/dev/sr0 [DATA] /media/cd", with each part left out when it is empty.
    if (!label.isEmpty())
        shown += QStringLiteral(" [%1]").arg(label);
    if (!mountPoint.isEmpty())
        shown += QStringLiteral(" %1").arg(mountPoint);
    return shown;
}

std::vector<DiscDrives::Drive> DiscDrives::scan() const
{
    static const QRegularExpression opticalName(QStringLiteral("^sr[0-9]+$"));
    std::vector<Drive> drives;
    const QStringList names =
        QDir(m_paths.blockRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        if (!opticalName.match(name).hasMatch())
            continue;
        Drive drive;
        drive.name = name;
        drive.device = QStringLiteral("/dev/") + name;
        QFile size(QDir(m_paths.blockRoot).filePath(name + QStringLiteral("/size")));
        // A missing or unreadable size file counts as no disc, and so does a size of 0; only then
        // are the mount table and labels skipped.
        drive.hasDisc = size.open(QIODevice::ReadOnly) && size.readAll().trimmed().toLongLong() > 0;
        if (drive.hasDisc) {
            drive.mountPoint = mountPointOf(drive.device);
            drive.label = labelOf(name);
        }
        drives.push_back(drive);
    }
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return driveNumber(a.name) < driveNumber(b.name); });
    return drives;
}

DiscDrives::DiscState DiscDrives::state(const Drive& drive)
{
    if (!drive.hasDisc)
        return DiscState::NoDisc;
    // The checks run in order, so a disc that is absent is reported as NoDisc before any mount
    // check.
    if (drive.mountPoint.isEmpty())
        return DiscState::NotMounted;
    const QFileInfo root(drive.mountPoint);
    if (!root.isDir() || !root.isReadable() || !root.isExecutable())
        return DiscState::Unreadable;
    return DiscState::Readable;
}

QStringList DiscDrives::videoFiles(const QString& root)
{
    QStringList found;
    collectVideo(root, 0, found);
    return found;
}

QString DiscDrives::unescapeOctal(const QString& field)
{
    static const QRegularExpression octal(QStringLiteral("^[0-7]{3}$"));
    QString out;
    for (int i = 0; i < field.size(); ++i) {
        // At the end of the string, mid gives fewer than three characters, which fails the
        // pattern, so a trailing backslash is copied as is.
        const QString digits = field.mid(i + 1, 3);
        if (field.at(i) == QLatin1Char('\\') && octal.match(digits).hasMatch()) {
            out += QChar(digits.toInt(nullptr, 8));
            // Together with the loop's increment this skips the backslash and all three digits:
            // "a\040b" becomes "a b".
            i += 3;
        } else {
            out += field.at(i);
        }
    }
    return out;
}

QString DiscDrives::unescapeHex(const QString& name)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    // Escapes stand for the bytes of a UTF-8 label.
    QByteArray bytes;
    for (int i = 0; i < name.size(); ++i) {
        const QString digits = name.mid(i + 2, 2);
        // A "\xHH" escape adds one raw byte, and i += 3 plus the increment skips all four
        // characters.
        if (name.mid(i, 2) == QLatin1String("\\x") && hex.match(digits).hasMatch()) {
            bytes += char(digits.toInt(nullptr, 16));
            i += 3;
        } else {
            // A surrogate pair is encoded together; encoding each half alone would not give valid
            // UTF-8.
            const int length = name.at(i).isHighSurrogate() ? 2 : 1;
            bytes += name.mid(i, length).toUtf8();
            i += length - 1;
        }
    }
    // Decoding only at the end joins escaped bytes into one character, so "\xc3\xa9" becomes a
    // single accented letter.
    return QString::fromUtf8(bytes);
}

QString DiscDrives::mountPointOf(const QString& device) const
{
    QFile table(m_paths.mountTable);
    if (!table.open(QIODevice::ReadOnly))
        return QString();
    const QString canonicalDevice = QFileInfo(device).canonicalFilePath();
    for (const QByteArray& raw : table.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        const QString source = unescapeOctal(fields.at(0));
        // A source that resolves to the same file also matches, such as a link to the device. When
        // the device itself does not resolve, only the literal name counts. The first matching
        // line wins.
        const bool same = source == device || (!canonicalDevice.isEmpty() &&
                                               QFileInfo(source).canonicalFilePath() == canonicalDevice);
        if (same)
            return unescapeOctal(fields.at(1));
    }
    return QString();
}

QString DiscDrives::labelOf(const QString& name) const
{
    QDirIterator links(m_paths.labelRoot, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    while (links.hasNext()) {
        links.next();
        const QFileInfo link = links.fileInfo();
        // The folder is listed without descending into sub-folders, and a link matches when the
        // last part of its target is the drive name, such as "sr0".
        if (link.isSymLink() && QFileInfo(link.symLinkTarget()).fileName() == name)
            return unescapeHex(link.fileName());
    }
    return QString();
}
