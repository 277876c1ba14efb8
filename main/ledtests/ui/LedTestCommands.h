#pragma once

#include "LedTestHost.h"

#include <QPointer>

class CEffectTest;
class CGrayTestDlg;
class CSetGridDlg;
class CSetPositionDlg;
class CSetShadow2Dlg;
class CSetShadowDlg;
class CSetSingleColorDlg;
class CTestChlAutoDlg;
class CTestChlDotDlg;
class CTestLightCountDlg;
class QWidget;

// The main frame's commands of the TEST and EFFECT menus that open the LED test dialogs.
namespace LedTestCommands {

enum Command
{
    IDM_SHOW_PIX = 32877,
    IDC_TESTPOSITION_PLAY = 32811,
    IDC_TEST_CHL_DOT = 32886,
    IDC_TEST_CHL_LIGHT_COUNT = 32888,
    IDC_TEST_CHL_AUTO = 32887,
    IDC_TESTSINGLECOLOR_PLAY = 32809,
    IDC_TESTSHADOW_PLAY2 = 32902,
    IDC_TESTGRID_PLAY = 32810,
    IDC_TESTSHADOW_PLAY = 32808,
    IDC_TESTGRAY_PLAY = 32827,
    IDM_EFFECT_DESIGNER = 32874, // in both menus
};

enum class Menu
{
    Test,
    Effect,
};

// One menu item: its menu, command id and the language key of its text.
struct Item
{
    Menu menu;
    int id;
    const char* key;
};

// The items in menu order (the frame's menu table holds them too); the menus' own texts are
// the keys "TEST" and "EFFECT".
extern const Item kItems[11];

} // namespace LedTestCommands

// The frame's LED test dialogs and the commands that open them. Each dialog is created on
// first use as a child of the frame (which owns it from then on) and is shown again on later
// uses; while a program plays every command is refused with a message. GUI thread only; the
// host and the frame outlive this object.
class LedTestDialogs
{
public:
    LedTestDialogs(LedTestHost& host, QWidget* frame);

    // Runs the command; false when the id is not one of these commands.
    bool runCommand(int id);

    // The dialogs created so far (null before first use).
    CSetSingleColorDlg* singleColour() const;
    CSetPositionDlg* position() const;
    CSetGridDlg* grid() const;
    CSetShadowDlg* grey() const;
    CSetShadow2Dlg* gradient() const;
    CGrayTestDlg* greyScale() const;
    CTestChlAutoDlg* channelAuto() const;
    CTestChlDotDlg* channelDot() const;
    CTestLightCountDlg* lampCount() const;
    CEffectTest* effectDesigner() const;

private:
    // Refused (with the message) while a program plays; else the previews stop.
    bool mayOpen();
    template <typename Dialog> Dialog* open(QPointer<Dialog>& dialog);
    void openChannelTest(int id);
    // The designer's start-up runs on its first opening only.
    void openEffectDesigner();
    template <typename Dialog>
    void openChannelDialog(QPointer<Dialog>& dialog, LedTestHost::ChannelTest test);

    LedTestHost& m_host;
    QWidget* m_frame;
    QPointer<CSetSingleColorDlg> m_singleColour;
    QPointer<CSetPositionDlg> m_position;
    QPointer<CSetGridDlg> m_grid;
    QPointer<CSetShadowDlg> m_grey;
    QPointer<CSetShadow2Dlg> m_gradient;
    QPointer<CGrayTestDlg> m_greyScale;
    QPointer<CTestChlAutoDlg> m_channelAuto;
    QPointer<CTestChlDotDlg> m_channelDot;
    QPointer<CTestLightCountDlg> m_lampCount;
    QPointer<CEffectTest> m_effectDesigner;
};
