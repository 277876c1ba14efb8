#pragma once

#include <QGraphicsView>
#include <QPoint>

class myScene;

// The large editing view of the lamp scene: zoom by wheel and command (additive steps of
// `zoomFactor`), pan with the middle button, and the left button's press, release and every
// move handed to the scene's editing before Qt's own handling. GUI thread only.
class myGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit myGraphicsView(QWidget* parent = nullptr);

    double zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(double factor) { m_zoomFactor = factor; }
    // Sets the view to a pure scale of zoomFactor and tells the scene.
    void applyZoom();
    void zoomIn();
    void zoomOut();
    void restoreZoom();
    bool isPanning() const { return m_panning != 0; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    myScene* lampScene() const;

    int m_panning = 0;
    QPoint m_lastMousePos;
    double m_zoomFactor;
};
