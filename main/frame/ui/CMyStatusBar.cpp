/*
 * Keeps three status-bar panes as labels that take their texts whole; a pane index outside 0 to 2
 * is ignored on write and reads back as an empty string.
 */
#include "CMyStatusBar.h"

#include <QLabel>

CMyStatusBar::CMyStatusBar(QWidget* parent) : QStatusBar(parent)
{
    for (QLabel*& pane : m_panes) {
        pane = new QLabel(this);
        // Only the first pane gets stretch 1, so it takes all spare width while the other two keep
        // their natural size.
        addPermanentWidget(pane, pane == m_panes[0] ? 1 : 0);
    }
}

void CMyStatusBar::SetPaneText(int pane, const QString& text)
{
    if (pane < 0 || pane >= static_cast<int>(m_panes.size()))
        return;
    m_panes[static_cast<std::size_t>(pane)]->setText(text);
    // repaint() paints at once, so the new text shows even before control returns to the event
    // loop.
    m_panes[static_cast<std::size_t>(pane)]->repaint();
}

QString CMyStatusBar::paneText(int pane) const
{
    if (pane < 0 || pane >= static_cast<int>(m_panes.size()))
        return {};
    return m_panes[static_cast<std::size_t>(pane)]->text();
}
