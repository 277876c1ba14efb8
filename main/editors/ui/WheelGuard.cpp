/*
 * install makes one guard owned by the panel and filters each wheel-taking control that belongs to
 * the panel itself. The filter passes the wheel to the control only while it has focus. Otherwise
 * it forwards the wheel to the nearest enclosing scroll area's viewport, or ignores it so the
 * parents receive it.
 */
#include "WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Controls whose value a turn of the wheel changes.
bool takesWheel(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

// A scroll bar of a list, or a part of a list's drop-down: it belongs to its own control.
bool partOfAnother(const QWidget* widget, const QWidget* panel)
{
    for (const QWidget* parent = widget->parentWidget(); parent && parent != panel;
         parent = parent->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(parent) || takesWheel(parent) || parent->isWindow())
            return true;
    return false;
}

QAbstractScrollArea* scrollAreaAround(QWidget* widget)
{
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
            return area;
    return nullptr;
}

} // namespace

WheelGuard::WheelGuard(QWidget* panel) : QObject(panel) {}

void WheelGuard::install(QWidget* panel)
{
    auto* guard = new WheelGuard(panel);
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        if (!takesWheel(control) || partOfAnother(control, panel))
            continue;
        // StrongFocus has no wheel focus, so turning the wheel over the control no longer focuses
        // it.
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(guard);
    }
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* control = static_cast<QWidget*>(watched);
    if (control->hasFocus())
        return false;
    // The event is sent to the viewport, because that is where a scroll area handles wheel
    // scrolling.
    if (QAbstractScrollArea* area = scrollAreaAround(control))
        QCoreApplication::sendEvent(area->viewport(), event);
    else
        event->ignore(); // on to the parents
    // Returning true means the unfocused control never sees the wheel itself.
    return true;
}
