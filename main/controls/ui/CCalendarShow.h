#pragma once

#include <QDialog>

class CCalendarFrm;

// The borderless dialog that carries the date picker's frame inside the dialog that owns it
// (a child, not a window of its own). The confirmed date reaches the owner through
// dateConfirmed. GUI thread only.
class CCalendarShow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFrameId = 5106;

    explicit CCalendarShow(QWidget* parent = nullptr);

    CCalendarFrm* frame() const { return m_frame; }

signals:
    void dateConfirmed(int year, int month, int day);

private:
    CCalendarFrm* m_frame;
};
