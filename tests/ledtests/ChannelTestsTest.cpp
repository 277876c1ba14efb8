/*
 * Drives the automatic, single-point and lamp-count channel test dialogs against the recording
 * host and checks the TESTSTATE fields they write. Each test lays out one zone with layout(),
 * builds a dialog, clicks and fills controls by id, and moves the fixture's simulated clock so the
 * dialogs' timer ticks run in step with the test. run() samples (channel, point) after every tick
 * so a whole lighting sequence is compared with one expectation. The last step of several tests is
 * reject(), which is expected to clear the test flags the dialog set.
 */
#include "CTestChlAutoDlg.h"
#include "CTestChlDotDlg.h"
#include "CTestLightCountDlg.h"
#include "DialogTestSupport.h"
#include "LanguageCatalog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {

// A layout of one zone whose channels have the given numbers of lamps at (1, 1), (2, 1), ...
class ChannelTests : public DialogFixture
{
protected:
    // Replaces every zone with a single zone; channel k gets as many lamps as the k-th count, at x
    // = 1, 2, ... on row 1, so layout({2, 1, 2}) gives three channels of 2, 1 and 2 lamps and no
    // lamp sits at (0, 0).
    void layout(std::initializer_list<int> lamps)
    {
        ZONEINFO zone;
        for (int count : lamps) {
            CHANNELINFO channel;
            for (int i = 0; i < count; ++i)
                channel.vecPoints.push_back(POINT{i + 1, 1});
            zone.vecChannels.push_back(channel);
        }
        m_host.state.m_vecZones = {zone};
    }
    std::vector<POINT>& lampsOf(int channel)
    {
        // Returns a reference so a test can edit a lamp after layout(); the channel index is not
        // checked and must exist in zone 0.
        return m_host.state.m_vecZones[0].vecChannels[std::size_t(channel)].vecPoints;
    }

    // (m_nTestChannel, m_nCurPoint) after each of `ticks` ticks of `period`.
    std::vector<std::pair<int, int>> run(int ticks, std::chrono::milliseconds period)
    {
        // Each tick moves the clock by period and dispatches the timer messages that fell due
        // before the sample is taken, so entry i is the state after i + 1 periods.
        std::vector<std::pair<int, int>> seen;
        for (int i = 0; i < ticks; ++i) {
            advance(period);
            seen.emplace_back(m_host.state.m_nTestChannel, m_host.state.m_nCurPoint);
        }
        return seen;
    }
    // Control 1514 is the channel spin box that all three dialogs share, and the same id is
    // written through setNumber.
    static int channelEdit(const LedTestDialog& dialog) { return child<QSpinBox>(dialog, 1514)->value(); }
    static bool enabled(const LedTestDialog& dialog, int id) { return child(dialog, id)->isEnabled(); }
};

using Steps = std::vector<std::pair<int, int>>;

// Five lamps at a 100 ms dwell. The point counts up to 5, one past the last index, and stays there
// one tick before the timer stops; with looping on it wraps instead.
TEST_F(ChannelTests, AutomaticTestLightsOneLampPerDwellThenStopsOrLoops)
{
    layout({5});
    CTestChlAutoDlg dialog(m_host, nullptr);
    click(dialog, CTestChlAutoDlg::IDC_ONE_CHANNEL);
    EXPECT_TRUE(m_host.state.m_bAutoTest);
    EXPECT_EQ(m_host.state.m_nCurPoint, 0);
    EXPECT_FALSE(enabled(dialog, CTestChlAutoDlg::IDC_ONE_CHANNEL));
    EXPECT_TRUE(enabled(dialog, CTestChlAutoDlg::IDC_PAUSE));

    // 99 ms is one short of the dwell, so no tick may have run yet.
    advance(std::chrono::milliseconds(99));
    EXPECT_EQ(m_host.state.m_nCurPoint, 0) << "nothing before the first dwell";
    // Lamps 2..5 light, the whole channel stays one more tick, then the test stops.
    EXPECT_EQ(run(6, std::chrono::milliseconds(100)),
              (Steps{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 5}}));
    EXPECT_FALSE(dialog.isTimerActive());
    EXPECT_FALSE(dialog.isTestActive());
    EXPECT_TRUE(enabled(dialog, CTestChlAutoDlg::IDC_ONE_CHANNEL));
    EXPECT_FALSE(enabled(dialog, CTestChlAutoDlg::IDC_STOP));
    EXPECT_TRUE(m_host.state.m_bAutoTest) << "the display keeps its last state";

    click(dialog, CTestChlAutoDlg::IDC_AUTO_LOOP);
    // With the first lamp at (0, 0) the run starts on point 1, and after point 5 it wraps to 1
    // rather than 0, giving {0, 5} then {0, 1}.
    lampsOf(0)[0] = POINT{0, 0}; // a missing first lamp: the run starts on the second
    click(dialog, CTestChlAutoDlg::IDC_ONE_CHANNEL);
    EXPECT_EQ(m_host.state.m_nCurPoint, 1);
    EXPECT_EQ(run(6, std::chrono::milliseconds(100)),
              (Steps{{0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 1}, {0, 2}}));
    EXPECT_TRUE(dialog.isTimerActive());
}

