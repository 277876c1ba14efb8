/*
 * Tests the dispatcher that turns LED test command ids into the test dialogs, using the recording
 * host, scripted prompter and frame window set up by DialogFixture. Each test builds a fresh
 * LedTestDialogs on that frame and feeds ids to runCommand. It then checks the host's recorded
 * events and requests, the messages the prompter showed, and which dialogs exist and are visible.
 * The cases are: refusal while a program plays, dialogs created once and reshown, the grey and
 * gradient dialogs cancelling each other, and channel tests reloading the layout before their
 * display.
 */
#include "LedTestCommands.h"
#include "CFadeTestDlg.h"
#include "CGrayTestDlg.h"
#include "CSetGridDlg.h"
#include "CSetPositionDlg.h"
#include "CSetSingleColorDlg.h"
#include "CTestChlAutoDlg.h"
#include "CTestChlDotDlg.h"
#include "CTestLightCountDlg.h"
#include "DialogTestSupport.h"
#include "LanguageCatalog.h"

#include <QComboBox>
#include <QDialog>

#include <functional>

namespace {

class LedTestCommandsTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // Built only after the base fixture has set up the host and frame it is handed.
        m_dialogs = std::make_unique<LedTestDialogs>(m_host, m_frame.get());
    }
    void TearDown() override
    {
        // Destroyed before the base teardown, while m_host and the frame it was given still exist.
        m_dialogs.reset();
        DialogFixture::TearDown();
    }

    std::unique_ptr<LedTestDialogs> m_dialogs;
};

TEST_F(LedTestCommandsTest, EveryTestCommandIsRefusedWhileAProgramPlays)
{
    m_host.playing = true;
    // Every listed command except IDM_SHOW_PIX must show the playing refusal. An Ok answer is
    // queued before each run so that each refusal has an answer waiting.
    for (const LedTestCommands::Item& item : LedTestCommands::kItems) {
        if (item.id == LedTestCommands::IDM_SHOW_PIX)
            continue; // shows the lamp points, no dialog
        m_prompter.answerMessage(MessageAnswer::Ok);
        EXPECT_TRUE(m_dialogs->runCommand(item.id)) << item.id;
    }
    // One refusal per item, less the one skipped item.
    EXPECT_EQ(m_prompter.shown().size(), std::size(LedTestCommands::kItems) - 1);
    EXPECT_EQ(m_prompter.shown().front().text, GetLanguageString(QStringLiteral("IS_PLAYINGISNOTTEST")));
    EXPECT_TRUE(m_host.events.empty()) << "nothing else happens";
    EXPECT_TRUE(m_host.requests.empty());
    EXPECT_EQ(m_frame->findChildren<QDialog*>().size(), 0);
}

TEST_F(LedTestCommandsTest, OpeningStopsThePreviewsAndShowsTheDialogAgainLater)
{
    // An id that is not a test command is reported as not handled, so the caller can route it
    // elsewhere.
    EXPECT_FALSE(m_dialogs->runCommand(32774)) << "not a test command";

    ASSERT_TRUE(m_dialogs->runCommand(LedTestCommands::IDC_TESTSINGLECOLOR_PLAY));
    CSetSingleColorDlg* single = m_dialogs->singleColour();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->parentWidget(), m_frame.get());
    EXPECT_TRUE(single->isVisible());
    EXPECT_EQ(m_host.events.front(), "stop previews");
    ASSERT_FALSE(m_host.requests.empty());
    // 0x0000FF is red, because COLORREF keeps red in the low byte.
    EXPECT_EQ(m_host.requests.back().colour, 0x0000FFu) << "the current colour is sent on every opening";

    // Rejecting sends the stop colour. Clearing the requests afterwards means the reopening below
    // must send exactly one request, the kept colour.
    single->reject();
    EXPECT_TRUE(m_host.requests.back().colour == TESTPARAM::kStopColour);
    m_host.requests.clear();
    ASSERT_TRUE(m_dialogs->runCommand(LedTestCommands::IDC_TESTSINGLECOLOR_PLAY));
    EXPECT_EQ(m_dialogs->singleColour(), single) << "created once, shown again";
    EXPECT_TRUE(single->isVisible());
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_EQ(m_host.requests[0].colour, 0x0000FFu);

    // The other three pattern commands are only checked to create their dialog and show it.
    const std::pair<int, std::function<QDialog*()>> others[] = {
        {LedTestCommands::IDC_TESTPOSITION_PLAY, [this]() -> QDialog* { return m_dialogs->position(); }},
        {LedTestCommands::IDC_TESTGRID_PLAY, [this]() -> QDialog* { return m_dialogs->grid(); }},
        {LedTestCommands::IDC_TESTGRAY_PLAY, [this]() -> QDialog* { return m_dialogs->greyScale(); }},
    };
    for (const auto& other : others) {
        ASSERT_TRUE(m_dialogs->runCommand(other.first));
        ASSERT_NE(other.second(), nullptr) << other.first;
        EXPECT_TRUE(other.second()->isVisible()) << other.first;
    }
}

