#pragma once

#include "ChannelTestDialog.h"

class CColorButton;

// Dialog 325 "通道单点测试": lights up to three chosen lamps of a channel, each in its own
// colour, through the frame's test state.
class CTestChlDotDlg final : public ChannelTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 325,
        IDC_POINT1 = 1109,
        IDC_POINT2 = 1110,
        IDC_POINT3 = 1112,
        IDC_COLOUR1 = 1515,
        IDC_COLOUR2 = 1099,
        IDC_COLOUR3 = 1100,
        IDC_TEST = 1512,
        IDC_CANCEL = 2,
        IDC_POINT1_LABEL = 2003,
        IDC_POINT2_LABEL = 2004,
        IDC_POINT3_LABEL = 2005,
    };

    CTestChlDotDlg(LedTestHost& host, QWidget* parent);

    void OnTest();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* m_points[3] = {};
    CColorButton* m_colours[3] = {};
};
