#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QList>
#include <QPixmap>
#include <QPointF>

#include <functional>
#include <memory>

class Lamp;
class LampGroup;
class Link;
class PelmarkPrompter;
class PortLayer;
class PortText;
class QGraphicsEllipseItem;
class UICanvasImageItem;

// The lamp canvas: every lamp, link and port label, each port's wiring order, the helpers of
// drawing and the background pictures, and the editing of all of them by mouse and keys in
// the seven drawing modes. The scene owns all its items (removing one from a list deletes
// it). Created, changed and read on the GUI thread.
class myScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // The drawing modes.
    enum DrawMode {
        Idle = 0,
        ManualDrawing = 1,
        PasteToPort = 2,
        MoveRotate = 3,
        MoveMirrorVertical = 4,
        MoveMirrorHorizontal = 5,
        PasteToControl = 6,
    };

    explicit myScene(QObject* parent = nullptr);
    ~myScene() override;

    // The question before deleting lamps goes through `prompter` (not owned; the real dialogs
    // when none is set).
    void setPrompter(PelmarkPrompter* prompter) { m_prompter = prompter; }
    // Called when a background picture's close handle is pressed.
    void setPictureDeleteHandler(std::function<void()> handler) { m_pictureDeleteHandler = std::move(handler); }

    // The layout.
    void newLayout(int nControls, int nPorts);
    void addControls(int nControls, int nPorts);
    void addLamp(int p, const QPointF& pos);
    void addLampWithStatus(int p, const QPointF& pos, int status);
    // addLamp for many lamps at once: each is marked when it lands on a lamp already there.
    void addLampsChecked(int p, const QVector<QPointF>& cells);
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

    // Editing: the main view's left-button events in scene coordinates.
    void sceneMouseMove(const QPointF& pos);
    void sceneMousePress(const QPointF& pos);
    void sceneMouseRelease(const QPointF& pos);

    void setDrawMode(int mode);
    void clearPorts(int first, int last);
    // Each collector returns true when no lamp was selected (the group is then unchanged).
    bool collectSelection();
    bool collectSelectionWithSources();
    bool collectSelectionForMove();
    void restoreMovedLamps();
    void selectPortExclusive(int p);
    void selectPortItems(int p);
    void markCurrentPort(int p);
    void buildGridPattern(int xCount, int yCount, int xStep, int yStep, int flags);
    void addRun(int direction, int count);
    void removeLastLamps(int n);
    void deleteSelectedLamps();
    void previewStraightRun();
    void commitPending();
    void clearPending();
    void finishDrawing();
    void snapSelectedLamps();
    void addLampAtClick(const QPointF& cellPos);

    // Background pictures.
    UICanvasImageItem* addBackgroundPicture(const QString& path);
    void setBackgroundPicturesEditable(bool b);
    // Removes and destroys every selected picture.
    void deleteSelectedBackgroundPictures();

    // Wiring of each port: lampLists[p][0] is the first lamp the port feeds; linkLists[p][i]
    // ends at lampLists[p][i]'s centre.
    QList<QList<Lamp*>> lampLists;
    QList<QList<Link*>> linkLists;
    QList<PortText*> portTexts;
    // The items that paint each port's lamps and links (the parents of those items).
    QList<PortLayer*> lampLayers;
    QList<PortLayer*> linkLayers;
    QList<Lamp*> pendingLamps;
    QList<Link*> pendingLinks;
    QList<UICanvasImageItem*> bkPictures;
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
    void copyTigger(); // bound name: connected by this spelling
    void menuFinish();
    void updateDots(int nPortNum, int nDotCount);
    void curPosChanged(int nX, int nY);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void appendEmptyPort(int labelPortsPerControl);
    // A link of its own (the straight run's preview) / a link of port p.
    Link* addLink(const QLineF& line);
    Link* addPortLink(int p, const QLineF& line);
    void bringIndexUpToDate();
    void destroyItem(QGraphicsItem* item);
    void clearAllPorts();
    // Appends a lamp to port p (valid) and links it from `linkFrom` (the end of the port's last
    // link when none is given), or gives the port its label and stub when it is the first.
    Lamp* appendLamp(int p, const QPointF& cell, int status, const QPointF* linkFrom = nullptr);
    void placeGroup(const QPointF& pos);
    void moveGroupSources(const QPointF& pos);
    void pasteGroupToControl(const QPointF& pos);
    void endPlacement();
    void rebuildLinks(int p);
    void emptyPortHidesLabel(int p);
    bool collectSelected(bool withSources, bool hide);
    QPointF lastLampCentre(int p) const;

    PelmarkPrompter* m_prompter = nullptr; // not owned
    std::unique_ptr<PelmarkPrompter> m_ownPrompter;
    std::function<void()> m_pictureDeleteHandler;
};
