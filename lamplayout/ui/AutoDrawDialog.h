#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;
class QSpinBox;
class prevLable;

// The automatic-wiring dialog ("自动布线"): a grid of dots across and down with gaps, and the
// wiring order through it (start corner, rows or columns, straight or alternating), shown in a
// small picture. It only collects the values. GUI thread only.
class AutoDrawDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AutoDrawDialog(QWidget* parent = nullptr);

    void setValues(int flags, int dotsAcross, int dotsDown, int columnGap, int rowGap);
    int flags() const { return m_flags; }
    int startCorner() const { return m_corner; }
    // The sizes are taken from the spin boxes on OK only.
    int dotsAcross() const { return m_dotsAcross; }
    int dotsDown() const { return m_dotsDown; }
    int columnGap() const { return m_columnGap; }
    int rowGap() const { return m_rowGap; }

private slots:
    void on_buttonBox_accepted();

private:
    void chooseCorner(int corner);
    void recomputeFlags();

    int m_flags;
    int m_corner = 0;
    int m_dotsAcross = 10;
    int m_dotsDown = 10;
    int m_columnGap = 0;
    int m_rowGap = 0;

    QSpinBox* m_hDots = nullptr;
    QSpinBox* m_hSpace = nullptr;
    QSpinBox* m_vDots = nullptr;
    QSpinBox* m_vSpace = nullptr;
    QRadioButton* m_corners[4] = {};
    QRadioButton* m_rows = nullptr;
    QRadioButton* m_columns = nullptr;
    QCheckBox* m_cross = nullptr;
    prevLable* m_preview = nullptr;
};
