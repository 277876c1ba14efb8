/*
 * Runs a PlayListCopy on a BackgroundJob. start() runs the copy off the owner's thread, posts only
 * changes of file as progress signals, and returns a closure that hands the result to onEnded,
 * which stores it and emits finished().
 */
#include "PlayListCopyJob.h"

#include <utility>

PlayListCopyJob::PlayListCopyJob(PlayListCopy copy, QObject* parent)
    : QObject(parent), m_copy(std::move(copy))
{
}

PlayListCopyJob::~PlayListCopyJob()
{
    m_job.cancel();
    // The work captures this and reads m_copy, so the object must not be freed until the work has
    // ended.
    m_job.waitForEnd();
}

void PlayListCopyJob::start()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    const int count = m_copy.sources().size();
    m_job.start([this, count](const BackgroundJob::Control& control) {
        int reported = -1;
        // Only the change of file is reported, not every piece, so the owner's queue stays short.
        const auto report = [this, count, &reported, &control](int file, qint64) {
            if (file == reported)
                return;
            reported = file;
            control.post([this, file, count] { emit progress(file, count); });
        };
        const PlayListCopy::Result result = m_copy.run(control.cancelled(), report);
        // The result is captured by value, so the closure does not depend on the work's stack once
        // the work returns.
        return std::function<void()>([this, result] { onEnded(result); });
    });
}

void PlayListCopyJob::onEnded(const PlayListCopy::Result& result)
{
    m_result = result;
    m_running = false;
    emit finished();
}
