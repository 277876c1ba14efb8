#pragma once

#include "Colour.h"

#include <QPushButton>

// A button drawn as one flat swatch of its colour: no border, no text, no pressed look.
// Clicks reach the owner through clicked(). GUI thread only.
class CColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);

    // Values above 0x00FFFFFF are ignored; else the swatch shows `color`.
    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_color = 0xFFFFFF;
};