TEST_F(LedTestCommandsTest, GreyAndGradientNeverRunTogether)
{
    // Opening grey first has no gradient dialog to cancel, so no stop request goes out.
    ASSERT_TRUE(m_dialogs->runCommand(LedTestCommands::IDC_TESTSHADOW_PLAY));
    EXPECT_TRUE(m_host.requests.empty()) << "no gradient dialog to close yet";
    m_host.netSending = true;
    // Starting the grey test with sending on pauses network sending and sets the frame flag, as
    // PatternDialogsTest shows.
    m_dialogs->grey()->OnTest();

    // Opening the gradient cancels the grey dialog. Its cancel sends a stop and restarts network
    // sending, and the frame flag stays set.
    ASSERT_TRUE(m_dialogs->runCommand(LedTestCommands::IDC_TESTSHADOW_PLAY2));
    EXPECT_TRUE(m_dialogs->gradient()->isVisible());
    EXPECT_FALSE(m_dialogs->grey()->isVisible()) << "the grey dialog was cancelled";
    EXPECT_TRUE(m_host.requests.back().param.isStop());
    EXPECT_TRUE(m_host.netSending) << "and network sending restarted";
    EXPECT_TRUE(m_host.sendTestFrame);

    // The grey dialog's window exists, hidden: its cancel handling runs again.
    m_host.requests.clear();
    // Reopening grey now cancels the hidden gradient. The gradient also sends on WM_TEST_GRAY, and
    // its stop clears sendTestFrame.
    ASSERT_TRUE(m_dialogs->runCommand(LedTestCommands::IDC_TESTSHADOW_PLAY));
    EXPECT_FALSE(m_dialogs->gradient()->isVisible());
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_EQ(m_host.requests[0].message, WM_TEST_GRAY);
    EXPECT_TRUE(m_host.requests[0].param.isStop());
    EXPECT_FALSE(m_host.sendTestFrame) << "the gradient's cancel clears the frame flag";
}

TEST_F(LedTestCommandsTest, ChannelTestsReloadTheLayoutAndShowTheirDisplay)
{
    // Each channel command paired with the event its display step records.
    const struct
    {
        int id;
        const char* shown;
    } commands[] = {{LedTestCommands::IDC_TEST_CHL_AUTO, "show automatic"},
                    {LedTestCommands::IDC_TEST_CHL_DOT, "show single dot"},
                    {LedTestCommands::IDC_TEST_CHL_LIGHT_COUNT, "show lamp count"}};
    for (const auto& command : commands) {
        m_host.events.clear();
        const std::size_t shownBefore = m_prompter.shown().size();
        // With no zones in the layout, each command shows IS_CHLCFG_MISSING exactly once. The
        // queued Ok answers it.
        m_prompter.answerMessage(MessageAnswer::Ok); // nothing to test: said so
        ASSERT_TRUE(m_dialogs->runCommand(command.id));
        // The order is fixed: previews are stopped first, chl.cfg is reloaded next, and the
        // display is shown last.
        EXPECT_EQ(m_host.events, (std::vector<std::string>{"stop previews", "load chl.cfg", command.shown}));
        ASSERT_EQ(m_prompter.shown().size(), shownBefore + 1) << command.shown << ": nothing said";
        EXPECT_EQ(m_prompter.shown().back().text, GetLanguageString(QStringLiteral("IS_CHLCFG_MISSING")));
    }
    EXPECT_TRUE(m_dialogs->channelAuto()->isVisible());
    EXPECT_TRUE(m_dialogs->channelDot()->isVisible());
    EXPECT_TRUE(m_dialogs->lampCount()->isVisible());

    // The layout was empty at creation; a later opening fills the zone list.
    auto* zones = qobject_cast<QComboBox*>(m_dialogs->channelDot()->control(ChannelTestDialog::IDC_ZONE));
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(zones->count(), 0);
    // With three zones, the next opening fills the empty combo with three entries and selects the
    // first. After shrinking to one zone, the already filled list is left as it is.
    m_host.state.m_vecZones.resize(3);
    ASSERT_TRUE(m_dialogs->runCommand(LedTestCommands::IDC_TEST_CHL_DOT));
    EXPECT_EQ(zones->count(), 3);
    EXPECT_EQ(zones->currentIndex(), 0);
    m_host.state.m_vecZones.resize(1);
    ASSERT_TRUE(m_dialogs->runCommand(LedTestCommands::IDC_TEST_CHL_DOT));
    EXPECT_EQ(zones->count(), 3) << "a filled list stays";

    m_host.events.clear();
    // IDM_SHOW_PIX only toggles the lamp dots. It opens no dialog and shows no prompt.
    ASSERT_TRUE(m_dialogs->runCommand(LedTestCommands::IDM_SHOW_PIX));
    EXPECT_EQ(m_host.events, std::vector<std::string>{"toggle dots"});
}

} // namespace
