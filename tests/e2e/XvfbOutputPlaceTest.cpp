// The output window keeps its place when it is hidden and shown again and a program then
// plays and stops, with network sending on: on a bare X server and under a window manager
// that reparents the windows it manages (it holds a window just shown at its frame's first
// place, the screen's corner, for a moment while it places it).
#include "ProgramFile.h"
#include "RWRegistry.h"

#include <gtest/gtest.h>

#include "XvfbMenuFixture.h"

namespace {

// The output window's place: the screen rectangle of the program it opens.
const QRect kPlace(100, 100, 300, 200);

class XvfbOutputPlace : public XvfbMenuFixture, public ::testing::WithParamInterface<bool>
{
protected:
    XvfbOutputPlace()
        : XvfbMenuFixture(ChildRun::Setup()
                              .mainProgramOnly()
                              .withFolders({QStringLiteral("config/Tavisco")})
                              .logging(kCorvaneInfo))
    {
        m_withWindowManager = GetParam();
    }

    // Where the screen shows the output window; empty while it is hidden.
    QRect outputPlace() const { return screenPlace(m_x.get(), windowNamed(m_x.get(), "LED")); }
    bool outputShownAt(const QRect& place)
    {
        return m_run.waitFor([&] { return outputPlace() == place; }, std::chrono::seconds(20));
    }
    // Control > Output window, Play and Stop (mnemonics w, p, s). Play shrinks the frame to its
    // compact size and Stop gives it its full size again (the output window's stacking changes
    // with them).
    ::testing::AssertionResult control(KeySym item) { return choose(XK_c, item); }
    bool frameSized(const QSize& size)
    {
        return m_run.waitFor([&] { return screenPlace(m_x.get(), frame()).size() == size; });
    }
};

TEST_P(XvfbOutputPlace, HideShowAndPlayKeepTheOutputWindowWhereItWas)
{
    ProgramFileData data;
    data.rcScreen = RECT{100, 100, 400, 300}; // opening the program puts the window there
    data.program.AddPage(0, RECT{0, 0, 300, 200}, 0);
    const QString program = m_run.path(QStringLiteral("show.pro"));
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(program, data, TimerSection::Saved, form));
    // Network sending on from the start, as the tool bar's button turns it on.
    options([] { CRWRegistry::SetAutoStartNetModeSend(1); });

    ASSERT_TRUE(startClosingTheWelcome({program}));
    ASSERT_TRUE(outputShownAt(kPlace)) << "the output window's first place";
    // The operator's hand rests on the frame.
    const QRect frame = screenPlace(m_x.get(), this->frame());
    XTestFakeMotionEvent(m_x.get(), 0, frame.center().x(), frame.center().y(), CurrentTime);
    XSync(m_x.get(), False);

    // The window manager reads a place back at a moment of its own: most cycles, not every one.
    for (int cycle = 1; cycle <= 8 && !HasFailure(); ++cycle) {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        ASSERT_TRUE(control(XK_w));
        ASSERT_TRUE(outputShownAt(QRect())) << "not hidden";
        ASSERT_TRUE(control(XK_w));
        EXPECT_TRUE(outputShownAt(kPlace)) << "shown at " << outputPlace().x() << "," << outputPlace().y();
        ASSERT_TRUE(control(XK_p));
        ASSERT_TRUE(frameSized(QSize(500, 85))) << "not playing";
        EXPECT_TRUE(outputShownAt(kPlace)) << "playing at " << outputPlace().x() << "," << outputPlace().y();
        ASSERT_TRUE(control(XK_s));
        ASSERT_TRUE(frameSized(QSize(595, 468))) << "not stopped";
        EXPECT_TRUE(outputShownAt(kPlace)) << "stopped at " << outputPlace().x() << "," << outputPlace().y();
    }

    EXPECT_TRUE(m_run.terminate());
    int x = 0, y = 0, width = 0, height = 0;
    options([&] { CRWRegistry::GetWndRect(x, y, width, height); });
    EXPECT_TRUE(QRect(x, y, width, height) == kPlace)
        << "the close stored " << x << "," << y << " " << width << " x " << height;
}

INSTANTIATE_TEST_SUITE_P(, XvfbOutputPlace, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
                         });

} // namespace
