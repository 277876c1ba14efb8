#pragma once

#include <QDialog>

class QCheckBox;

// The software settings dialog: three behaviour options as check boxes. GUI thread only; the
// widgets are its Qt children.
class SoftwareSettingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SoftwareSettingDialog(QWidget* parent = nullptr);

    void setShowCursorPos(bool on);
    bool showCursorPos() const;
    void setFlashCurrentDot(bool on);
    bool flashCurrentDot() const;
    void setSendOneControlData(bool on);
    bool sendOneControlData() const;

private:
    QCheckBox* m_showCursorPos = nullptr;
    QCheckBox* m_flashCurrentDot = nullptr;
    QCheckBox* m_sendOneControlData = nullptr;
};
