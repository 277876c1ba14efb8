#pragma once

#include "ButtonFace.h"
#include "Colour.h"

#include <QPixmap>
#include <QPushButton>

#include <array>
#include <cstdint>

// The flat owner-drawn push button of the dialogs: its face in one of six colour slots, one
// or two icons, hover tracking, and an optional check-box mode in which it stays down while
// checked. Clicks reach the owner through clicked(); in check-box mode the check state has
// already flipped. A double click counts as two clicks. GUI thread only.
class CButtonST : public QPushButton
{
    Q_OBJECT
public:
    // Colour slots: 0 face while the mouse is over it or it is down, 1 its text; 2 face
    // otherwise, 3 its text; 4 face while focused, 5 its text (never drawn).
    static constexpr int kColorSlots = 6;
    // The face the editors give their tool buttons, toggles and swatches at rest.
    static constexpr COLORREF kToolFace = 0x00CED7D6;

    explicit CButtonST(QWidget* parent = nullptr);

    // 3 for a slot of 6 or more (nothing changes); else stores the colour, repaints when asked, 0.
    int SetColor(std::uint8_t slot, COLORREF color, bool repaint = true);
    COLORREF GetColor(std::uint8_t slot) const;
    // The face colour in every state (slots 0, 2 and 4); the text colours stay.
    void SetFaceColor(COLORREF color);
    // Icon 0 shows while the mouse is over the button or it is down, icon 1 (0 = none)
    // otherwise. An id without an icon leaves the button without one. Returns 0.
    int SetIcon(int iconResource, int secondIconResource = 0);
    void SetIcon(const QPixmap& icon, const QPixmap& secondIcon = QPixmap());
    void SetCheckBoxMode(bool checkBoxMode);
    bool IsCheckBoxMode() const { return m_checkBoxMode; }
    // Only in check-box mode: check state = (check != 0). Returns 0.
    int SetCheck(int check, bool repaint = true);
    int GetCheck() const;

    bool isMouseOver() const { return m_mouseOver; }
    // The face for the button's present state.
    ButtonFace currentFace() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // Fills the face (the background slot for the state).
    virtual void OnDrawBackground(QPainter& painter, const QRect& rect);
    // A raised (not pressed) or sunken (pressed) one-pixel edge.
    virtual void OnDrawBorder(QPainter& painter, const QRect& rect, bool pressed);

private:
    void setMouseOver(bool over);
    void drawIcon(QPainter& painter, const ButtonFace& face, QRect& textArea) const;
    void drawText(QPainter& painter, const ButtonFace& face, const QRect& textArea) const;

    bool m_mouseOver = false;
    bool m_checkBoxMode = false;
    std::array<COLORREF, kColorSlots> m_colors{};
    std::array<QPixmap, 2> m_icons;
};
