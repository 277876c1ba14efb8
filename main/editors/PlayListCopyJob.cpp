#include "PlayListCopyJob.h"

#include <QThread>

#include <utility>

PlayListCopyJob::PlayListCopyJob(PlayListCopy copy, QObject* parent) : QObject(parent), m_copy(std::move(copy)) {}

PlayListCopyJob::~PlayListCopyJob()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
    }
}

void PlayListCopyJob::start()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    const int count = m_copy.sources().size();
    m_thread.reset(QThread::create([this, count] {
        int reported = -1;
        // Only the change of file is reported, not every piece, so the owner's queue stays short.
        const auto report = [this, count, &reported](int file, qint64) {
            if (file == reported)
                return;
            reported = file;
            QMetaObject::invokeMethod(this, [this, file, count] { emit PlayListCopyJob::progress(file, count); }, Qt::QueuedConnection);
        };
        const PlayListCopy::Result result = m_copy.run(m_cancel, report);
        QMetaObject::invokeMethod(this, [this, result] { onEnded(result); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void PlayListCopyJob::onEnded(const PlayListCopy::Result& result)
{
    m_thread->wait(); // it has nothing left to do but return
    m_result = result;
    m_running = false;
    emit finished();
}
