#pragma once

#include "CanvasResize.h"
#include "LampLayout.h"

#include <QColor>
#include <QLineF>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QVector>

#include <vector>

// One lamp of a port as plain data: its cell, its place in the port's wiring and its state.
struct LayoutLamp
{
    QPointF pos;    // top-left of the lamp's 10 x 10 cell, scene units
    int port = 0;   // global port index
    int number = 1; // 1-based place in the port's wiring order
    int status = 0; // LayoutModel::LampStatus
    bool selected = false;
    bool hidden = false; // taken up into the floating group while it moves
};

// The wire that ends at a lamp's centre (the first one is the stub from the port's label).
struct LayoutLink
{
    QLineF line;
    bool selected = false;
};

// One port: its lamps in wiring order, links[i] ending at lamps[i]'s centre, and its label.
struct LayoutPort
{
    QVector<LayoutLamp> lamps;
    QVector<LayoutLink> links;
    QColor colour;
    QString label;    // "C1P1"
    QPointF labelPos; // where the label stands; hidden while the port has no lamp
    bool labelShown = false;
};

// The lamp layout: every port with its lamps in wiring order, the straight run waiting to be
// committed, the current port, the draw mode, ports per control, the canvas and the floating
// group, with the wiring operations of the editor. Changes are announced by signals, which a
// view follows; the model knows nothing of how it is drawn. GUI thread only.
class LayoutModel : public QObject
{
    Q_OBJECT

public:
    enum DrawMode
    {
        Idle = 0,
        ManualDrawing = 1,
        PasteToPort = 2,
        MoveRotate = 3,
        MoveMirrorVertical = 4,
        MoveMirrorHorizontal = 5,
        PasteToControl = 6,
    };
    enum LampStatus
    {
        Normal = 0,
        CurrentPort = 1,
        Duplicate = 2
    };
    // Where a lamp of the floating group came from: (global port, index in that port).
    using Source = QPair<int, int>;
    // A lamp put at a new cell, with its links following.
    struct LampMove
    {
        int port = 0;
        int index = 0;
        QPointF pos;
    };

    explicit LayoutModel(QObject* parent = nullptr);

    // Ports.
    void newLayout(int nControls, int nPorts);
    void addControls(int nControls, int nPorts);
    int portCount() const { return m_ports.size(); }
    bool isValidPort(int p) const { return p >= 0 && p < m_ports.size(); }
    const LayoutPort& port(int p) const { return m_ports.at(p); }
    int portsPerControl() const { return m_portsPerControl; }
    QColor portColor(int p) const;
    int currentPort() const { return m_currentPort; }
    void setCurrentPort(int p) { m_currentPort = p; }
    int drawMode() const { return m_drawMode; }
    void setDrawMode(int mode);
    const CanvasArea& canvas() const { return m_canvas; }
    void setCanvas(int startX, int startY, int hDots, int vDots);

    // Adding lamps. Each makes `p` current; an invalid port takes none. Positions are
    // truncated to whole numbers.
    void addLamp(int p, const QPointF& pos);
    void addLampWithStatus(int p, const QPointF& pos, int status);
    // addLampWithStatus for a port's lamps at once.
    void addLampsWithStatus(int p, const std::vector<LayoutDot>& dots);
    // addLamp for many lamps at once: each is marked when it lands on a lamp already there.
    void addLampsChecked(int p, const QVector<QPointF>& cells);
    // A lamp of the current port at `cell`, linked from `from`.
    void addLampLinkedFrom(const QPointF& cell, const QPointF& from);
    // `count` lamps stepped from the current port's last lamp in `direction` (CellRules).
    void addRun(int direction, int count);
    bool isOccupied(const QPointF& pos) const;
    bool hasLamps() const;
    QPointF lastLampCentre(int p) const;

    // Removing lamps.
    void removeLastLamps(int n);
    void clearPorts(int first, int last);
    bool anySelected() const;
    // Removes every selected lamp, renumbers what is left and lays the links again.
    void deleteSelected();
    // Lays port p's links again along its lamps.
    void rebuildLinks(int p);

    // Moving lamps and labels.
    void moveLamps(const QVector<LampMove>& moves);
    // The label of port p moved to `pos`: the stub link starts at its corner.
    void moveLabel(int p, const QPointF& pos);

    // Status and selection.
    void setAllStatus(bool current);
    void markCurrentPort(int p);
    void selectPortExclusive(int p);
    void selectPortItems(int p);
    // Selection as the view's items report it; announced by no signal.
    void setLampSelected(int p, int i, bool selected);
    void setLinkSelected(int p, int i, bool selected);

    // The straight run of manual drawing, from the current port's last lamp to `cursor`.
    void previewStraightRun(const QPointF& cursor);
    void commitPending();
    void clearPending();
    const QVector<LayoutLamp>& pendingLamps() const { return m_pendingLamps; }
    const QVector<QLineF>& pendingLinks() const { return m_pendingLinks; }

    // The floating group: relative points, with their sources while a selection moves.
    const QVector<QPointF>& groupPoints() const { return m_groupPoints; }
    const QVector<Source>& groupSources() const { return m_groupSources; }
    void setGroupPoints(const QVector<QPointF>& points);
    void setGroupPointsNormalised(const QVector<QPointF>& points);
    void setGroupPointsWithSources(const QVector<QPointF>& points, const QVector<Source>& sources);
    void rotateGroup(double degrees);
    void mirrorGroup(bool vertical);
    void buildGridPattern(int xCount, int yCount, int xStep, int yStep, int flags);
    // Takes the selected lamps into the group (hiding them when `hide`); true when none was
    // selected (the group is then unchanged).
    bool collectSelected(bool withSources, bool hide);
    // Shows the lamps taken up for a move again and returns to idle.
    void restoreMovedLamps();
    // Where the group lands with the cursor at `pos`: appended to the current port, its
    // sources moved there, or each lamp to its own port of the current control.
    void placeGroup(const QPointF& pos);
    void moveGroupSources(const QPointF& pos);
    void pasteGroupToControl(const QPointF& pos);

    // The layout as the files see it, and what live output needs of it.
    LayoutPorts layout() const;
    std::vector<int> lampCounts() const;
    std::vector<int> selectedDots(int p) const;

signals:
    // Port p's lamps and links from index `first` on, or its label, changed.
    void portChanged(int p, int first);
    // Every port was replaced.
    void layoutReset();
    // Ports were appended from `first` on.
    void portsAdded(int first);
    void lampCountChanged(int p, int count);
    void pendingChanged();
    void groupChanged();
    void canvasChanged();
    void drawModeChanged(int mode);

private:
    void appendEmptyPort(int labelPortsPerControl);
    // Appends a lamp to port p (valid), linked from `linkFrom` (the end of the port's last
    // link when none is given), or gives the port its label and stub when it is the first.
    void appendLamp(int p, const QPointF& cell, int status, const QPointF* linkFrom = nullptr);
    void emptyPortHidesLabel(int p);
    void assignGroup(const QVector<QPointF>& points);

    QVector<LayoutPort> m_ports;
    QVector<LayoutLamp> m_pendingLamps;
    QVector<QLineF> m_pendingLinks;
    QVector<QPointF> m_groupPoints;
    QVector<Source> m_groupSources;
    int m_portsPerControl = 8;
    int m_currentPort = 0;
    int m_drawMode = Idle;
    CanvasArea m_canvas{-500, -500, 100, 100};
};
