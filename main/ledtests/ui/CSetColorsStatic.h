#pragma once

#include "Colour.h"

#include <QImage>
#include <QWidget>

#include <vector>

// The effect designer's colour strip: the caller's colour list as equal bands across the
// control, drawn into a back buffer of the control's size. The list stays the caller's: the
// strip keeps a pointer to it and reads it on every Refresh, so the caller keeps it alive
// while the strip may redraw. GUI thread only.
class CSetColorsStatic : public QWidget
{
    Q_OBJECT
public:
    explicit CSetColorsStatic(QWidget* parent = nullptr);

    // Remembers the list (null: none); draws nothing by itself.
    void SetColors(const std::vector<COLORREF>* colors);
    // True: band width is the width divided by the colour count as a real number; false: the
    // same division in integers, the last band taking what is left.
    void SetGradient(bool gradient);
    // Redraws the buffer from the list and repaints the control. No list, or an empty one,
    // gives a white strip.
    void Refresh();

    bool gradient() const { return m_bGradient; }
    // The drawn strip (the control's size).
    const QImage& buffer() const { return m_bmp; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_bmp;
    const std::vector<COLORREF>* m_pColors = nullptr;
    bool m_bGradient = true;
};
