/*
 * Maps menu commands to the LED test dialogs. kItems lists the eleven commands with their menu and
 * language key. LedTestDialogs keeps one guarded pointer per dialog, creates each dialog on first
 * use with the frame as parent, and reuses it afterwards. runCommand toggles the dot display
 * directly and sends channel tests to openChannelTest. Every other dialog is opened only after
 * mayOpen, which refuses while the host is playing and otherwise stops previews.
 */
#include "LedTestCommands.h"

#include "CEffectTest.h"
#include "CFadeTestDlg.h"
#include "CGrayTestDlg.h"
#include "CSetGridDlg.h"
#include "CSetPositionDlg.h"
#include "CSetSingleColorDlg.h"
#include "CTestChlAutoDlg.h"
#include "CTestChlDotDlg.h"
#include "CTestLightCountDlg.h"
#include "LanguageCatalog.h"
#include "LedTestHost.h"
#include "Prompter.h"

namespace LedTestCommands {

// There are five Test menu entries and six Effect menu entries. The designer's language key
// differs from its command id's name.
const Item kItems[11] = {
    {Menu::Test, IDM_SHOW_PIX, "IDM_SHOW_PIX"},
    {Menu::Test, IDC_TESTPOSITION_PLAY, "IDC_TESTPOSITION_PLAY"},
    {Menu::Test, IDC_TEST_CHL_DOT, "IDC_TEST_CHL_DOT"},
    {Menu::Test, IDC_TEST_CHL_LIGHT_COUNT, "IDC_TEST_CHL_LIGHT_COUNT"},
    {Menu::Test, IDC_TEST_CHL_AUTO, "IDC_TEST_CHL_AUTO"},
    {Menu::Effect, IDC_TESTSINGLECOLOR_PLAY, "IDC_TESTSINGLECOLOR_PLAY"},
    {Menu::Effect, IDC_TESTSHADOW_PLAY2, "IDC_TESTSHADOW_PLAY2"},
    {Menu::Effect, IDC_TESTGRID_PLAY, "IDC_TESTGRID_PLAY"},
    {Menu::Effect, IDC_TESTSHADOW_PLAY, "IDC_TESTSHADOW_PLAY"},
    {Menu::Effect, IDC_TESTGRAY_PLAY, "IDC_TESTGRAY_PLAY"},
    {Menu::Effect, IDM_EFFECT_DESIGNER, "IDC_EFFECT"},
};

} // namespace LedTestCommands

LedTestDialogs::LedTestDialogs(LedTestHost& host, QWidget* frame) : m_host(host), m_frame(frame) {}

CSetSingleColorDlg* LedTestDialogs::singleColour() const
{
    return m_singleColour;
}

CSetPositionDlg* LedTestDialogs::position() const
{
    return m_position;
}

CSetGridDlg* LedTestDialogs::grid() const
{
    return m_grid;
}

CSetShadowDlg* LedTestDialogs::grey() const
{
    return m_grey;
}

CSetShadow2Dlg* LedTestDialogs::gradient() const
{
    return m_gradient;
}

CGrayTestDlg* LedTestDialogs::greyScale() const
{
    return m_greyScale;
}

CTestChlAutoDlg* LedTestDialogs::channelAuto() const
{
    return m_channelAuto;
}

CTestChlDotDlg* LedTestDialogs::channelDot() const
{
    return m_channelDot;
}

CTestLightCountDlg* LedTestDialogs::lampCount() const
{
    return m_lampCount;
}

CEffectTest* LedTestDialogs::effectDesigner() const
{
    return m_effectDesigner;
}

// Refusing shows an information message and leaves every dialog as it is.
bool LedTestDialogs::mayOpen()
{
    if (m_host.isPlaying()) {
        Prompter::instance().message(GetLanguageString(QStringLiteral("IS_PLAYINGISNOTTEST")),
                                     GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok,
                                     MessageIcon::Information);
        return false;
    }
    m_host.stopPreviews();
    return true;
}

template <typename Dialog> Dialog* LedTestDialogs::open(QPointer<Dialog>& dialog)
{
    // A QPointer turns null when its dialog is deleted, so a destroyed dialog is created again on
    // the next command. An existing one is only re-centred and shown.
    if (!dialog)
        dialog = new Dialog(m_host, m_frame); // the frame owns it
    dialog->CenterWindow();
    dialog->show();
    return dialog;
}

