/*
 * A flat push button drawn entirely in paintEvent from six colour slots and two pixmaps. Each
 * paint asks currentFace, which passes the hover, down, check, focus and icon state to
 * chooseButtonFace. The face that comes back picks the background and text slots, the border kind,
 * the icon index and whether the contents shift by a pixel. Hover state comes from the enter,
 * leave, focus-out, disable and deactivation events and triggers a repaint only when it changes.
 * Check-box mode is Qt's checkable state, gated by m_checkBoxMode.
 */
#include "CButtonST.h"

#include "ControlIcons.h"
#include "QtColour.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

CButtonST::CButtonST(QWidget* parent) : QPushButton(parent)
{
    // The slots start from the palette: the three face slots take the button colour and the three
    // text slots take the button text colour.
    const COLORREF face = colourRefFromPixel(palette().color(QPalette::Button).rgb());
    const COLORREF text = colourRefFromPixel(palette().color(QPalette::ButtonText).rgb());
    m_colors = {face, text, face, text, face, text};
    setFlat(true);
}

int CButtonST::SetColor(std::uint8_t slot, COLORREF color, bool repaint)
{
    // The slot is unsigned, so only the upper bound needs checking: slot 6 returns 3 and changes
    // nothing.
    if (slot >= kColorSlots)
        return 3;
    m_colors[slot] = color;
    if (repaint)
        update();
    return 0;
}

void CButtonST::SetFaceColor(COLORREF color)
{
    // Each call asks for a repaint, and Qt merges the pending update() calls into a single paint.
    for (std::uint8_t slot : {0, 2, 4})
        SetColor(slot, color);
}

COLORREF CButtonST::GetColor(std::uint8_t slot) const
{
    // A slot out of range reads as 0.
    return slot < kColorSlots ? m_colors[slot] : 0;
}

int CButtonST::SetIcon(int iconResource, int secondIconResource)
{
    const QImage first = ControlIcons::icon(iconResource);
    // An id of 0 for the second icon means there is none, and the ControlIcons lookup is skipped.
    const QImage second = secondIconResource != 0 ? ControlIcons::icon(secondIconResource) : QImage();
    // Without its first icon the button has none at all.
    if (first.isNull())
        SetIcon(QPixmap(), QPixmap());
    else
        SetIcon(QPixmap::fromImage(first), QPixmap::fromImage(second));
    return 0;
}

void CButtonST::SetIcon(const QPixmap& icon, const QPixmap& secondIcon)
{
    // A null first icon also drops the second, so the second icon never appears on its own.
    m_icons = {icon, icon.isNull() ? QPixmap() : secondIcon};
    update();
}

void CButtonST::SetCheckBoxMode(bool checkBoxMode)
{
    m_checkBoxMode = checkBoxMode;
    // m_checkBoxMode is kept beside Qt's checkable flag, so SetCheck and GetCheck can refuse to
    // act outside the mode.
    setCheckable(checkBoxMode);
}

int CButtonST::SetCheck(int check, bool repaint)
{
    // Outside check-box mode the call changes nothing but still returns 0.
    if (!m_checkBoxMode)
        return 0;
    setChecked(check != 0);
    if (repaint)
        update();
    return 0;
}

int CButtonST::GetCheck() const
{
    // Reads 0 outside check-box mode whatever Qt's check state is.
    return m_checkBoxMode && isChecked() ? 1 : 0;
}

ButtonFace CButtonST::currentFace() const
{
    // isDown is true while the button is held, which counts as selected for chooseButtonFace.
    ButtonState state;
    state.mouseOver = m_mouseOver;
    state.selected = isDown();
    state.checked = GetCheck() != 0;
    state.focused = hasFocus();
    state.checkBoxMode = m_checkBoxMode;
    // Whether a second icon exists is taken from the second pixmap slot.
    state.hasSecondIcon = !m_icons[1].isNull();
    return chooseButtonFace(state);
}

void CButtonST::OnDrawBackground(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, toQColor(m_colors[std::size_t(currentFace().backgroundSlot)]));
}

