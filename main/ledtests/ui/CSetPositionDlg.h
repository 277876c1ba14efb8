#pragma once

#include "LedTestDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QSpinBox;
class RgbEdits;

// Dialog 107 "位置测试": a line scan moving over the screen ("自动") or a fixed cross with its
// lamp lit ("手动"), sent on Test through WM_TEST_POSITION; Cancel and closing stop it.
class CSetPositionDlg final : public LedTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 107,
        IDC_AUTO = 1061,
        IDC_MANUAL = 1062,
        IDC_TIME = 1042,
        IDC_X = 1055,
        IDC_Y = 1059,
        IDC_HORIZONTAL = 1013,
        IDC_VERTICAL = 1015,
        IDC_TEST = 1063,
        IDC_CANCEL = 2,
        // Labels of the time and the point; the template leaves them without ids.
        IDC_TIME_LABEL = 2001,
        IDC_X_LABEL = 2002,
        IDC_Y_LABEL = 2003,
    };

    CSetPositionDlg(LedTestHost& host, QWidget* parent);

    void OnTest();

public slots:
    void reject() override;

private:
    // "自动" shows the time, "手动" the point.
    void applyMode();

    RgbEdits* m_rgb = nullptr;
    QButtonGroup* m_mode = nullptr;
    QLabel* m_timeLabel = nullptr;
    QSpinBox* m_time = nullptr;
    QLabel* m_xLabel = nullptr;
    QSpinBox* m_x = nullptr;
    QLabel* m_yLabel = nullptr;
    QSpinBox* m_y = nullptr;
    QCheckBox* m_horizontal = nullptr;
    QCheckBox* m_vertical = nullptr;
};
