#pragma once

#include <QString>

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

    // Creates the Backup folder or removes its .rtf files, then copies the three files over
    // their old copies, in order. False at the first copy that fails (a file that is missing,
    // not a regular file or larger than its reader takes); the copies made before it stay.
    // Each copy replaces its old copy whole.
    static bool backup(const QString& programFolder, QString* error = nullptr);
    // True when the Backup folder holds area.cfg, auto.pro, chl.cfg and net.cfg.
    static bool restoreAvailable(const QString& programFolder);

private:
    static constexpr qint64 kCopyChunkBytes = 1024 * 1024;

    // The largest copy of `name` that its reader takes.
    static qint64 maxBytes(const char* name);
    // Copies the regular file `name` of at most `maxBytes` bytes from one folder over its copy
    // in the other, whole or not at all.
    static bool copyFile(const QString& name, const QString& fromFolder, const QString& toFolder,
                         qint64 maxBytes, QString* error);
};

// Deletes every file directly in `folder` whose extension is ".rtf" in any case; sub-folders
// are not entered. The text pages of rich-text windows are such files.
void DeleteRtfFiles(const QString& folder);
