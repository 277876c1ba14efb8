/*
 * Shows a WindowHost in a Qt widget. Hosted windows on worker threads call the repaint listener,
 * and an atomic flag turns bursts of calls into one queued update(). paintEvent clears the flag,
 * rebuilds the composition surface when the size changed, has the host compose into it, and draws
 * it. Left presses and releases go to the host as messages in widget coordinates.
 */
#include "HostWidget.h"

#include "MessageIds.h"
#include "ThreadHandOff.h"
#include "WindowHost.h"

#include <QMouseEvent>
#include <QPainter>

HostWidget::HostWidget(std::shared_ptr<WindowHost> host, QWidget* parent)
    : QWidget(parent), m_host(std::move(host))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_host->resize(size());
    // Many frames between two paints queue one repaint.
    m_host->setRepaintListener([this] {
        // Only the call that flips the flag from false queues an update. paintEvent clears it
        // before composing, so a frame arriving during composition queues one more.
        if (!m_repaintQueued.exchange(true))
            ThreadHandOff::queue(this, [this] { update(); });
    });
}

HostWidget::~HostWidget()
{
    m_host->setRepaintListener({}); // no worker reaches this widget from now on
}

void HostWidget::paintEvent(QPaintEvent*)
{
    m_repaintQueued = false;
    if (m_composed.width() != width() || m_composed.height() != height()) {
        m_composed = Surface(width(), height());
        m_host->resize(size()); // a hidden widget is resized without a resize event
    }
    m_host->compose(m_composed);
    QPainter painter(this);
    painter.drawImage(0, 0, m_composed.image());
}

void HostWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_host->routeMouse(WM_LBUTTONDOWN, event->pos());
    QWidget::mousePressEvent(event);
}

void HostWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_host->routeMouse(WM_LBUTTONUP, event->pos());
    QWidget::mouseReleaseEvent(event);
}

void HostWidget::resizeEvent(QResizeEvent* event)
{
    m_host->resize(size());
    QWidget::resizeEvent(event);
}
