/*
 * Runs an automatic play-and-capture test when an environment variable names an existing folder.
 * Once start-up has finished, it installs an engine observer that counts started items per page
 * and window, then starts playback. A 250 ms timer then saves numbered pictures of the output
 * window. After the last picture it writes the item counts, stops playback, writes a stop marker
 * and calls the close hook. The counts are shared with the observer and guarded by their mutex.
 */
#include "PlayTestDriver.h"

#include "ChildWnd.h"
#include "TaviscoView.h"
#include "ViewLog.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

namespace {
}

PlayTestDriver* PlayTestDriver::startIfRequested(CTaviscoView& view, CChildWnd& output,
                                                 std::function<void()> close, QObject* parent)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("CORVANE_PLAY_CAPTURE"));
    // With no variable, or a folder that does not exist, no driver is created and the caller gets
    // nullptr.
    if (folder.isEmpty() || !QDir(folder).exists())
        return nullptr;
    bool ok = false;
    int frames = qEnvironmentVariableIntValue("CORVANE_PLAY_FRAMES", &ok);
    // The frame count falls back to 8 when the variable is missing, not a number, or outside 0 to
    // 1000. A count of 0 plays without starting the capture timer.
    if (!ok || frames < 0 || frames > 1000)
        frames = 8;
    qCInfo(lcPlayTest) << "test run: playing and capturing" << frames << "pictures into" << folder;
    return new PlayTestDriver(view, output, folder, frames, std::move(close), parent);
}

PlayTestDriver::PlayTestDriver(CTaviscoView& view, CChildWnd& output, QString folder, int frames,
                               std::function<void()> close, QObject* parent)
    : QObject(parent), m_view(view), m_output(output), m_folder(std::move(folder)), m_frames(frames),
      m_close(std::move(close))
{
    // At 250 ms per tick, the default 8 pictures cover about two seconds of playback.
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, [this] { capture(); });
    // After start-up has run its course (the welcome box closes on its own).
    QTimer::singleShot(0, this, [this] { play(); });
}

void PlayTestDriver::play()
{
    // Each started item adds one to the count for its (page, window) pair. The lock is needed
    // because writeItemCounts reads the same map.
    m_view.engine().SetItemObserver([items = m_items](const CEngineItem::PlayedItem& item) {
        const std::lock_guard<std::mutex> lock(items->mutex);
        ++items->started[{item.page, item.window}];
    });
    m_view.OnPlay();
    qCInfo(lcPlayTest) << "playing:" << m_view.isPlaying();
    if (m_frames > 0)
        m_timer.start();
}

void PlayTestDriver::capture()
{
    // The number is padded to at least two digits: picture 3 becomes capture_03.png and picture
    // 100 becomes capture_100.png.
    const QString name =
        QStringLiteral("%1/capture_%2.png").arg(m_folder).arg(m_taken, 2, 10, QLatin1Char('0'));
    m_output.grabOutput().save(name);
    // m_taken counts the saved pictures, and only the last one goes on to finish the run.
    if (++m_taken < m_frames)
        return;
    m_timer.stop();
    writeItemCounts();
    m_view.OnStop();
    QFile stopped(m_folder + QStringLiteral("/stopped"));
    if (stopped.open(QIODevice::WriteOnly))
        stopped.write(QByteArray("workers=") + QByteArray::number(int(m_view.engine().Workers().size())) +
                      '\n');
    qCInfo(lcPlayTest) << "stopped";
    if (m_close)
        m_close();
}

void PlayTestDriver::writeItemCounts() const
{
    QFile file(m_folder + QStringLiteral("/items"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const std::lock_guard<std::mutex> lock(m_items->mutex);
    // Writes one line per pair: page, window and the number of times it started.
    for (const auto& [window, count] : m_items->started)
        file.write(QByteArray::number(window.first) + ' ' + QByteArray::number(window.second) + ' ' +
                   QByteArray::number(count) + '\n');
}
