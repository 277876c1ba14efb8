/*
 * A frameless tool-tip window that shows a cell's full text when it is wider than the cell.
 * ShowTip records the hover rectangle in screen coordinates, sizes the tip to the text and shows
 * it without taking the focus. Leaving that rectangle, leaving the window or pressing a key hides
 * it. Mouse and key input on the tip is re-posted to the window below or to the parent, and a
 * release follows its press to the same widget.
 */
#include "CTitleTip.h"

#include "Font.h"
#include "SystemColours.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor qcolour(COLORREF colour)
{
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

} // namespace

CTitleTip::CTitleTip(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_dblClickTime(QApplication::doubleClickInterval())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setObjectName(QStringLiteral("CTitleTip"));
}

CTitleTip::~CTitleTip() = default;

BOOL CTitleTip::Create(QWidget* parentWnd)
{
    if (m_bCreated)
        return 1;
    m_pParentWnd = parentWnd;
    m_bCreated = true;
    return 1;
}

BOOL CTitleTip::DestroyWindow()
{
    hide();
    m_bCreated = false;
    return 1;
}

void CTitleTip::ShowTip(const QRect& rect, const QString& text, int xOffset, const QRect* hover,
                        const LOGFONTW* font, COLORREF textColour, COLORREF backColour)
{
    if (!m_bCreated)
        Create(parentWidget());
    // A visible tip is not moved or refreshed; it must be hidden first.
    if (rect.isEmpty() || isVisible() || !m_pParentWnd)
        return;
    // The parent's client area is its viewport when it scrolls.
    QWidget* client = m_pParentWnd->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
    if (!client)
        client = m_pParentWnd;
    // The hover rectangle is widened by one pixel right and down. It is stored even when no widget
    // has the focus and nothing is shown.
    const QRect hoverClient = (hover ? *hover : rect).adjusted(0, 0, 1, 1);
    m_rectHover = QRect(client->mapToGlobal(hoverClient.topLeft()), hoverClient.size());
    if (!QApplication::focusWidget())
        return;

    m_text = QLatin1Char(' ') + text + QLatin1Char(' ');
    m_font = font ? Font(*font).qfont() : m_pParentWnd->font();
    m_textColour = textColour;
    m_backColour = backColour;
    const QFontMetrics metrics(m_font);
    const int textWidth = metrics.horizontalAdvance(m_text);
    // Tracing the arithmetic, the tip shows only when textWidth + xOffset - 1 exceeds rect.width()
    // - 2 * xOffset, and it is then textWidth + xOffset wide. With xOffset 0 and a cell 50 wide,
    // text 60 wide gives a tip 60 wide, and text 40 wide gives none.
    const int left = -xOffset - 1;
    const int right = rect.width() - xOffset;
    const int needed = xOffset + left + textWidth + xOffset;
    if (needed <= right - xOffset)
        return;
    const QPoint origin = client->mapToGlobal(QPoint(rect.left() + xOffset, rect.top()));
    setGeometry(QRect(origin, QSize(needed - (left + xOffset), rect.height())));
    show();
    raise();
    update();
}

void CTitleTip::HideTip()
{
    if (isVisible())
        hide();
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The default 0xFF000000 in either colour picks the system tooltip background or text colour.
    painter.fillRect(
        rect(), qcolour(m_backColour == 0xFF000000u ? SystemColours::colour(COLOR_INFOBK) : m_backColour));
    painter.setPen(
        qcolour(m_textColour == 0xFF000000u ? SystemColours::colour(COLOR_INFOTEXT) : m_textColour));
    painter.setFont(m_font);
    painter.drawText(QPoint(0, QFontMetrics(m_font).ascent()), m_text);
}

QWidget* CTitleTip::windowBelow(QPoint global) const
{
    QWidget* below = QApplication::widgetAt(global);
    // When nothing or only the tip is under the point, the parent gets the event.
    if (!below || below == this)
        below = m_pParentWnd;
    return below;
}

void CTitleTip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_rectHover.contains(event->globalPos()))
        return;
    HideTip();
    if (QWidget* below = windowBelow(event->globalPos()))
        QCoreApplication::postEvent(
            below, new QMouseEvent(QEvent::MouseMove, below->mapFromGlobal(event->globalPos()),
                                   event->globalPos(), Qt::NoButton, event->buttons(), event->modifiers()));
}

void CTitleTip::mousePressEvent(QMouseEvent* event)
{
    QEvent::Type type = QEvent::MouseButtonPress;
    if (event->button() == Qt::LeftButton) {
        // A left press within the system double-click interval of the previous left press on the
        // tip is posted as a double click.
        if (m_lastClick.isValid() && m_lastClick.elapsed() <= m_dblClickTime)
            type = QEvent::MouseButtonDblClick;
        m_lastClick.start();
    }
    HideTip();
    QWidget* below = windowBelow(event->globalPos());
    // The target is kept so the release goes to the same widget; the QPointer drops it if that
    // widget is deleted meanwhile.
    m_pressTarget = below;
    if (below)
        QCoreApplication::postEvent(below, new QMouseEvent(type, below->mapFromGlobal(event->globalPos()),
                                                           event->globalPos(), event->button(),
                                                           event->buttons(), event->modifiers()));
}

void CTitleTip::mouseReleaseEvent(QMouseEvent* event)
{
    if (QWidget* target = m_pressTarget.data())
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease,
                                                            target->mapFromGlobal(event->globalPos()),
                                                            event->globalPos(), event->button(),
                                                            event->buttons(), event->modifiers()));
    m_pressTarget = nullptr;
}

void CTitleTip::keyPressEvent(QKeyEvent* event)
{
    HideTip();
    if (m_pParentWnd)
        QCoreApplication::postEvent(
            m_pParentWnd, new QKeyEvent(event->type(), event->key(), event->modifiers(), event->text(),
                                        event->isAutoRepeat(), ushort(event->count())));
}

void CTitleTip::leaveEvent(QEvent*)
{
    HideTip();
}
