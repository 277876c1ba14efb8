#pragma once

#include "LightInfo.h"

#include <QDialog>

#include <array>
#include <map>

class CRavendoApp;
class Prompter;
class IcComboBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSlider;

// Edits one lamp type. In add mode a successful save appends a new type; in edit mode it
// changes the first type named `strName` in place. Either way Light.dat is rewritten and
// the dialog ends with Accepted; nothing reaches the library before that. GUI thread
// only; `app` and `prompter` (which shows its messages) are not owned and outlive it.
class CSetLightModelDlg : public QDialog
{
    Q_OBJECT
public:
    CSetLightModelDlg(CRavendoApp& app, Prompter& prompter, int bEdit, const QString& strName,
                      QWidget* parent = nullptr);

    // The save button: checks the input, stores the lamp type, saves and closes.
    void OnOK();
    void accept() override { OnOK(); }

    // A driver-chip menu item chose `icName`: only the IC changes.
    void OnIcMenu(const QString& icName);

private:
    void buildWidgets();
    QSlider* addSlider(Qt::Orientation orientation, const QString& name, QLabel*& valueText);
    void buildIcMenu();
    void OnInitDialog();
    void ShowLightInfo();
    void RebuildPinCombos();
    void ApplyPinOrder();
    void OnIcSelChange();
    void OnIcDropDown();
    void OnRgbwClicked();
    void OnColorOrder();
    void OnEnergySaveMode();
    void OnBrightenMode();
    void OnHScroll(QSlider* slider);
    void OnVScroll(QSlider* slider);
    bool StoreLightInfo();
    // Reads the edit fields into the members; `report` shows the checks a dialog's data
    // exchange makes on a pin count and a gamma that are not numbers.
    void readControls(bool report);
    void setSliderValue(QSlider* slider, int position);
    void showValueText(QSlider* slider);
    void tell(const QString& text);

    CRavendoApp& m_app;
    Prompter& m_prompter;

    int m_bEdit = 0;
    QString m_strName;
    LightInfo m_info; // the working type without its pins
    int m_nColorOrder = 0;
    int m_nRgbwMode = 0;
    float m_fGamma = 1.0f;

    QLineEdit* m_nameEdit = nullptr;
    IcComboBox* m_icCombo = nullptr;
    QMenu* m_icMenu = nullptr;
    QLineEdit* m_pinCountEdit = nullptr;
    std::array<QComboBox*, 64> m_pinCombos{};
    QButtonGroup* m_colorOrder = nullptr;
    QComboBox* m_grayBit = nullptr;
    QLineEdit* m_gammaEdit = nullptr;
    QSlider* m_brightness = nullptr; // whiteRate
    QCheckBox* m_rgbw = nullptr;
    QRadioButton* m_energySave = nullptr;
    QRadioButton* m_brighten = nullptr;
    QSlider* m_addBright = nullptr; // adjustAddBright
    QSlider* m_red = nullptr;       // vertical: value is 100 minus position
    QSlider* m_green = nullptr;
    QSlider* m_blue = nullptr;
    QSlider* m_white = nullptr;
    std::map<const QSlider*, QLabel*> m_valueTexts; // the percentage shown beside each slider
};
