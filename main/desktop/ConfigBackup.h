#pragma once

#include <QString>

class QFileInfo;

// The one-key backup of the screen's configuration: area.cfg, auto.pro and chl.cfg copied
// from the program folder into its Backup folder, and the check a restore makes before it
// asks for the copy back at the next start. Folders carry their trailing '/'. GUI thread.
class ConfigBackup
{
public:
    static constexpr const char* FolderName = "Backup";
    // The backed-up files, in the order they are copied.
    static constexpr const char* Files[] = {"area.cfg", "auto.pro", "chl.cfg"};
    // A restore also needs this file in the Backup folder, although it is never copied.
    static constexpr const char* NetConfig = "net.cfg";

    static QString backupFolder(const QString& programFolder);

    // Builds the new Backup folder beside the old one (StagedFolder): the three files copied in
    // order, and what else the old one holds but its .rtf files (the text pages of rich-text
    // windows) kept. Only when all of that is there does it take the old one's place, whole.
    // False at the first copy that fails (a file that is missing, not a regular file or larger
    // than its reader takes): the Backup folder then stays as it was. A copy of a file grants no
    // more than the file does.
    static bool backup(const QString& programFolder, QString* error = nullptr);
    // True when the Backup folder holds area.cfg, auto.pro, chl.cfg and net.cfg. A backup cut
    // short while its folder went in leaves the previous one aside: it is put back first.
    static bool restoreAvailable(const QString& programFolder);

private:
    // Copies the regular file `name` of at most `maxBytes` bytes from one folder into the other.
    static bool copyFile(const QString& name, const QString& fromFolder, const QString& toFolder,
                         qint64 maxBytes, QString* error);
    // Whether an entry of the old Backup folder goes into the new one: all but the backed-up
    // files (copied anew) and the files directly in it whose extension is ".rtf" in any case.
    static bool keptFromOldBackup(const QFileInfo& entry);
};
