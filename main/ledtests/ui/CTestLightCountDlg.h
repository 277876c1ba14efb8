#pragma once

#include "ChannelTestDialog.h"
#include "DialogTimer.h"

class QButtonGroup;

// Dialog 1259 "测试灯具数目": colours a channel's lamps in alternating groups (lamp count test)
// or steps through the channels of a zone at the dwell pace (channel order test), through the
// frame's test state.
class CTestLightCountDlg final : public ChannelTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 1259,
        IDC_GROUP = 1108,
        IDC_DWELL = 1135,
        IDC_ONE_BY_ONE = 1538,
        IDC_ACCUMULATE = 1162,
        IDC_COUNT_TEST = 1512,
        IDC_ORDER_TEST = 1515,
        IDC_STOP = 3,
        IDC_GROUP_LABEL = 2003,
        IDC_DWELL_LABEL = 2004,
    };

    CTestLightCountDlg(LedTestHost& host, QWidget* parent);

    void OnCountTest();
    void OnOrderTest();
    void OnStop();
    void OnTick();
    bool isTimerActive() const { return m_timer.isActive(); }

public slots:
    void reject() override;

private:
    DialogTimer m_timer;
    QSpinBox* m_group = nullptr;
    QSpinBox* m_dwell = nullptr;
    QButtonGroup* m_order = nullptr;
    int m_nChannelField = 0; // the channel order test's channel on display, 0-based
};
