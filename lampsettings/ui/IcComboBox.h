#pragma once

#include <QComboBox>

// A drop-down list that, instead of opening its own list, asks its owner to show the
// driver-chip menu. GUI thread only.
class IcComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override { emit dropDownRequested(); }

signals:
    void dropDownRequested();
};
