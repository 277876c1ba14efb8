#pragma once

#include <QFileInfo>
#include <QString>

#include <functional>

// A folder replaced whole. Its new content is built in a folder beside it (".<name>.saving"),
// and only once that is complete does it take the folder's place: the old folder is renamed
// aside (".<name>.replaced"), the new one renamed in, the old one removed. Whenever the
// process ends, the folder holds the old content or the new, whole: a process killed between
// the two renames leaves the old folder aside, and recover() puts it back. Links at the
// folder's name are followed only while the user the program runs as, or root, made them
// (TrustedLinks); another user's link is replaced by the folder, and one of his for a folder on
// the way fails begin(). One thread; two objects for one folder must not overlap.
class StagedFolder
{
public:
    // `folder` without a trailing '/'.
    explicit StagedFolder(const QString& folder);
    // Removes what was built, unless it took the folder's place.
    ~StagedFolder();

    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Puts back the old folder that a replacement cut short between its renames left aside.
    static void recover(const QString& folder);

    // Makes the new folder (with the old one's permissions) and carries over, unchanged, the
    // entries of the old one for which `keep` is true (a sub-folder with all it holds). False,
    // with the reason in `error`, when the old folder's name holds no folder or the new one
    // cannot be made.
    bool begin(const std::function<bool(const QFileInfo&)>& keep, QString* error);
    // The new folder, with a trailing '/'; valid after begin().
    QString path() const { return m_staging + QLatin1Char('/'); }
    // Puts the new folder in the old one's place. False, with the reason in `error`, when it
    // could not; the old folder is then as it was.
    bool commit(QString* error);

private:
    QString m_target;  // where the folder is (its trusted links followed)
    QString m_staging; // the new folder while it is built
    QString m_aside;   // the old folder while the new one goes in
    QString m_refusal; // why the folder is not reached; empty when it is
    bool m_begun = false;
    bool m_committed = false;
};
