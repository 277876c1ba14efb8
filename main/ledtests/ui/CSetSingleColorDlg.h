#pragma once

#include "LedTestDialog.h"

class RgbEdits;

// Dialog 105 "单色": one colour over the whole LED screen. Every change of the colour reaches
// the screen at once through WM_TEST_SINGLECOLOR; closing the dialog stops the test.
class CSetSingleColorDlg final : public LedTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 105,
        IDC_RADIO_RED = 1382,
        IDC_RADIO_GREEN = 1383,
        IDC_RADIO_BLUE = 1384,
        IDC_RADIO_WHITE = 1385,
    };

    // Shows red and sends it at once.
    CSetSingleColorDlg(LedTestHost& host, QWidget* parent);

    COLORREF colour() const;
    // Sends the current colour (the frame does so each time it shows the dialog).
    void ApplyColour();

public slots:
    // Cancel, the escape key and the close box: stops the test and hides the dialog.
    void reject() override;

private:
    void chooseRadio(int index);
    void chooseWithPicker();

    RgbEdits* m_rgb = nullptr;
};
