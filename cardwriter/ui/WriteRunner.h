#pragma once

#include "BackgroundJob.h"
#include "DriveComboBox.h"
#include "WriteRun.h"

#include <QObject>

// Runs a write job in the background and reports its result back on the GUI thread.
// The target is taken once, when the job starts. One job at a time. GUI thread only.
class WriteRunner : public QObject
{
    Q_OBJECT
public:
    explicit WriteRunner(QObject* parent = nullptr);

    bool isRunning() const { return m_job.isRunning(); }
    // Starts the job; false when one is already running.
    bool start(const CardTarget& target, std::vector<TaskRecord> tasks, const WriteRun::Options& options);
    // Cancels the running job through its run's cancel path; `finished` still comes, and says
    // what became of the card.
    void cancel() { m_job.cancel(); }

    // Shows a run's messages, in order, through the prompter.
    static void showMessages(const WriteRunResult& result, const QString& title);

signals:
    void finished(const WriteRunResult& result);

private:
    BackgroundJob m_job;
};
