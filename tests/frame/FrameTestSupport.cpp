/*
 * Builds a throwaway program folder and instance folder in a temporary directory, copies the
 * program's library and language files into it, points the library trace and config environment
 * variables there, and installs the scripted prompter and simulated clock as process-wide
 * instances. start then brings the application up with a factory whose main window does nothing,
 * and wraps it in a FrameController wired to the fixture's recording fakes. TearDown undoes this
 * in reverse: the controller and application go before the clock, prompter, option store folder
 * and environment are restored. Helpers read the trace, write channel configs and relay socket
 * requests.
 */
#include "FrameTestSupport.h"

#include "GoldenBytes.h"
#include "InstanceServer.h"
#include "OptionStore.h"
#include "RelayClient.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <chrono>
#include <future>

namespace {

// The main window as start-up sees it; the tests drive the controller directly.
class NoWindow final : public MainFrameWindow
{
public:
    void show() override {}
    void setInstanceMark(const char*, int) override {}
    void restoreNormal() override {}
};

class NoWindowFactory final : public MainFrameFactory
{
public:
    std::unique_ptr<MainFrameWindow> create(CTaviscoApp&, CTaviscoDoc&, const QStringList&) override
    {
        return std::make_unique<NoWindow>();
    }
};

} // namespace

// Takes the date from the installed clock, so with the fixture's simulated clock,
// secondsAt(QTime(12, 0)) is noon local time on that clock's day.
std::int64_t secondsAt(const QTime& time)
{
    return QDateTime(Clock::instance().now().date(), time).toSecsSinceEpoch();
}

void FrameFixture::SetUp()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    ASSERT_TRUE(QDir(m_dir->path()).mkpath(QStringLiteral("bin/Language")));
    ASSERT_TRUE(QDir(m_dir->path()).mkpath(QStringLiteral("run")));
    QFile::setPermissions(instanceFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* name : {"libHextrane.so", "setting.ini", "Language/English.ini", "Language/Chinese.ini",
                             "Language/Traditional.ini"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/") + QLatin1String(name),
                                folder() + QLatin1String(name)))
            << name;
    // Kept so TearDown can put the caller's environment back.
    m_oldTrace = qgetenv("HEXTRANE_TRACE");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HEXTRANE_TRACE", QFile::encodeName(m_dir->path() + QStringLiteral("/trace")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/config")));
    OptionStore::setFolder(m_dir->path() + QStringLiteral("/store"));
    // Whatever text the prompter passes to this callback becomes a non-fatal test failure.
    m_prompter =
        std::make_unique<ScriptedPrompter>([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    Prompter::install(m_prompter.get());
    Clock::install(&m_clock);
}

void FrameFixture::TearDown()
{
    // The controller and application are stopped first, while the clock and prompter they were
    // given are still installed.
    stop();
    Clock::install(nullptr);
    Prompter::install(nullptr);
    OptionStore::setFolder(QString());
    qputenv("HEXTRANE_TRACE", m_oldTrace);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

void FrameFixture::start(bool create, const QStringList& commandLine)
{
    m_factory = std::make_unique<NoWindowFactory>();
    CTaviscoApp::Settings settings;
    settings.commandLine = commandLine;
    settings.programFolder = folder();
    settings.instanceFolder = instanceFolder();
    settings.localeId = 0x0409;
    settings.raisePriority = false;
    m_app = std::make_unique<CTaviscoApp>(*m_factory, settings);
    // A failed ASSERT returns from start alone, leaving m_frame null for the rest of the test.
    ASSERT_TRUE(m_app->InitInstance());
    m_frame =
        std::make_unique<FrameController>(*m_app, *m_app->document(), m_window, m_view, m_power, *m_prompter);
    m_frame->setOutput(&m_output);
    if (create) {
        ASSERT_TRUE(m_frame->OnCreate());
    }
}

void FrameFixture::stop()
{
    // The controller goes before the application because it was built on the application and its
    // document.
    m_frame.reset();
    if (m_app)
        m_app->ExitInstance();
    m_app.reset();
}

QStringList FrameFixture::trace() const
{
    QStringList calls;
    // A missing trace file reads as empty and yields no calls.
    const QList<QByteArray> lines = readFile(m_dir->path() + QStringLiteral("/trace")).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        // Lines with fewer than two tab-separated fields, such as the empty piece after the final
        // newline, are dropped; only the first two fields are kept.
        if (fields.size() >= 2)
            calls << QString::fromUtf8(fields[0] + ' ' + fields[1]);
    }
    return calls;
}

void FrameFixture::writeFile(const QString& path, const QByteArray& contents) const
{
    QFile file(path);
    // A failed ASSERT only leaves writeFile, so the caller goes on without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
}

// For loadChannels(2, 3), each of the two channels gets points (0,c), (1,c) and (2,c), where c is
// its channel index.
void FrameFixture::loadChannels(int channels, int points)
{
    GoldenBytes g;
    for (int i = 0; i < 6; ++i)
        g.i32(0, "header value");
    g.u8({0, 0, 0, 0}, "header bytes").i32(1, "zone count");
    g.i32(1, "zone id").str(QStringLiteral("Zone"), "zone name");
    g.i32(0, "zone field 3").i32(0, "zone field 4").i32(0, "zone field 5").i32(0, "zone field 6");
    g.str(QString(), "zone second text").i32(channels, "channel count");
    for (int c = 0; c < channels; ++c) {
        g.i32(c, "channel field 1").i32(0, "channel field 2").u8({0, 0, 0, 0}, "fields 3..6");
        g.i32(0, "field 8").f32(0.0f, "field 7").i32(0, "field 10").i32(0, "field 9");
        g.str(QString(), "field 11").i32(points, "point count");
        for (int p = 0; p < points; ++p)
            g.i32(p, "point x").i32(c, "point y");
    }
    writeFile(folder() + QStringLiteral("chl.cfg"), g.bytes());
    m_frame->LoadChannelConfig();
}

QByteArray FrameFixture::readFile(const QString& path) const
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::optional<RelayProtocol::Reply> FrameFixture::relay(std::uint32_t message, std::uint32_t wParam,
                                                        std::uint32_t lParam)
{
    const QString path = m_app->instanceServer()->socketPath();
    // The send runs on another thread because this thread must keep running the event loop that
    // serves the socket.
    auto reply = std::async(std::launch::async, [path, message, wParam, lParam] {
        return RelayClient::send(path, {message, wParam, lParam}, std::chrono::seconds(30));
    });
    // Polls without blocking and handles events for up to 50 ms per round; the client's 30-second
    // timeout bounds the loop.
    while (reply.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return reply.get();
}
