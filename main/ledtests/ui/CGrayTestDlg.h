#pragma once

#include "LedTestDialog.h"

class QButtonGroup;

// Dialog 215 "灰阶测试": a static grey-scale ramp in one of six colour modes, sent on Test
// through WM_TEST_GRAYSCALE; Cancel and closing stop it.
class CGrayTestDlg final : public LedTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 215,
        IDC_RED = 1161,
        IDC_GREEN = 1164,
        IDC_BLUE = 1169,
        IDC_WHITE = 1171,
        IDC_RED_GREEN = 1173,
        IDC_RED_GREEN_BLUE = 1174,
        IDC_TEST = 1191,
        IDC_CANCEL = 2,
    };

    CGrayTestDlg(LedTestHost& host, QWidget* parent);

    void OnTest();

public slots:
    void reject() override;

private:
    QButtonGroup* m_mode = nullptr;
};
