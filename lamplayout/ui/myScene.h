#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QList>
#include <QPixmap>
#include <QPointF>

class Lamp;
class LampGroup;
class Link;
class PortText;
class QGraphicsEllipseItem;
class QGraphicsItem;

// The lamp canvas: every lamp, link and port label, each port's wiring order, and the
// helpers of drawing. The scene owns all its items (removing one from a list deletes it).
// Created, changed and read on the GUI thread; the send task only reads the port lists.
class myScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit myScene(QObject* parent = nullptr);
    ~myScene() override;

    void newLayout(int nControls, int nPorts);
    void addControls(int nControls, int nPorts);
    void addLamp(int p, const QPointF& pos);
    void addLampWithStatus(int p, const QPointF& pos, int status);
    bool isOccupied(const QPointF& pos) const;
    bool hasLamps() const;
    QColor portColor(int p) const;
    void setCurrentPort(int p) { nCurPort = p; }
    void setAllStatus(bool s);
    void setShowNumbers(bool b);
    void setCanvas(int startX, int startY, int hDots, int vDots);
    void setZoomScale(double scale) { zoomScale = scale; }
    void setPortTextsMovable(bool b);

    int portCount() const { return lampLists.size(); }
    bool isValidPort(int p) const { return p >= 0 && p < lampLists.size(); }

    // Wiring of each port: lampLists[p][0] is the first lamp the port feeds; linkLists[p][i]
    // ends at lampLists[p][i]'s centre.
    QList<QList<Lamp*>> lampLists;
    QList<QList<Link*>> linkLists;
    QList<PortText*> portTexts;
    QList<Lamp*> pendingLamps;
    QList<Link*> pendingLinks;
    QList<QGraphicsItem*> bkPictures;
    QList<QColor> portColors;
    LampGroup* floatGroup = nullptr;
    QGraphicsEllipseItem* cursorItem = nullptr;
    Link* guideLine = nullptr;

    int nPortsPerControl = 8;
    int nCurPort = 0;
    int nDrawMode = 0;
    bool bShiftDown = false;
    QPointF lastPos;
    int canvasStartX = -500;
    int canvasStartY = -500;
    int canvasHDots = 100;
    int canvasVDots = 100;
    double zoomScale = 1.0;
    QPixmap gridTile;

signals:
    void copyTigger();
    void menuFinish();
    void updateDots(int nPortNum, int nDotCount);
    void curPosChanged(int nX, int nY);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void appendEmptyPort(int labelPortsPerControl);
    Link* addLink(const QLineF& line);
    void destroyItem(QGraphicsItem* item);
    void clearAllPorts();
};
