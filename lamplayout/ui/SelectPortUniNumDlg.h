#pragma once

#include <QDialog>

class QButtonGroup;
class QSpinBox;

// The CSV export's choices ("导出"): universes per port and RGB or RGBW lamps. GUI thread only.
class SelectPortUniNumDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SelectPortUniNumDlg(QWidget* parent = nullptr);

    int universesPerPort() const;
    // 0 RGB, 1 RGBW.
    int checkedId() const;

private:
    QSpinBox* m_universes = nullptr;
    QButtonGroup* m_type = nullptr;
};