// Channels of 2, 1 and 2 lamps: each channel's point climbs to its lamp count before the next
// channel starts at 0, so 9 ticks run (0,1) (0,2) (1,0) (1,1) (2,0) (2,1) (2,2) and then hold at
// (2, 2).
TEST_F(ChannelTests, AllChannelsFillInTurnAndReturnToTheStartChannel)
{
    layout({2, 1, 2});
    CTestChlAutoDlg dialog(m_host, nullptr);
    click(dialog, CTestChlAutoDlg::IDC_ALL_CHANNELS);
    EXPECT_TRUE(m_host.state.m_bAllChannels);
    EXPECT_TRUE(enabled(dialog, CTestChlAutoDlg::IDC_ONE_CHANNEL));
    EXPECT_FALSE(enabled(dialog, CTestChlAutoDlg::IDC_ALL_CHANNELS));
    EXPECT_EQ(run(9, std::chrono::milliseconds(100)),
              (Steps{{0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 2}, {2, 2}}));
    EXPECT_FALSE(dialog.isTestActive()) << "no fourth channel: the test stops";
    EXPECT_EQ(channelEdit(dialog), 1);
    EXPECT_TRUE(m_host.state.m_bAllChannels) << "earlier channels stay lit on the display";

    // With looping on, 6 ticks bring the run to (2, 1); the next two give (2, 2) and then (0, 0),
    // the start channel again instead of a hold.
    click(dialog, CTestChlAutoDlg::IDC_AUTO_LOOP);
    click(dialog, CTestChlAutoDlg::IDC_ALL_CHANNELS);
    run(6, std::chrono::milliseconds(100));
    EXPECT_EQ(run(2, std::chrono::milliseconds(100)), (Steps{{2, 2}, {0, 0}}))
        << "the loop starts again on channel 1";
    EXPECT_EQ(channelEdit(dialog), 1);
}

// With two channels laid out, neither 0 nor 3 is accepted for this dialog; the test starts at
// point 0, stops on the first tick and leaves the typed value in the edit.
TEST_F(ChannelTests, AutomaticTestOnAChannelThatDoesNotExistStopsAtTheFirstTick)
{
    layout({3, 3});
    CTestChlAutoDlg dialog(m_host, nullptr);
    for (int channel : {0, 3}) {
        setNumber(dialog, 1514, channel);
        click(dialog, CTestChlAutoDlg::IDC_ONE_CHANNEL);
        EXPECT_EQ(m_host.state.m_nCurPoint, 0) << channel;
        advance(std::chrono::milliseconds(100));
        EXPECT_FALSE(dialog.isTestActive()) << channel;
        EXPECT_EQ(channelEdit(dialog), channel);
    }
}

