#pragma once

#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

// Synthetic mouse and key input on a graphics view, given in scene coordinates, delivered
// the way the window system delivers it (to the view's viewport, keys to the view).
namespace ViewInput {

inline void mouse(QGraphicsView& view, QEvent::Type type, const QPointF& scenePoint, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = view.mapFromScene(scenePoint);
    QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapTo(view.window(), at)),
                      QPointF(view.viewport()->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

inline void press(QGraphicsView& view, const QPointF& p, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(view, QEvent::MouseButtonPress, p, button, button, modifiers);
}

inline void moveTo(QGraphicsView& view, const QPointF& p, Qt::MouseButtons held = Qt::NoButton,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(view, QEvent::MouseMove, p, Qt::NoButton, held, modifiers);
}

inline void release(QGraphicsView& view, const QPointF& p, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(view, QEvent::MouseButtonRelease, p, button, Qt::NoButton, modifiers);
}

// Moves there, then presses and releases the left button.
inline void click(QGraphicsView& view, const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    moveTo(view, p, Qt::NoButton, modifiers);
    press(view, p, Qt::LeftButton, modifiers);
    release(view, p, Qt::LeftButton, modifiers);
}

inline void key(QGraphicsView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&view, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&view, &up);
}

inline void keyDown(QGraphicsView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&view, &down);
}

inline void keyUp(QGraphicsView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&view, &up);
}

inline void wheel(QGraphicsView& view, const QPointF& p, int angleDelta)
{
    const QPoint at = view.mapFromScene(p);
    QWheelEvent event(QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), QPoint(), QPoint(0, angleDelta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

// Scenes take input only while a view of theirs is in an active window; offscreen windows
// are never activated by a window system, so the scene is told directly.
inline void activate(QGraphicsScene& scene)
{
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&scene, &activation);
}

} // namespace ViewInput
