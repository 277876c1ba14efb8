#pragma once

#include "BackgroundJob.h"
#include "PlayListCopy.h"

#include <QObject>

// Runs a play-list copy in the background and reports back on the thread that owns the
// job (the GUI thread): which file it is at, and the result when it has ended.
// Destroying the job cancels a running copy and waits for it; a cancelled copy stops
// within one piece of a file.
class PlayListCopyJob : public QObject
{
    Q_OBJECT
public:
    explicit PlayListCopyJob(PlayListCopy copy, QObject* parent = nullptr);
    ~PlayListCopyJob() override;

    // Starts the copy once; later calls do nothing.
    void start();
    // Asks a running copy to stop; what is copied whole stays.
    void cancel() { m_job.cancel(); }
    bool isRunning() const { return m_running; }
    const PlayListCopy& copy() const { return m_copy; }
    // The result once finished() has been emitted.
    const PlayListCopy::Result& result() const { return m_result; }

signals:
    // The copy has begun the file at `file` of `count`.
    void progress(int file, int count);
    void finished();

private:
    void onEnded(const PlayListCopy::Result& result);

    const PlayListCopy m_copy;
    bool m_running = false;
    bool m_started = false;
    PlayListCopy::Result m_result;
    BackgroundJob m_job; // its work reads m_copy: the destructor waits for it
};
