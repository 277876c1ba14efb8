#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QSpinBox;

// The new-project dialog ("新建工程"): canvas size in cells, number of controls, ports per
// control and the lamp type. It only collects the values. GUI thread only.
class NewPorjectDialog : public QDialog // the dialog's established class name, spelt so
{
    Q_OBJECT

public:
    explicit NewPorjectDialog(QWidget* parent = nullptr);

    // An empty list keeps the single "DMX512" entry.
    void setLampTypes(const QStringList& names);

    unsigned int hDots() const { return m_hDots; }
    unsigned int vDots() const { return m_vDots; }
    int controls() const { return m_controls; }
    unsigned int portsPerControl() const { return m_portsPerControl; }
    QString lampType() const { return m_lampType; }

private slots:
    void on_buttonBox_accepted();

private:
    unsigned int m_hDots = 300;
    unsigned int m_vDots = 300;
    int m_controls = 1;
    unsigned int m_portsPerControl = 12;
    QString m_lampType = QStringLiteral("DMX512");

    QLineEdit* m_hEdit = nullptr;
    QLineEdit* m_vEdit = nullptr;
    QSpinBox* m_controlNum = nullptr;
    QComboBox* m_controlType = nullptr;
    QComboBox* m_lampTypes = nullptr;
};
