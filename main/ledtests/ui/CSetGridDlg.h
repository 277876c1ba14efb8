#pragma once

#include "LedTestDialog.h"

class QButtonGroup;
class QCheckBox;
class QSpinBox;

// Dialog 106 "网络": a moving line grid in up to three changing colours over a background,
// sent on Test through WM_TEST_GRID; Cancel and closing stop it.
class CSetGridDlg final : public LedTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 106,
        IDC_COLOUR1 = 1018,
        IDC_COLOUR2 = 1021,
        IDC_COLOUR3 = 1025,
        IDC_BACKGROUND = 1029,
        IDC_NO_CHANGE = 1161,
        IDC_TWO_COLOURS = 1164,
        IDC_THREE_COLOURS = 1128,
        IDC_DWELL = 1135,
        IDC_SPACING = 1131,
        IDC_HORIZONTAL = 1013,
        IDC_VERTICAL = 1015,
        IDC_LEFT_DIAGONAL = 1046,
        IDC_RIGHT_DIAGONAL = 1050,
        IDC_TEST = 1191,
        IDC_CANCEL = 2,
        // Labels the template leaves without ids.
        IDC_CHANGE_LABEL = 2001,
        IDC_DWELL_LABEL = 2002,
        IDC_SPACING_LABEL = 2003,
    };

    CSetGridDlg(LedTestHost& host, QWidget* parent);

    void OnTest();

public slots:
    void reject() override;

private:
    COLORREF m_colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000};
    QButtonGroup* m_change = nullptr;
    QSpinBox* m_dwell = nullptr;
    QSpinBox* m_spacing = nullptr;
    QCheckBox* m_lines[4] = {};
};
