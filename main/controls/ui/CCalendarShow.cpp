/*
 * Places the date picker's frame 5 pixels in from the dialog's corner, sizes the dialog around it
 * and forwards the confirmed date.
 */
#include "CCalendarShow.h"

#include "CCalendarFrm.h"

namespace {

constexpr int kMargin = 5;

} // namespace

CCalendarShow::CCalendarShow(QWidget* parent) : QDialog(parent, Qt::Widget), m_frame(new CCalendarFrm(this))
{
    m_frame->Create(QRect(kMargin, kMargin, 0, 0), this, kFrameId);
    // Frame plus a margin on both sides: 350 by 224.
    setFixedSize(CCalendarFrm::kWidth + 2 * kMargin, CCalendarFrm::kHeight + 2 * kMargin);
    connect(m_frame, &CCalendarFrm::dateConfirmed, this, &CCalendarShow::dateConfirmed);
}
