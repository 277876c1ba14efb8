#pragma once

#include "ColorLibraryFile.h"
#include "EFFECTPARAM.h"
#include "LedTestDialog.h"

#include <QString>

#include <memory>
#include <vector>

class CBSColorComboBox;
class CSetColorsStatic;
class ChildProcess;
class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// Dialog 118 "特效测试", the lamp effect designer: the user composes one effect (kind, direction
// or variant, step, speed, key colours with optional transition colours) and every change is
// previewed on the output window through the frame (WM_EFFECT_PREVIEW with a TESTPARAM of kind
// 5). The effect is saved as an effect file; "写卡" starts the storage-card tool. Modeless and
// owned by the frame (its Qt parent) for the frame's whole life: closing only hides it, and
// the record, the colour sets and the selections stay. GUI thread only.
class CEffectTest final : public LedTestDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 118,
        IDC_KIND_LABEL = 1240,
        IDC_KIND = 1217,
        IDC_MODES = 1229,
        IDC_ANGLE_LABEL = 1230,
        IDC_ANGLE = 1114,
        IDC_STEP = 1118,
        IDC_ROTATE_LABEL = 12310,
        IDC_MOVE_LABEL = 12320,
        IDC_FLASH_LABEL = 12330,
        IDC_GRADIENT_LABEL = 1234,
        IDC_DIFFUSE_LABEL = 1235,
        IDC_STACK_LABEL = 1236,
        IDC_SYMMETRIC_LABEL = 1239,
        IDC_COLOUR_GROUP = 12280,
        IDC_BY_DIFFERENCE = 12180,
        IDC_DIFFERENCE = 1219,
        IDC_BY_COUNT = 12200,
        IDC_COUNT = 1237,
        IDC_COLOUR_COUNT_LABEL = 12210,
        IDC_COLOUR_COUNT = 1108,
        IDC_SPEED_LABEL = 1228,
        IDC_SPEED = 1109,
        IDC_SPEED_UNIT = 1502,
        IDC_STRIP = 1225,
        IDC_GRADIENT = 1222,
        IDC_ADD_COLOUR = 1223,
        IDC_REMOVE_COLOUR = 1224,
        IDC_COLOUR_SETS = 1238,
        IDC_SAVE_SET = 1226,
        IDC_DELETE_SET = 1227,
        IDC_SAVE_EFFECT = 1510,
        IDC_FRAMES_LABEL = 1231,
        IDC_FRAMES = 1115,
        IDC_WRITE_CARD = 1511,
    };

    CEffectTest(LedTestHost& host, QWidget* parent);
    ~CEffectTest() override;

    // Where the colour library is read and written, and the storage-card tool that "写卡"
    // starts; both default to the program folder. Set before Create.
    void setColorLibraryPath(const QString& path) { m_libraryPath = path; }
    void setCardToolPath(const QString& path) { m_cardToolPath = path; }

    // Builds the window's state once (the dialog's start-up); later calls only return true.
    bool Create();
    bool isCreated() const { return m_created; }

    const EFFECTPARAM& effect() const { return m_effect; }
    int angleSign() const { return m_bAngleSign; }
    QString colorCountText() const { return m_strColorCount; }
    const std::vector<COLORREF>* stripColors() const { return m_stripColors; }
    bool stripGradient() const { return m_stripGradient; }
    bool dropDownOpen(int index) const { return m_bDropDownOpen[index] != 0; }
    CBSColorComboBox& colorSets() const { return *m_colorSets; }
    // The storage-card tool last started (null before the first start).
    ChildProcess* cardTool() const { return m_cardTool.get(); }

    // The handlers, run by their controls.
    void OnAddColor();
    void OnRemoveColor();
    void OnGradientTransition();
    void OnDeleteColorSet();
    void OnModeItemClick(int item);
    void OnAngleChanged();
    void OnStepChanged();
    void OnSpeedChanged();
    void OnEffectKindChanged();
    void OnTransitionByDifference();
    void OnTransitionByCount();
    void OnDifferenceChanged();
    void OnCountChanged();
    void OnSaveColorSet();
    void OnColorSetChanged();
    void OnSaveEffect();
    void OnWriteCard();

    // Writes the current effect with its frame count and speed; false (after telling the
    // user) when the file could not be written whole, which leaves an older file as it was.
    bool WriteEffectFile(const QString& path);

    // The mode list and the record.
    void FillModeList(int kindIndex);
    void SelectModeRow();
    void ResetParameterControls();
    void ShowColorControls();
    void HideColorControls();
    void SendEffectPreview(EFFECTPARAM record);

    // Transition colours.
    void BuildTransitionColors();
    void BuildTransitionColorsFrom(int mode, int value);
    void SelectTransitionControls(int mode, int value);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The mouse-wheel guard of the four drop-down lists and the mode list's clicks.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // Buttons and labels narrowed to their texts, once they are translated.
    void fitTexts();
    QLineEdit* addEdit(int controlId, bool signedNumber);
    void connectHandlers();
    void OnInitDialog();
    void loadColorLibrary();
    // Saves the library's sets; a library that could not be read is never overwritten.
    void saveColorLibrary();

    // Data exchange: the controls into the members (UpdateData(TRUE)) and back (FALSE).
    void pullControls();
    void pushControls();

    // The strip shows `colours` (the record's own list); the count text follows it.
    void showColours(const std::vector<COLORREF>& colours);
    void setStripGradient(bool gradient);
    void refreshStrip();
    // The sequence display of the check box and the transition handlers' refresh.
    void applySequenceDisplay();
    // The transition colours of the checked radio, or the one key colour alone.
    void buildSequence();
    void refreshSequence();
    void setColorCount(std::size_t count);
    void setAngleControlsVisible(bool visible);
    std::vector<QWidget*> colorControls() const;
    int comboNumber(const QComboBox* combo) const;
    // The transition radios and lists: the mode chosen, or a list's number chosen.
    void chooseTransition(int mode);
    void transitionValueChosen(const QComboBox* combo);

    EFFECTPARAM m_effect;
    int m_bAngleSign = 1;
    int m_bDropDownOpen[4] = {}; // combos 1238, 1219, 1237, 1217
    int m_bGradient = 1;
    QString m_strColorCount;
    int m_nAngle = 0;
    unsigned m_nStep = 10;
    unsigned m_nSpeed = 10;
    unsigned m_nFrameCount = 300;

    QRadioButton* m_byCount = nullptr;
    QRadioButton* m_byDifference = nullptr;
    QComboBox* m_count = nullptr;
    QComboBox* m_difference = nullptr;
    QListWidget* m_modes = nullptr;
    QComboBox* m_kind = nullptr;
    CSetColorsStatic* m_colorStrip = nullptr;
    CBSColorComboBox* m_colorSets = nullptr;
    QAbstractButton* m_gradientCheck = nullptr;
    QLineEdit* m_colourCountEdit = nullptr;
    QLineEdit* m_angleEdit = nullptr;
    QLineEdit* m_stepEdit = nullptr;
    QLineEdit* m_speedEdit = nullptr;
    QLineEdit* m_framesEdit = nullptr;
    QGroupBox* m_colourGroup = nullptr;
    QObject* m_modesViewport = nullptr;
    // The drop-down lists of combos 1238, 1219, 1237, 1217 and the combos themselves.
    const QObject* m_dropDowns[4] = {};
    const QObject* m_dropDownOwners[4] = {};

    // What the strip was last given (the record's list; never a copy).
    const std::vector<COLORREF>* m_stripColors = nullptr;
    bool m_stripGradient = true;

    QString m_libraryPath;
    QString m_cardToolPath;
    ColorLibraryFile::Status m_libraryStatus = ColorLibraryFile::Status::Missing;
    std::unique_ptr<ChildProcess> m_cardTool;
    bool m_created = false;
};
