// The main program on the tests' private X server, started with its sending library cut short.
#include <gtest/gtest.h>

#include <QFile>

#include "XvfbRunFixture.h"

#include <X11/keysym.h>

#include <chrono>

namespace {

class XvfbDamagedLibrary : public XvfbRunFixture
{
protected:
    XvfbDamagedLibrary() : XvfbRunFixture(ChildRun::Setup().mainProgramOnly()) {}

    // Cuts the program folder's libHextrane.so to its first `length` bytes, as head -c does.
    ::testing::AssertionResult cutLibrary(qint64 length)
    {
        QFile library(m_run.folder() + QStringLiteral("libHextrane.so"));
        if (!library.open(QIODevice::ReadWrite) || !library.resize(length))
            return ::testing::AssertionFailure()
                   << "cannot cut the library: " << library.errorString().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Answers the box that shows (the only window of the screen) with Return.
    ::testing::AssertionResult answerTheBox()
    {
        const auto box = [this] {
            return shownTopLevelWindow(m_x.get(),
                                       [](const XWindowAttributes& a) { return !a.override_redirect; });
        };
        if (!m_run.waitFor([&] { return box() != 0; }, std::chrono::seconds(60)))
            return ::testing::AssertionFailure() << "no box shown";
        Display* x = m_x.get();
        XRaiseWindow(x, box());
        XSetInputFocus(x, box(), RevertToParent, CurrentTime);
        const KeyCode enter = XKeysymToKeycode(x, XK_Return);
        XTestFakeKeyEvent(x, enter, True, CurrentTime);
        XTestFakeKeyEvent(x, enter, False, CurrentTime);
        XSync(x, False);
        return ::testing::AssertionSuccess();
    }
};

} // namespace

// The loader would map the library's segments past the file's end and end the program with
// SIGBUS before any box: the library is refused first, the box names it and says why, and the
// program ends with status 1 once the box is answered.
TEST_F(XvfbDamagedLibrary, ASendingLibraryCutShortIsReportedAndTheProgramEndsWithoutASignal)
{
    if (!hasXTest())
        GTEST_SKIP() << "the X server has no XTEST extension";
    for (const qint64 length : {1024, 32768}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(cutLibrary(length));
        ASSERT_TRUE(m_run.start(QStringLiteral("corvane")));
        const QByteArray why = QFile::encodeName(m_run.folder()) + "libHextrane.so is cut short";
        EXPECT_TRUE(m_run.waitForOutput(why)) << m_run.output().toStdString();
        EXPECT_TRUE(answerTheBox()) << m_run.output().toStdString();
        ASSERT_TRUE(m_run.waitFor([this] { return m_run.process().state() == QProcess::NotRunning; }));
        EXPECT_EQ(m_run.process().exitStatus(), QProcess::NormalExit) << m_run.output().toStdString();
        EXPECT_EQ(m_run.process().exitCode(), 1);
        EXPECT_EQ(childRunProblems(QProcess::NormalExit, 0, m_run.output()), QString())
            << "a sanitizer's report";
    }
}