void CButtonST::OnDrawBorder(QPainter& painter, const QRect& rect, bool pressed)
{
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    // Swapping the two colours turns the raised edge into a sunken one: dark on the top and left,
    // light on the bottom and right.
    const QColor topLeft = pressed ? shadow : light;
    const QColor bottomRight = pressed ? light : shadow;
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

void CButtonST::drawIcon(QPainter& painter, const ButtonFace& face, QRect& textArea) const
{
    QPixmap pixmap = m_icons[std::size_t(face.icon)];
    if (pixmap.isNull())
        return;
    // The size is in device-independent pixels: a 32 by 32 pixmap at ratio 2 lays out as 16 by 16.
    const QSize size = pixmap.size() / pixmap.devicePixelRatio();
    QPoint origin;
    // Without text the icon is centred: a 16 by 16 icon in a 40 by 24 button gets origin (12, 4).
    if (text().isEmpty()) {
        origin = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    } else {
        // With text the icon sits 3 pixels from the left, and the text area starts past it; a
        // 16-pixel icon moves its left edge to 19.
        origin = QPoint(3, (height() - size.height()) / 2);
        textArea.setLeft(3 + size.width());
    }
    // A shifted face moves the icon one pixel right and down, which gives the pressed look.
    if (face.shifted)
        origin += QPoint(1, 1);
    // When the button is disabled, the style generates a greyed copy of the pixmap.
    if (!isEnabled()) {
        QStyleOption option;
        option.initFrom(this);
        pixmap = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    }
    painter.drawPixmap(origin, pixmap);
}

void CButtonST::drawText(QPainter& painter, const ButtonFace& face, const QRect& textArea) const
{
    if (text().isEmpty())
        return;
    // The text is centred in the area left over by the icon and wraps at word boundaries.
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    const QRect area = face.shifted ? textArea.translated(1, 1) : textArea;
    painter.setFont(font());
    // Disabled text is embossed: a light copy offset by one pixel lies under the dark copy drawn
    // at the normal place.
    if (!isEnabled()) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(area.translated(1, 1), flags, text());
        painter.setPen(palette().color(QPalette::Dark));
    } else {
        // Enabled text uses the text slot that the face picks for the present state.
        painter.setPen(toQColor(m_colors[std::size_t(face.textSlot)]));
    }
    painter.drawText(area, flags, text());
}

void CButtonST::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ButtonFace face = currentFace();
    const QRect all = rect();
    // The background and border calls are virtual, so a subclass's overrides paint at these
    // points.
    OnDrawBackground(painter, all);
    if (face.border != ButtonBorder::None)
        OnDrawBorder(painter, all, face.border == ButtonBorder::Sunken);
    // The text area starts as the whole button; drawIcon narrows it only when both an icon and
    // text are present.
    QRect textArea = all;
    drawIcon(painter, face, textArea);
    drawText(painter, face, textArea);
    // No focus rectangle: the face colour of slot 4 shows the focus.
}

void CButtonST::setMouseOver(bool over)
{
    // Returning early when nothing changed avoids a repaint on repeated enter or leave events.
    if (m_mouseOver == over)
        return;
    m_mouseOver = over;
    update();
}

void CButtonST::enterEvent(QEvent* event)
{
    QPushButton::enterEvent(event);
    setMouseOver(true);
}

void CButtonST::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    setMouseOver(false);
}

// Losing focus clears the hover state even if the pointer is still over the button.
void CButtonST::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    setMouseOver(false);
}

void CButtonST::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // Hover is cleared when the button becomes disabled or its window loses activation, since a
    // leave event may not arrive then.
    const bool disabled = event->type() == QEvent::EnabledChange && !isEnabled();
    const bool deactivated = event->type() == QEvent::ActivationChange && !isActiveWindow();
    if (disabled || deactivated)
        setMouseOver(false);
}

void CButtonST::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like the first: two clicks.
    mousePressEvent(event);
}
