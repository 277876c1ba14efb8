#pragma once

#include <QDialog>

class QComboBox;

// Ports per controller for a DXF import ("选择控制器类型"). GUI thread only.
class selectControlTypeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit selectControlTypeDialog(QWidget* parent = nullptr);

    // The chosen item's number of ports; 0 until OK.
    unsigned int portsPerControl() const { return m_ports; }

private slots:
    void on_buttonBox_accepted();

private:
    QComboBox* m_controlType = nullptr;
    unsigned int m_ports = 0;
};
