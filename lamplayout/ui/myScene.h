#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QVector>

#include <functional>
#include <memory>

class Lamp;
class LampGroup;
class LayoutModel;
struct LayoutLamp;
class Link;
class PelmarkPrompter;
class PortLayer;
class PortText;
class QGraphicsEllipseItem;
class UICanvasImageItem;

// The lamp canvas: the view of a LayoutModel. It makes and updates the lamp, link, label and
// port-layer items from the model's signals, draws the drawing helpers (cursor, guide line,
// floating group) and the background pictures, and hands the mouse and keys of the seven
// drawing modes to the model. The scene owns its model (a child) and all its items.
// Created, changed and read on the GUI thread.
class myScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit myScene(QObject* parent = nullptr);
    ~myScene() override;

    LayoutModel* model() const { return m_model; }

    // The question before deleting lamps goes through `prompter` (not owned; the real dialogs
    // when none is set).
    void setPrompter(PelmarkPrompter* prompter) { m_prompter = prompter; }
    // Called when a background picture's close handle is pressed.
    void setPictureDeleteHandler(std::function<void()> handler)
    {
        m_pictureDeleteHandler = std::move(handler);
    }

    // How the lamps are shown.
    void setShowNumbers(bool b);
    void setZoomScale(double scale) { m_zoomScale = scale; }
    double zoomScale() const { return m_zoomScale; }
    void setPortTextsMovable(bool b);
    bool shiftDown() const { return m_shiftDown; }

    // Editing: the main view's left-button events in scene coordinates.
    void sceneMouseMove(const QPointF& pos);
    void sceneMousePress(const QPointF& pos);
    void sceneMouseRelease(const QPointF& pos);
    // Each collector returns true when no lamp was selected (the group is then unchanged).
    bool collectSelection();
    bool collectSelectionWithSources();
    bool collectSelectionForMove();
    void buildGridPattern(int xCount, int yCount, int xStep, int yStep, int flags);
    // Asks, then removes the selected lamps.
    void deleteSelectedLamps();
    void finishDrawing();
    // Every selected lamp to its nearest cell, its links following.
    void snapSelectedLamps();

    // The items that show the model, for the views and the window.
    Lamp* lampItem(int p, int i) const;
    Link* linkItem(int p, int i) const;
    PortText* portText(int p) const;
    PortLayer* lampLayer(int p) const;
    PortLayer* linkLayer(int p) const;
    int layerCount() const { return m_ports.size(); }
    const QVector<Lamp*>& pendingLampItems() const { return m_pendingLamps; }
    const QVector<Link*>& pendingLinkItems() const { return m_pendingLinks; }
    LampGroup* groupItem() const { return m_group; }
    QGraphicsEllipseItem* cursorItem() const { return m_cursor; }
    Link* guideLine() const { return m_guide; }

    // Background pictures.
    // Adds the picture at `path` under the lamps; nothing is added when it cannot be read
    // or is refused (null, with the reason naming the file in `error`).
    UICanvasImageItem* addBackgroundPicture(const QString& path, QString* error = nullptr);
    void setBackgroundPicturesEditable(bool b);
    // Removes and destroys every selected picture.
    void deleteSelectedBackgroundPictures();
    const QList<UICanvasImageItem*>& backgroundPictures() const { return m_pictures; }

    // Selection as the lamp and link items report it, handed to the model.
    void lampSelectionChanged(int p, int i, bool selected);
    void linkSelectionChanged(int p, int i, bool selected);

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
    // The items of one port.
    struct PortItems
    {
        PortText* label = nullptr;
        PortLayer* lamps = nullptr; // paints and owns the lamp items
        PortLayer* links = nullptr; // paints and owns the link items
        QVector<Lamp*> lampItems;
        QVector<Link*> linkItems;
    };

    // Following the model.
    void rebuildPorts();
    void addPortItems(int first);
    void syncPort(int p, int first);
    // Removes items from the end until `count` are left.
    template <typename Item> void trimItems(QVector<Item*>& items, int count);
    void syncLamps(int p, int first);
    void syncLinks(int p, int first);
    // A new item at the end of port p's lamp items.
    Lamp* addLampItem(int p, const LayoutLamp& lamp);
    void syncPending();
    void applyDrawMode(int mode);

    Link* makeLink(const QLineF& line);
    void bringIndexUpToDate();
    void destroyItem(QGraphicsItem* item);
    void addRun(int direction, int count);
    void removeLastLamps(int n);
    void addLampAtClick(const QPointF& cellPos);
    // The moved lamps of the group land at `pos`; a port whose first lamp moved gets its
    // label beside it again.
    void moveGroupWithLabels(const QPointF& pos);
    void endPlacement();
    void keepMovedLabels();

    LayoutModel* m_model = nullptr; // child of this scene
    QVector<PortItems> m_ports;
    QVector<Lamp*> m_pendingLamps;
    QVector<Link*> m_pendingLinks;
    QList<UICanvasImageItem*> m_pictures;
    LampGroup* m_group = nullptr;
    QGraphicsEllipseItem* m_cursor = nullptr;
    Link* m_guide = nullptr;

    bool m_shiftDown = false;
    QPointF m_lastPos;
    double m_zoomScale = 1.0;
    QPixmap m_gridTile;

    PelmarkPrompter* m_prompter = nullptr; // not owned
    std::unique_ptr<PelmarkPrompter> m_ownPrompter;
    std::function<void()> m_pictureDeleteHandler;
};
