#pragma once

#include "DmxSettings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// Edits the DMX values: first address (1 - 65535), step and decoder chip. OK stores all
// three into the settings it was given; Cancel stores nothing. Does not own the
// settings. GUI thread only.
class DmxAddressDialog : public QDialog
{
    Q_OBJECT
public:
    DmxAddressDialog(DmxSettings& settings, QWidget* parent = nullptr);

    void accept() override;

private:
    bool readWholeNumber(QLineEdit* edit, int minimum, int maximum, int& value);

    DmxSettings& m_settings;
    QLineEdit* m_firstAddress = nullptr;
    QLineEdit* m_step = nullptr;
    QComboBox* m_chip = nullptr;
};
