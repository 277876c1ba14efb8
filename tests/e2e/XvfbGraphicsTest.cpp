// The three programs on the tests' private X server paint without OpenGL: none of them maps
// the system's GL driver (its DRI or GLX vendor library, or the compiler it loads), unless the
// user named a GL integration himself.
#include "ChildRun.h"
#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xlib.h>

#include <memory>

namespace {

struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Whether a top-level window of the screen is shown: the program has made its first window.
bool anyWindowShown(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes;
        shown = XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
    }
    if (children)
        XFree(children);
    return shown;
}

// The lines of the process's memory map that belong to the GL driver.
QByteArray glDriverMappings(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return "unreadable memory map";
    QByteArray found;
    for (const QByteArray& line : maps.readAll().split('\n'))
        for (const char* driver : {"libLLVM", "libGLX_mesa", "_dri.so", "libgallium"})
            if (line.contains(driver))
                found += line + '\n';
    return found;
}

class XvfbGraphics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!m_server.start(QSize(1024, 768), &why))
            GTEST_SKIP() << "no private X server: " << why.toStdString();
        m_x.reset(XOpenDisplay(m_server.name().constData()));
        ASSERT_TRUE(m_x);
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(copyProgramFolder(path(QStringLiteral("bin"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("work"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("run"))));
        QFile::setPermissions(path(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill(); // through its own handle
            m_process.waitForFinished(30000);
        }
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Starts `program` on the private server and waits until it shows a window; the GL
    // integration named, if any, as the user's own choice.
    ::testing::AssertionResult startShown(const QString& program, const QString& glIntegration = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_server.name()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
        if (!glIntegration.isEmpty())
            environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), glIntegration);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(path(QStringLiteral("work")));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(path(QStringLiteral("bin/")) + program, QStringList());
        if (!m_process.waitForStarted(30000))
            return ::testing::AssertionFailure() << program.toStdString() << " did not start";
        // Generous: a loaded machine starts the programs slowly.
        const QDeadlineTimer deadline(120000);
        while (!anyWindowShown(m_x.get())) {
            m_output += m_process.readAll();
            if (m_process.state() != QProcess::Running || deadline.hasExpired())
                return ::testing::AssertionFailure() << program.toStdString() << " showed no window\n"
                                                     << m_output.toStdString();
            m_process.waitForReadyRead(100);
        }
        return ::testing::AssertionSuccess();
    }

    PrivateXServer m_server;
    std::unique_ptr<Display, DisplayCloser> m_x;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
};

TEST_F(XvfbGraphics, NoProgramMapsTheGlDriver)
{
    for (const char* program : {"corvane", "pelmark", "sorbeck"}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(startShown(QLatin1String(program)));
        EXPECT_EQ(glDriverMappings(m_process.processId()), QByteArray());
        TearDown();
    }
}

// The check above can see the driver: a GL integration the user names is his to keep.
TEST_F(XvfbGraphics, AGlIntegrationTheUserNamesIsKept)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(m_x.get(), "GLX", &opcode, &event, &error))
        GTEST_SKIP() << "the X server has no GLX extension";
    ASSERT_TRUE(startShown(QStringLiteral("corvane"), QStringLiteral("xcb_glx")));
    EXPECT_NE(glDriverMappings(m_process.processId()), QByteArray()) << m_output.toStdString();
}

} // namespace
