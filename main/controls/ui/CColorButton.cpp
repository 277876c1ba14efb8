/*
 * Keeps one colour value and paints the whole button with it.
 */
#include "CColorButton.h"

#include <QPainter>

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {}

void CColorButton::SetColor(COLORREF color)
{
    // Values with any bit set above the low 24 are dropped, and the old colour stays.
    if (color > 0x00FFFFFF)
        return;
    m_color = color;
    update();
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(pixelFromColourRef(m_color)));
}
