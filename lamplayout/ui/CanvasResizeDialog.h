#pragma once

#include <QDialog>

class QButtonGroup;
class QSpinBox;

// The canvas-resize dialog ("画布调整"): how many columns and rows to add to or remove from
// which sides. It only collects the values. GUI thread only.
class CanvasResizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CanvasResizeDialog(QWidget* parent = nullptr);

    // Sides: 0 left/top, 1 right/bottom, 2 both; actions: 0 add, 1 remove.
    void values(int& hSide, int& hAction, int& columns, int& vSide, int& vAction, int& rows) const;

private:
    QButtonGroup* m_hSide = nullptr;
    QButtonGroup* m_hAction = nullptr;
    QButtonGroup* m_vSide = nullptr;
    QButtonGroup* m_vAction = nullptr;
    QSpinBox* m_columns = nullptr;
    QSpinBox* m_rows = nullptr;
};
