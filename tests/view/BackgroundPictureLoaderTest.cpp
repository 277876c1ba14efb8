#include "BackgroundPictureLoader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Loads that wait until the test lets them go, noting the paths and whether they ran on
// the test's (the user interface's) thread.
class HeldLoads
{
public:
    BackgroundPictureLoader::Load load()
    {
        return [this](const QString& path) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_loaded.push_back(path);
            m_onTestThread = m_onTestThread || QThread::currentThread() == m_testThread;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            PictureCache::Picture picture;
            picture.note = path;
            return picture;
        };
    }
    bool waitForLoads(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_loaded.size() >= count; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::vector<QString> loaded()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_loaded;
    }
    bool onTestThread()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_onTestThread;
    }

private:
    QThread* const m_testThread = QThread::currentThread();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QString> m_loaded;
    bool m_released = false;
    bool m_onTestThread = false;
};

} // namespace

// Reading is done on another thread; what is asked for while one is read replaces what was
// asked for before, so only the latest is read next and handed over; a cancel hands over
// nothing asked for so far.
TEST(BackgroundPictureLoader, ReadsOffThisThreadAndHandsOverOnlyTheLatest)
{
    HeldLoads loads;
    std::vector<QString> shown;
    BackgroundPictureLoader loader(
        [&shown](const PictureCache::Picture& picture) { shown.push_back(picture.note); }, loads.load());
    loader.request(QStringLiteral("a"));
    ASSERT_TRUE(loads.waitForLoads(1));
    loader.request(QStringLiteral("b"));
    loader.request(QStringLiteral("c"));
    loads.release();
    QDeadlineTimer deadline(20000);
    while (shown.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("c")});
    EXPECT_EQ(loads.loaded(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_FALSE(loads.onTestThread());

    loader.request(QStringLiteral("d"));
    loader.cancel();
    ASSERT_TRUE(loads.waitForLoads(3));
    loader.request(QStringLiteral("e"));
    while (shown.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("c"), QStringLiteral("e")}));
}
