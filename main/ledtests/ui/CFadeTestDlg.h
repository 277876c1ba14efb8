#pragma once

#include "LedTestDialog.h"

class QCheckBox;
class QSpinBox;

// The fade cycle through the ticked primaries (red, green, blue, white), sent on Test through
// WM_TEST_GRAY; Cancel and closing stop it and restart network sending when the grey test
// paused it. The grey and the gradient dialog share this template and differ by `Behaviour`.
class CFadeTestDlg : public LedTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDC_RED = 1038,
        IDC_GREEN = 1041,
        IDC_BLUE = 1044,
        IDC_WHITE = 1048,
        IDC_DWELL = 1120,
        IDC_TEST = 1191,
        IDC_CANCEL = 2,
        IDC_DWELL_LABEL = 2001, // the template leaves it without an id
    };

    void OnTest();
    // The cancel handling, as the frame runs it to keep grey and gradient from running together.
    void CloseDialog() { reject(); }

public slots:
    void reject() override;

protected:
    struct Behaviour
    {
        int minimumDwell;   // a dwell below it becomes it when the edit loses focus
        bool pausesNetwork; // network sending stops while the test runs
        bool sendsFrames;   // the fade sends each step to the library as a frame of its own
    };
    CFadeTestDlg(LedTestHost& host, int dialogId, const QString& caption, Behaviour behaviour,
                 QWidget* parent);

private:
    Behaviour m_behaviour;
    QCheckBox* m_colours[4] = {};
    QSpinBox* m_dwell = nullptr;
    bool m_testRunning = false;
};

// Dialog 104 "灰度": the screen receives exactly the ramp colours as single-colour frames
// while network sending is paused.
class CSetShadowDlg final : public CFadeTestDlg
{
    Q_OBJECT
public:
    enum
    {
        IDD = 104
    };
    CSetShadowDlg(LedTestHost& host, QWidget* parent);
};

// Dialog 1260 "渐变": the ramp is painted on the output window, which network sending carries.
class CSetShadow2Dlg final : public CFadeTestDlg
{
    Q_OBJECT
public:
    enum
    {
        IDD = 1260
    };
    CSetShadow2Dlg(LedTestHost& host, QWidget* parent);
};
