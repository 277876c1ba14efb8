/*
 * Tests each pattern dialog on its own, built with no parent against the fixture's recording host.
 * Clicks, number edits and scripted colour-picker answers drive a dialog. The requests the host
 * records, each a message id plus a TESTPARAM record, are compared with what the dialog should
 * send on Test and on close. The single-colour dialog sends every change at once. The position,
 * grid, grey-scale and fade dialogs send only on Test, and each sends a stop record when cancelled
 * or closed. The two fade-based dialogs are also checked for how they pause and restart network
 * sending and how they raise a low dwell.
 */
#include "CFadeTestDlg.h"
#include "CGrayTestDlg.h"
#include "CSetGridDlg.h"
#include "CSetPositionDlg.h"
#include "CSetSingleColorDlg.h"
#include "DialogTestSupport.h"
#include "RgbEdits.h"
#include "TestColours.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QtTest/QTest>

namespace {

using PatternDialogs = DialogFixture;

// The colours sent on WM_TEST_SINGLECOLOR so far.
std::vector<COLORREF> singleColours(const RecordingTestHost& host)
{
    // Also asserts that every recorded request is WM_TEST_SINGLECOLOR, so any stray message fails
    // the calling test.
    std::vector<COLORREF> colours;
    for (const auto& request : host.requests) {
        EXPECT_EQ(request.message, WM_TEST_SINGLECOLOR);
        colours.push_back(request.colour);
    }
    return colours;
}

TEST_F(PatternDialogs, SingleColourSendsEveryChangeAtOnceAndStopsOnClose)
{
    CSetSingleColorDlg dialog(m_host, nullptr);
    // Constructing the dialog alone sends its default colour.
    EXPECT_EQ(singleColours(m_host), std::vector<COLORREF>{TestColours::kRed}) << "red as soon as it opens";

    // The radios, in the order green, blue, white, red.
    for (int id : {1383, 1384, 1385, 1382})
        click(dialog, id);
    EXPECT_EQ(singleColours(m_host),
              (std::vector<COLORREF>{TestColours::kRed, TestColours::kGreen, TestColours::kBlue,
                                     TestColours::kWhite, TestColours::kRed}));

    m_host.requests.clear();
    // Blue 0x40 goes into the high byte next to the default red 0xFF, giving 0x4000FF.
    setNumber(dialog, RgbEdits::IDC_BLUE, 0x40);
    EXPECT_EQ(singleColours(m_host), std::vector<COLORREF>{0x4000FF});

    // Typing 300 into green: "3" and "30" are sent, the last "0" is refused.
    m_host.requests.clear();
    QLineEdit* green = child<QSpinBox>(dialog, RgbEdits::IDC_GREEN)->findChild<QLineEdit*>();
    green->selectAll();
    QTest::keyClicks(green, QStringLiteral("300"));
    // The "3" gives green 0x03, so 0x4003FF. The "30" gives 0x1E, so 0x401EFF. The 300 is over 255
    // and sends nothing.
    EXPECT_EQ(singleColours(m_host), (std::vector<COLORREF>{0x4003FF, 0x401EFF}));
    EXPECT_EQ(dialog.colour(), 0x401EFFu);

    // The picker: OK sends the picked colour, Cancel nothing.
    m_host.requests.clear();
    // QColor(1, 2, 3) is stored red-low as 0x030201. The second click's picker is cancelled with
    // nullopt, so only one request results.
    m_prompter.answerColor(QColor(1, 2, 3));
    click(dialog, RgbEdits::IDC_COLOUR);
    m_prompter.answerColor(std::nullopt);
    click(dialog, RgbEdits::IDC_COLOUR);
    EXPECT_EQ(singleColours(m_host), std::vector<COLORREF>{0x030201});

    m_host.requests.clear();
    // Rejecting sends the stop colour and hides the dialog rather than destroying it.
    dialog.reject();
    EXPECT_EQ(singleColours(m_host), std::vector<COLORREF>{TESTPARAM::kStopColour});
    EXPECT_TRUE(dialog.isHidden());
}

TEST_F(PatternDialogs, MoreShowsTheColourEdits)
{
    CSetSingleColorDlg dialog(m_host, nullptr);
    // The red label hides and shows together with the three colour edits.
    const int edits[] = {RgbEdits::IDC_RED, RgbEdits::IDC_GREEN, RgbEdits::IDC_BLUE, RgbEdits::IDC_RED_LABEL};
    for (int id : edits)
        EXPECT_TRUE(child(dialog, id)->isHidden()) << id;
    click(dialog, RgbEdits::IDC_MORE);
    for (int id : edits)
        EXPECT_FALSE(child(dialog, id)->isHidden()) << id;
}

TEST_F(PatternDialogs, PositionSendsItsRecordOnTestOnly)
{
    CSetPositionDlg dialog(m_host, nullptr);
    // The default mode is automatic, which hides the X edit and shows the time.
    EXPECT_TRUE(child(dialog, CSetPositionDlg::IDC_X)->isHidden()) << "自动 shows the time only";
    EXPECT_FALSE(child(dialog, CSetPositionDlg::IDC_TIME)->isHidden());

    click(dialog, CSetPositionDlg::IDC_MANUAL);
    EXPECT_FALSE(child(dialog, CSetPositionDlg::IDC_X)->isHidden());
    EXPECT_TRUE(child(dialog, CSetPositionDlg::IDC_TIME)->isHidden());
    setNumber(dialog, CSetPositionDlg::IDC_X, 10);
    setNumber(dialog, CSetPositionDlg::IDC_Y, 20);
    // After manual mode, X 10, Y 20 and vertical ticked, green 0x80 is added to the default red,
    // giving 0x0080FF in clr[0].
    click(dialog, CSetPositionDlg::IDC_VERTICAL);
    click(dialog, RgbEdits::IDC_MORE);
    setNumber(dialog, RgbEdits::IDC_GREEN, 0x80);
    EXPECT_TRUE(m_host.requests.empty()) << "edits change only the swatch";

    // Only Test sends. The single record carries the defaults of count 1 and a 100 ms period.
    click(dialog, CSetPositionDlg::IDC_TEST);
    ASSERT_EQ(m_host.requests.size(), 1u);
    const TESTPARAM& fixed = last().param;
    EXPECT_EQ(last().message, WM_TEST_POSITION);
    EXPECT_EQ(fixed.nKind, TESTPARAM::KindPosition);
    EXPECT_EQ(fixed.clr[0], 0x0080FFu);
    EXPECT_EQ(fixed.clr[1], 0u);
    EXPECT_EQ(fixed.nCount, 1);
    EXPECT_EQ(fixed.nElapse, 100u);
    EXPECT_EQ(fixed.bFixedPoint, 1);
    EXPECT_EQ(fixed.ptFixed.x, 10);
    EXPECT_EQ(fixed.ptFixed.y, 20);
    EXPECT_EQ(fixed.byFlags, TESTPARAM::FlagVertical);

    // Automatic mode clears bFixedPoint and sends the typed time 40. Ticking horizontal adds its
    // flag to vertical, which is still set.
    click(dialog, CSetPositionDlg::IDC_AUTO);
    click(dialog, CSetPositionDlg::IDC_HORIZONTAL);
    setNumber(dialog, CSetPositionDlg::IDC_TIME, 40);
    click(dialog, CSetPositionDlg::IDC_TEST);
    EXPECT_EQ(last().param.bFixedPoint, 0);
    EXPECT_EQ(last().param.nElapse, 40u);
    EXPECT_EQ(last().param.byFlags, TESTPARAM::FlagHorizontal | TESTPARAM::FlagVertical);

    // Cancel sends the stop record on the same message and hides the dialog.
    click(dialog, CSetPositionDlg::IDC_CANCEL);
    EXPECT_EQ(last().message, WM_TEST_POSITION);
    EXPECT_TRUE(last().param.isStop());
    EXPECT_TRUE(dialog.isHidden());
}

TEST_F(PatternDialogs, GridSendsColoursCountSpacingAndLines)
{
    CSetGridDlg dialog(m_host, nullptr);
    // Three colours, horizontal lines and the right diagonal are chosen. Together the two line
    // choices are expected as byFlags 9.
    click(dialog, CSetGridDlg::IDC_THREE_COLOURS);
    click(dialog, CSetGridDlg::IDC_HORIZONTAL);
    click(dialog, CSetGridDlg::IDC_RIGHT_DIAGONAL);
    m_prompter.answerColor(QColor(0, 0, 0x30)); // background
    // The picked background QColor(0, 0, 0x30) lands in clr[3] as 0x300000.
    click(dialog, CSetGridDlg::IDC_BACKGROUND);
    EXPECT_EQ(m_prompter.shown().back().kind, ScriptedPrompter::Kind::Color);
    click(dialog, CSetGridDlg::IDC_TEST);

    ASSERT_EQ(m_host.requests.size(), 1u);
    const TESTPARAM& grid = last().param;
    EXPECT_EQ(last().message, WM_TEST_GRID);
    EXPECT_EQ(grid.nKind, TESTPARAM::KindGrid);
    EXPECT_EQ((std::vector<COLORREF>(grid.clr, grid.clr + 4)),
              (std::vector<COLORREF>{TestColours::kRed, TestColours::kGreen, TestColours::kBlue, 0x300000}));
    EXPECT_EQ(grid.nCount, 3);
    EXPECT_EQ(grid.byFlags, 9);
    // Spacing 10 and period 100 are not set by the test; they are the dialog's defaults.
    EXPECT_EQ(grid.nSpacing, 10);
    EXPECT_EQ(grid.nElapse, 100u);

    // Closing through the window's close box sends the stop as well, not only Cancel.
    dialog.show();
    dialog.close(); // the close box
    EXPECT_EQ(last().message, WM_TEST_GRID);
    EXPECT_TRUE(last().param.isStop());
}

TEST_F(PatternDialogs, GreyScaleSendsTheModeAsColourAndCount)
{
    CGrayTestDlg dialog(m_host, nullptr);
    // The first Test uses the default mode and the second uses IDC_RED_GREEN_BLUE. The loop
    // expects modes 0 and 5, each carried in both clr[0] and nCount.
    click(dialog, CGrayTestDlg::IDC_TEST);
    click(dialog, CGrayTestDlg::IDC_RED_GREEN_BLUE);
    click(dialog, CGrayTestDlg::IDC_TEST);
    ASSERT_EQ(m_host.requests.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const TESTPARAM& grey = m_host.requests[std::size_t(i)].param;
        EXPECT_EQ(m_host.requests[std::size_t(i)].message, WM_TEST_GRAYSCALE);
        EXPECT_EQ(grey.nKind, TESTPARAM::KindGrayScale);
        EXPECT_EQ(grey.clr[0], COLORREF(i * 5));
        EXPECT_EQ(grey.nCount, i * 5);
    }
    click(dialog, CGrayTestDlg::IDC_CANCEL);
    EXPECT_EQ(last().message, WM_TEST_GRAYSCALE);
    EXPECT_TRUE(last().param.isStop());
}

TEST_F(PatternDialogs, FadeSendsTheTickedPrimariesInTheirFixedOrder)
{
    // Test with nothing ticked still sends a record with count 0. White is then ticked before red,
    // yet red is sent first, so the order does not follow the clicks. The default dwell is 25.
    CSetShadowDlg dialog(m_host, nullptr);
    click(dialog, CFadeTestDlg::IDC_TEST); // nothing ticked
    click(dialog, CFadeTestDlg::IDC_WHITE);
    click(dialog, CFadeTestDlg::IDC_RED);
    click(dialog, CFadeTestDlg::IDC_TEST);
    ASSERT_EQ(m_host.requests.size(), 2u);
    EXPECT_EQ(m_host.requests[0].param.nCount, 0);
    const TESTPARAM& fade = last().param;
    EXPECT_EQ(last().message, WM_TEST_GRAY);
    EXPECT_EQ(fade.nKind, TESTPARAM::KindFadeCycle);
    EXPECT_EQ((std::vector<COLORREF>(fade.clr, fade.clr + 4)),
              (std::vector<COLORREF>{TestColours::kRed, TestColours::kWhite, 0, 0}));
    EXPECT_EQ(fade.nCount, 2);
    EXPECT_EQ(fade.nElapse, 25u);
}

TEST_F(PatternDialogs, GreyTestPausesNetworkSendingUntilClosed)
{
    // The first Test with sending on records "stop sending" and then its request. The second Test
    // sends its request without stopping again.
    CSetShadowDlg dialog(m_host, nullptr);
    m_host.netSending = true;
    click(dialog, CFadeTestDlg::IDC_TEST);
    click(dialog, CFadeTestDlg::IDC_TEST); // a second start finds sending paused already
    EXPECT_EQ(m_host.events, (std::vector<std::string>{"stop sending", "request", "request"}));
    EXPECT_TRUE(m_host.sendTestFrame) << "the screen gets each ramp colour as a frame";

    m_host.events.clear();
    // Cancel restarts sending before the stop request and leaves the frame flag set.
    click(dialog, CFadeTestDlg::IDC_CANCEL);
    EXPECT_EQ(m_host.events, (std::vector<std::string>{"start sending", "request"}));
    EXPECT_TRUE(last().param.isStop());
    EXPECT_TRUE(m_host.sendTestFrame);
    EXPECT_TRUE(m_host.netSending);
}

TEST_F(PatternDialogs, GradientLeavesNetworkSendingRunning)
{
    // Starting the gradient touches no sending state and clears sendTestFrame.
    CSetShadow2Dlg dialog(m_host, nullptr);
    m_host.netSending = true;
    m_host.sendTestFrame = true;
    click(dialog, CFadeTestDlg::IDC_TEST);
    EXPECT_EQ(m_host.events, std::vector<std::string>{"request"});
    EXPECT_FALSE(m_host.sendTestFrame);

    // A grey test paused sending earlier: closing the gradient restarts it as well.
    m_host.wasSending = true;
    m_host.netSending = false;
    m_host.events.clear();
    dialog.show();
    dialog.close();
    EXPECT_EQ(m_host.events, (std::vector<std::string>{"start sending", "request"}));
    EXPECT_FALSE(m_host.sendTestFrame);
}

TEST_F(PatternDialogs, DwellIsRaisedWhenItsEditLosesFocus)
{
    // grey: below 20 becomes 20; gradient: 0 becomes 1.
    const struct
    {
        bool grey;
        int typed;
        unsigned sent;
    } cases[] = {{true, 5, 20}, {true, 20, 20}, {false, 0, 1}, {false, 5, 5}};
    for (const auto& c : cases) {
        std::unique_ptr<CFadeTestDlg> dialog;
        if (c.grey)
            dialog = std::make_unique<CSetShadowDlg>(m_host, nullptr);
        else
            dialog = std::make_unique<CSetShadow2Dlg>(m_host, nullptr);
        // The raise happens on editingFinished, which is emitted by hand here. Test then sends the
        // adjusted value.
        auto* dwell = child<QSpinBox>(*dialog, CFadeTestDlg::IDC_DWELL);
        dwell->setValue(c.typed);
        emit dwell->editingFinished();
        click(*dialog, CFadeTestDlg::IDC_TEST);
        EXPECT_EQ(last().param.nElapse, c.sent) << (c.grey ? "grey " : "gradient ") << c.typed;
    }
}

} // namespace
