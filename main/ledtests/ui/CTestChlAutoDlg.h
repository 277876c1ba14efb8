#pragma once

#include "ChannelTestDialog.h"
#include "DialogTimer.h"

class CColorButton;
class QCheckBox;
class QLabel;
class QPushButton;

// Dialog 1258 "通道自动测试": lights the lamps of a channel one after another at the dwell
// pace, for one channel or for every channel of the zone in turn; "+" and "-" step by hand.
// It writes the frame's test state and lets the output window show it.
class CTestChlAutoDlg final : public ChannelTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 1258,
        IDC_COLOUR = 1515,
        IDC_DWELL = 1135,
        IDC_CURRENT = 1522,
        IDC_PLUS = 1539,
        IDC_MINUS = 1540,
        IDC_AUTO_LOOP = 1537,
        IDC_ONE_CHANNEL = 1512,
        IDC_ALL_CHANNELS = 1519,
        IDC_PAUSE = 1536,
        IDC_STOP = 3,
        IDC_COLOUR_LABEL = 2003,
        IDC_DWELL_LABEL = 2004,
        IDC_CURRENT_LABEL = 2005,
    };

    CTestChlAutoDlg(LedTestHost& host, QWidget* parent);

    void OnStart(bool allChannels);
    void OnStep(int direction); // +1 or -1
    void OnPause();
    void OnStop();
    void OnTick();

    bool isTestActive() const { return m_bTestActive; }
    bool isTimerActive() const { return m_timer.isActive(); }

public slots:
    void reject() override;

private:
    // Ends the run: timer off, the channel edit back at the start channel, buttons idle.
    void stopRun();
    void markRunning();
    void setPauseText(const char* key);
    void refresh();

    DialogTimer m_timer;
    CColorButton* m_colour = nullptr;
    QSpinBox* m_dwell = nullptr;
    QLabel* m_current = nullptr;
    QCheckBox* m_autoLoop = nullptr;
    QPushButton* m_oneChannel = nullptr;
    QPushButton* m_allChannels = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_stop = nullptr;

    bool m_bAllChannels = false;
    int m_nStartChannel = 1;
    bool m_bTimerRunning = false;
    bool m_bTestActive = false;
};
