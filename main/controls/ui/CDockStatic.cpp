#include "CDockStatic.h"

CDockStatic::CDockStatic(const ToolFrameMaker& makeToolFrame, QWidget* parent) : QLabel(parent)
{
    if (makeToolFrame)
        m_toolFrm = makeToolFrame(this);
}

void CDockStatic::PlaceToolFrame()
{
    show();
    if (!m_toolFrm || !parentWidget())
        return;
    const QRect own(QPoint(0, 0), size());
    const QRect placed(QPoint(own.left() + 62, own.top() + 24), QPoint(own.right() + 45, own.bottom() + 28));
    // A child of the static's parent, not a window of its own.
    m_toolFrm->setParent(parentWidget(), Qt::Widget);
    m_toolFrm->setGeometry(placed);
    m_toolFrm->show();
}
