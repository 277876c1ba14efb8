#pragma once

#include <QObject>

class QWidget;

// Keeps the mouse wheel for scrolling a panel: a list, spin box, time field or slider in it
// takes the wheel only while it has the keyboard focus; otherwise the wheel scrolls the
// scroll area around the panel. Nor does the wheel give such a control the focus. The guard
// belongs to the panel (Qt parent). GUI thread only.
class WheelGuard : public QObject
{
public:
    // Guards every such control of `panel` made so far.
    static void install(QWidget* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QWidget* panel);
};
