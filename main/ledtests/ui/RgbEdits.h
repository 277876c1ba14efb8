#pragma once

#include "Colour.h"

#include <QObject>

class CColorButton;
class LedTestDialog;
class QCheckBox;
class QGridLayout;
class QLabel;
class QSpinBox;

// The colour part shared by the single-colour and position dialogs: red, green and blue
// edits (0..255, each with its up-down arrows) and their labels, the colour swatch, and the
// "更多" check box that shows or hides the edits. The controls are children of the dialog.
class RgbEdits : public QObject
{
    Q_OBJECT
public:
    enum ControlId
    {
        IDC_RED = 1032,
        IDC_GREEN = 1005,
        IDC_BLUE = 1006,
        IDC_RED_LABEL = 1034,
        IDC_GREEN_LABEL = 1036,
        IDC_BLUE_LABEL = 1039,
        IDC_COLOUR = 1024,
        IDC_MORE = 1028,
    };

    RgbEdits(QWidget* dialog, QGridLayout* layout, int row);

    COLORREF colour() const;
    // Writes the three values and shows the colour on the swatch, without a change signal.
    void setColour(COLORREF colour);
    // Shows the edits, labels and arrows while "更多" is ticked.
    void applyMore();

signals:
    // The operator changed a value; the swatch already shows the new colour.
    void edited(COLORREF colour);
    // The swatch was clicked.
    void swatchClicked();

private:
    QSpinBox* m_edits[3] = {};
    QLabel* m_labels[3] = {};
    CColorButton* m_swatch = nullptr;
    QCheckBox* m_more = nullptr;
};
