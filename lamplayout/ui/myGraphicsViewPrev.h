#pragma once

#include <QGraphicsView>
#include <QPointF>

// The small overview of the whole lamp scene above the controller tree: scaled to fit, and a
// press tells where the editing view should look. GUI thread only.
class myGraphicsViewPrev : public QGraphicsView
{
    Q_OBJECT

public:
    explicit myGraphicsViewPrev(QWidget* parent = nullptr);

    // Fits the scene rectangle into the viewport (also called when the scene or canvas changed).
    void refit();

signals:
    void sendPressPosition(QPointF point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
