#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

// The .dot settings ("DOT文件输出设置"): the pixel spacing, shown with the output size it
// gives for a layout of W x H cells. GUI thread only.
class SetDotOutputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SetDotOutputDialog(QWidget* parent = nullptr);

    void setWH(int w, int h);
    // The spin box's value + 1 (1 to 11).
    int spacing() const;

private slots:
    void on_spinBoxSpacing_valueChanged(int value);

private:
    void showSize();

    QSpinBox* m_spacing = nullptr;
    QLabel* m_size = nullptr;
    int m_w = 0;
    int m_h = 0;
};