// Three lamps: minus at point 0 stays at 0, and four plus clicks stop at point 2. The label shows
// the point plus one, so points 0 and 2 read "1" and "3".
TEST_F(ChannelTests, ManualStepsStayWithinTheChannelAndPauseHoldsTheTimer)
{
    layout({3});
    CTestChlAutoDlg dialog(m_host, nullptr);
    auto* current = child<QLabel>(dialog, CTestChlAutoDlg::IDC_CURRENT);
    click(dialog, CTestChlAutoDlg::IDC_MINUS);
    EXPECT_EQ(current->text(), QStringLiteral("1"));
    for (int i = 0; i < 4; ++i)
        click(dialog, CTestChlAutoDlg::IDC_PLUS);
    EXPECT_EQ(m_host.state.m_nCurPoint, 2);
    EXPECT_EQ(current->text(), QStringLiteral("3"));
    EXPECT_FALSE(dialog.isTimerActive()) << "stepping starts no timer";

    // Stop puts the point back to 0 but leaves m_bAutoTest set, so the first lamp keeps showing.
    click(dialog, CTestChlAutoDlg::IDC_STOP);
    EXPECT_EQ(m_host.state.m_nCurPoint, 0);
    EXPECT_EQ(current->text(), QStringLiteral("1"));
    EXPECT_TRUE(m_host.state.m_bAutoTest) << "the first lamp stays lit";

    click(dialog, CTestChlAutoDlg::IDC_ONE_CHANNEL);
    auto* pause = child<QPushButton>(dialog, CTestChlAutoDlg::IDC_PAUSE);
    // While paused the button reads the continue text and 500 ms of clock runs no tick; once
    // resumed, one 100 ms dwell moves the point from 0 to 1.
    click(dialog, CTestChlAutoDlg::IDC_PAUSE);
    EXPECT_EQ(pause->text(), GetLanguageString(QStringLiteral("IS_CONTINUE")));
    advance(std::chrono::milliseconds(500));
    EXPECT_EQ(m_host.state.m_nCurPoint, 0) << "no ticks while paused";
    click(dialog, CTestChlAutoDlg::IDC_PAUSE);
    EXPECT_EQ(pause->text(), GetLanguageString(QStringLiteral("IS_PAUSE")));
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(m_host.state.m_nCurPoint, 1);

    // A new colour shows at once.
    m_prompter.answerColor(QColor(0, 0, 255));
    // The colour is stored as a COLORREF with red in the low byte, so pure blue (0, 0, 255)
    // becomes 0xFF0000, and the output is refreshed exactly once.
    const int refreshes = m_host.refreshes;
    click(dialog, CTestChlAutoDlg::IDC_COLOUR);
    EXPECT_EQ(m_host.state.m_clrAutoTest, 0xFF0000u);
    EXPECT_EQ(m_host.refreshes, refreshes + 1);

    // m_bShowDots is set by hand so the test can check that reject() clears it along with the
    // automatic test, the point and the timer, and that later clock time changes nothing.
    m_host.state.m_bShowDots = 1;
    dialog.reject();
    EXPECT_FALSE(m_host.state.m_bAutoTest);
    EXPECT_FALSE(m_host.state.m_bShowDots);
    EXPECT_EQ(m_host.state.m_nCurPoint, 0);
    EXPECT_FALSE(dialog.isTimerActive());
    advance(std::chrono::milliseconds(200));
    EXPECT_EQ(m_host.state.m_nCurPoint, 0);
}

