/*
 * Each request or cancel raises a counter, and only one load runs on the job at a time. When a
 * load returns, its picture goes to `shown` only if its number is still the latest. Then the
 * pending path, if there is one, starts loading.
 */
#include "BackgroundPictureLoader.h"

BackgroundPictureLoader::BackgroundPictureLoader(Shown shown, Load load)
    : m_shown(std::move(shown)), m_load(std::move(load))
{
}

void BackgroundPictureLoader::request(const QString& path)
{
    ++m_latest;
    m_pending = path;
    if (!m_job.isRunning())
        startNext();
}

void BackgroundPictureLoader::cancel()
{
    ++m_latest;
    m_pending.reset();
}

void BackgroundPictureLoader::startNext()
{
    if (!m_pending)
        return;
    const QString path = *m_pending;
    m_pending.reset();
    // The number is captured so that the finished load can tell whether a later request or a
    // cancel came while it was reading.
    const std::uint64_t number = m_latest;
    m_job.start([this, load = m_load, path, number](const BackgroundJob::Control&) -> std::function<void()> {
        PictureCache::Picture picture = load(path);
        // Runs on the owner's thread, and never once the job (a member) is gone.
        return [this, picture = std::move(picture), number] {
            if (number == m_latest)
                m_shown(picture);
            startNext();
        };
    });
}
