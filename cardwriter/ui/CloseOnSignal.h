#pragma once

#include "WriteRun.h"

#include <QObject>

// How the card tool ends on a close signal (SIGTERM, SIGINT): no box is shown or waits for
// an answer any more; a card write in progress is cancelled through its run's cancel path, so
// that it stops at its next chunk (or finishes, when no chunk is left); a formatting in progress
// is let finish; then every dialog closes. What became of the write is logged and given as the
// program's exit status. GUI thread only.
class CloseOnSignal : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        NoWrite,   // nothing was being written
        Finished,  // the write in progress finished: the card holds every program
        Cancelled, // the write in progress stopped: the card is untouched or incomplete
        Failed,    // the write in progress failed on its own
    };

    explicit CloseOnSignal(QObject* parent = nullptr) : QObject(parent) {}

    // Closes the tool's dialogs, which ends their loops once nothing of them runs.
    void request();
    bool isRequested() const { return m_requested; }
    Outcome outcome() const { return m_outcome; }
    // 0: no write or a finished one; 1: a failed write; 2: a cancelled write.
    static int exitStatus(Outcome outcome);

private:
    void writeEnded(const WriteRunResult& result);

    bool m_requested = false;
    Outcome m_outcome = Outcome::NoWrite;
};