// A second zone is added as a copy of the first so that zone index 1 exists; the combo box lists
// zones from "1", so index 1 reads "2".
TEST_F(ChannelTests, SinglePointTestWritesZoneChannelPointsAndColours)
{
    layout({4, 4});
    m_host.state.m_vecZones.push_back(m_host.state.m_vecZones[0]);
    CTestChlDotDlg dialog(m_host, nullptr);
    auto* zones = child<QComboBox>(dialog, ChannelTestDialog::IDC_ZONE);
    ASSERT_EQ(zones->count(), 2);
    EXPECT_EQ(zones->itemText(1), QStringLiteral("2"));
    zones->setCurrentIndex(1);
    // The fields are 1-based and the state is 0-based: channel 2 is stored as 1, and the second
    // point field's 4 is stored as 3 in m_nTestPoint[1].
    setNumber(dialog, 1514, 2);
    setNumber(dialog, CTestChlDotDlg::IDC_POINT2, 4);
    click(dialog, CTestChlDotDlg::IDC_TEST);
    EXPECT_EQ(m_host.state.m_nTestZone, 1);
    EXPECT_EQ(m_host.state.m_nTestChannel, 1);
    EXPECT_EQ((std::vector<int>(m_host.state.m_nTestPoint, m_host.state.m_nTestPoint + 3)),
              (std::vector<int>{0, 3, 2}));

    m_prompter.answerColor(QColor(255, 255, 255));
    click(dialog, CTestChlDotDlg::IDC_COLOUR3);
    EXPECT_EQ(m_host.state.m_clrTestPoint[2], 0xFFFFFFu);

    m_host.state.m_bDotTest = 1;
    dialog.reject();
    EXPECT_FALSE(m_host.state.m_bDotTest);
}

// Both 0 and 10001 leave the group field at 1, and the accepted 8 goes to m_nLightCount. Starting
// the count test clears the single-point test flag.
TEST_F(ChannelTests, LampCountSetsTheGroupsAndRefusesAnEmptyGroup)
{
    layout({20});
    CTestLightCountDlg dialog(m_host, nullptr);
    setNumber(dialog, CTestLightCountDlg::IDC_GROUP, 0);
    EXPECT_EQ(child<QSpinBox>(dialog, CTestLightCountDlg::IDC_GROUP)->value(), 1);
    setNumber(dialog, CTestLightCountDlg::IDC_GROUP, 10001);
    EXPECT_EQ(child<QSpinBox>(dialog, CTestLightCountDlg::IDC_GROUP)->value(), 1);
    setNumber(dialog, CTestLightCountDlg::IDC_GROUP, 8);
    m_host.state.m_bDotTest = 1;
    click(dialog, CTestLightCountDlg::IDC_COUNT_TEST);
    EXPECT_TRUE(m_host.state.m_bLightCountTest);
    EXPECT_FALSE(m_host.state.m_bDotTest);
    EXPECT_EQ(m_host.state.m_nLightCount, 8);
    EXPECT_EQ(m_host.state.m_nTestChannel, 0);
}

// Four one-lamp channels stepped once per 1000 ms: the channel goes 1, 2, 3 and wraps to 0. The
// dots are off straight after the click and on from the first tick.
TEST_F(ChannelTests, ChannelOrderTestStepsThroughTheChannelsAtTheDwellPace)
{
    layout({1, 1, 1, 1});
    CTestLightCountDlg dialog(m_host, nullptr);
    m_host.state.m_bLightCountTest = 1;
    click(dialog, CTestLightCountDlg::IDC_ORDER_TEST);
    EXPECT_FALSE(m_host.state.m_bLightCountTest);
    EXPECT_FALSE(m_host.state.m_bShowDots) << "the dots show from the first tick";

    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        advance(std::chrono::milliseconds(1000));
        shown.push_back(m_host.state.m_nTestChannel);
        EXPECT_EQ(channelEdit(dialog), shown.back()) << "the edit shows the 0-based channel";
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_TRUE(m_host.state.m_bShowDots);
    EXPECT_FALSE(m_host.state.m_bDotsCumulative);

    // Accumulate takes effect on the next tick. That tick also moves the channel from 1 to 2, the
    // value that Stop then holds through 3000 ms of clock.
    click(dialog, CTestLightCountDlg::IDC_ACCUMULATE);
    advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(m_host.state.m_bDotsCumulative);

    click(dialog, CTestLightCountDlg::IDC_STOP);
    advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(m_host.state.m_nTestChannel, 2) << "stopped; the display keeps its state";
    EXPECT_TRUE(m_host.state.m_bShowDots);

    // reject() clears the dots and the lamp count test even after Stop left them set.
    dialog.reject();
    EXPECT_FALSE(m_host.state.m_bShowDots);
    EXPECT_FALSE(m_host.state.m_bLightCountTest);
}

} // namespace