// Returns false only for ids outside the listed ones. A command that mayOpen refuses still returns
// true.
bool LedTestDialogs::runCommand(int id)
{
    switch (id) {
    case LedTestCommands::IDM_SHOW_PIX:
        m_host.toggleShowDots();
        return true;
    case LedTestCommands::IDC_TEST_CHL_DOT:
    case LedTestCommands::IDC_TEST_CHL_AUTO:
    case LedTestCommands::IDC_TEST_CHL_LIGHT_COUNT:
        openChannelTest(id);
        return true;
    case LedTestCommands::IDC_TESTSINGLECOLOR_PLAY:
    case LedTestCommands::IDC_TESTPOSITION_PLAY:
    case LedTestCommands::IDC_TESTGRID_PLAY:
    case LedTestCommands::IDC_TESTSHADOW_PLAY:
    case LedTestCommands::IDC_TESTSHADOW_PLAY2:
    case LedTestCommands::IDC_TESTGRAY_PLAY:
    case LedTestCommands::IDM_EFFECT_DESIGNER:
        break;
    default:
        return false;
    }
    if (!mayOpen())
        return true;
    switch (id) {
    case LedTestCommands::IDC_TESTSINGLECOLOR_PLAY:
        // The single-colour test applies its colour as soon as the dialog shows.
        open(m_singleColour)->ApplyColour();
        break;
    case LedTestCommands::IDC_TESTPOSITION_PLAY:
        open(m_position);
        break;
    case LedTestCommands::IDC_TESTGRID_PLAY:
        open(m_grid);
        break;
    case LedTestCommands::IDC_TESTSHADOW_PLAY:
        open(m_grey);
        // Grey and gradient never run together.
        if (m_gradient)
            m_gradient->CloseDialog();
        break;
    case LedTestCommands::IDC_TESTSHADOW_PLAY2:
        open(m_gradient);
        // The same rule as for grey in the other direction: opening gradient closes an open grey
        // dialog.
        if (m_grey)
            m_grey->CloseDialog();
        break;
    case LedTestCommands::IDC_TESTGRAY_PLAY:
        open(m_greyScale);
        break;
    case LedTestCommands::IDM_EFFECT_DESIGNER:
        openEffectDesigner();
        break;
    default:
        break;
    }
    return true;
}

// Create runs on every opening, also for a designer that already exists, before open shows it.
void LedTestDialogs::openEffectDesigner()
{
    if (!m_effectDesigner)
        m_effectDesigner = new CEffectTest(m_host, m_frame); // the frame owns it
    m_effectDesigner->Create();
    open(m_effectDesigner);
}

void LedTestDialogs::openChannelTest(int id)
{
    // Channel tests leave runCommand before its mayOpen check, so the check happens here.
    if (!mayOpen())
        return;
    // The channel layout is loaded again on each opening, before the empty-zone check reads it.
    m_host.loadChannelConfig();
    // Without a zone no channel test has a lamp to light: the operator learns why.
    if (m_host.testState().m_vecZones.empty())
        Prompter::instance().message(GetLanguageString(QStringLiteral("IS_CHLCFG_MISSING")),
                                     GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok,
                                     MessageIcon::Information);
    // The dialog still opens after the message, with an empty zone list.
    switch (id) {
    case LedTestCommands::IDC_TEST_CHL_AUTO:
        openChannelDialog(m_channelAuto, LedTestHost::ChannelTest::Automatic);
        break;
    case LedTestCommands::IDC_TEST_CHL_DOT:
        openChannelDialog(m_channelDot, LedTestHost::ChannelTest::SingleDot);
        break;
    default:
        // The default branch covers IDC_TEST_CHL_LIGHT_COUNT, the only other id runCommand sends
        // here.
        openChannelDialog(m_lampCount, LedTestHost::ChannelTest::LampCount);
        break;
    }
}

template <typename Dialog>
void LedTestDialogs::openChannelDialog(QPointer<Dialog>& dialog, LedTestHost::ChannelTest test)
{
    if (!dialog)
        dialog = new Dialog(m_host, m_frame); // the frame owns it
    // InitZoneList fills only an empty list, so a dialog first opened without zones picks them up
    // on a later opening.
    dialog->InitZoneList();
    open(dialog);
    // The host is told which channel test runs only after the dialog is shown.
    m_host.showChannelTest(test);
}
