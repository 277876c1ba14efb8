// The three programs on the tests' private X server paint without OpenGL: none of them maps
// the system's GL driver (its DRI or GLX vendor library, or the compiler it loads), unless the
// user named a GL integration himself.
#include <gtest/gtest.h>

#include <QFile>

#include "XvfbRunFixture.h"

#include <memory>

namespace {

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

class XvfbGraphics : public XvfbRunFixture
{
protected:
    XvfbGraphics() : XvfbRunFixture(ChildRun::Setup().workingIn(QStringLiteral("work")), QSize(1024, 768)) {}

    // Starts `program` on the private server and waits until it shows a window; the GL
    // integration named, if any, as the user's own choice.
    ::testing::AssertionResult startShown(const QString& program, const QString& glIntegration = QString())
    {
        m_run.setup().without(kGlIntegration);
        if (!glIntegration.isEmpty())
            m_run.setup().with(kGlIntegration, glIntegration);
        const ::testing::AssertionResult started = m_run.start(program);
        if (!started)
            return started;
        // Generous: a loaded machine starts the programs slowly.
        if (!m_run.waitFor([this] {
                return shownTopLevelWindow(m_x.get(), [](const XWindowAttributes&) { return true; }) != 0;
            }))
            return ::testing::AssertionFailure() << program.toStdString() << " showed no window\n"
                                                 << m_run.output().toStdString();
        return ::testing::AssertionSuccess();
    }

    const QString kGlIntegration = QStringLiteral("QT_XCB_GL_INTEGRATION");
};

TEST_F(XvfbGraphics, NoProgramMapsTheGlDriver)
{
    for (const char* program : {"corvane", "pelmark", "sorbeck"}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(startShown(QLatin1String(program)));
        EXPECT_EQ(glDriverMappings(m_run.process().processId()), QByteArray());
        m_run.kill();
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
    EXPECT_NE(glDriverMappings(m_run.process().processId()), QByteArray()) << m_run.output().toStdString();
}

} // namespace
