#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Copies the media of a play-list export into its folder, one file after the other, each
// through a temporary file renamed into place, so a failed or cancelled copy never leaves a
// half file (an older file of that name stays as it was). The folder and the list are the
// copy's own: a later export cannot change what a running copy reads. run() may be called
// on any thread; one copy runs once at a time.
class PlayListCopy
{
public:
    enum class Outcome
    {
        Done,
        Failed,
        Cancelled
    };

    struct Result
    {
        Outcome outcome = Outcome::Done;
        QStringList copied; // the sources copied whole, in order
        QString failed;     // the source that could not be copied (Failed)
        QString error;      // why (Failed)
    };

    // Called before each file (its index in the list) and after each piece of it, with the
    // bytes of that file written so far.
    using Progress = std::function<void(int file, qint64 bytes)>;

    // Sources are copied to `folder`/their file name; a later source of the same file name
    // replaces an earlier one.
    PlayListCopy(QString folder, QStringList sources);

    // Copies in pieces of `chunk` bytes, checking `cancel` before each.
    Result run(const std::atomic<bool>& cancel, const Progress& progress = {}, qint64 chunk = 1 << 16) const;

    const QString& folder() const { return m_folder; }
    const QStringList& sources() const { return m_sources; }
    // Where `source` is copied to.
    QString destination(const QString& source) const;

private:
    QString m_folder;
    QStringList m_sources;
};
