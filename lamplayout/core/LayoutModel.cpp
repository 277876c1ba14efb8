/*
 * Holds the lamp layout being edited as ports, each with numbered lamps, the links between them
 * and a label. It also keeps a pending preview run and a movable group of points. Edits work on
 * one port, usually m_currentPort, which the add and select methods set. Each edit ends with
 * portChanged(p, first), where `first` is the index of the first new lamp or 0 for a general
 * change, plus lampCountChanged when the count moves. appendLamp adds one link per lamp, and
 * deleteSelected treats a port whose link and lamp counts differ as needing rebuildLinks. Previews
 * run previewStraightRun before commitPending, and groups go collectSelected, then
 * moveGroupSources, pasteGroupToControl or restoreMovedLamps.
 */
#include "LayoutModel.h"

#include "CanvasGeometry.h"
#include "CellRules.h"
#include "PelmarkLog.h"

#include <algorithm>
#include <unordered_set>

namespace {

QPointF cellOf(const QPointF& pos)
{
    // Truncated toward zero: (12.7, -3.4) gives the cell (12, -3).
    return QPointF(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
}

// Column in the high 32 bits, row in the low, so (-1, 2) becomes 0xFFFFFFFF00000002. Only exact
// whole cells match, unlike the fuzzy compare of isOccupied.
qint64 cellKey(const QPointF& cell)
{
    // Shifted as unsigned: a negative column shifted left is undefined.
    return static_cast<qint64>(
        (static_cast<quint64>(static_cast<quint32>(static_cast<int>(cell.x()))) << 32) |
        static_cast<quint32>(static_cast<int>(cell.y())));
}

QPointF groupTargetOf(const QPointF& q, const QPointF& pos)
{
    return QPointF(CellRules::groupTarget(q.x(), pos.x()), CellRules::groupTarget(q.y(), pos.y()));
}

} // namespace

LayoutModel::LayoutModel(QObject* parent) : QObject(parent)
{
    // The default group is the four corners of one 10 x 10 cell.
    m_groupPoints = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)};
}

QColor LayoutModel::portColor(int p) const
{
    return CanvasGeometry::portColorFor(p, m_portsPerControl);
}

void LayoutModel::setDrawMode(int mode)
{
    // Signals only on a real change, so listeners are not woken by a repeated mode.
    if (mode == m_drawMode)
        return;
    m_drawMode = mode;
    emit drawModeChanged(mode);
}

void LayoutModel::setCanvas(int startX, int startY, int hDots, int vDots)
{
    m_canvas = CanvasArea{startX, startY, hDots, vDots};
    emit canvasChanged();
}

void LayoutModel::appendEmptyPort(int labelPortsPerControl)
{
    const int p = m_ports.size();
    LayoutPort port;
    // The colour follows m_portsPerControl while the label follows the argument; newLayout sets
    // the first before the loop so the two agree.
    port.colour = portColor(p);
    port.label = CanvasGeometry::portLabelText(p, labelPortsPerControl);
    port.labelPos = CanvasGeometry::kHiddenLabelPos;
    m_ports.append(port);
}

void LayoutModel::newLayout(int nControls, int nPorts)
{
    m_portsPerControl = nPorts;
    m_pendingLamps.clear();
    m_pendingLinks.clear();
    m_ports.clear();
    // 2 controls of 8 ports give 16 empty ports. m_currentPort is left as it was.
    for (int i = 0; i < nControls * nPorts; ++i)
        appendEmptyPort(nPorts);
    emit pendingChanged();
    emit layoutReset();
}

void LayoutModel::addControls(int nControls, int nPorts)
{
    const int first = m_ports.size();
    for (int i = 0; i < nControls * nPorts; ++i)
        appendEmptyPort(nPorts);
    // `first` is the index of the first new port.
    emit portsAdded(first);
}

void LayoutModel::appendLamp(int p, const QPointF& cell, int status, const QPointF* linkFrom)
{
    LayoutPort& port = m_ports[p];
    LayoutLamp lamp;
    lamp.pos = cell;
    lamp.port = p;
    // Numbers start at 1 and follow the position in the port.
    lamp.number = port.lamps.size() + 1;
    lamp.status = status;
    port.lamps.append(lamp);

    // The first lamp of a port places the label and gets a link from the label side. Every later
    // lamp gets a link ending at its centre, so links and lamps stay one to one.
    if (port.lamps.size() == 1) {
        port.labelPos = CanvasGeometry::labelPosFor(cell);
        port.labelShown = true;
        port.links.append(LayoutLink{CanvasGeometry::firstLinkFor(cell)});
    } else {
        QPointF from;
        if (linkFrom)
            from = *linkFrom;
        else
            from = port.links.isEmpty() ? CanvasGeometry::lampCentre(port.lamps.at(port.lamps.size() - 2).pos)
                                        : port.links.last().line.p2();
        port.links.append(LayoutLink{QLineF(from, CanvasGeometry::lampCentre(cell))});
    }
    // portChanged is left to the callers, which send it once per batch with the index of the first
    // new lamp.
    emit lampCountChanged(p, port.lamps.size());
}

void LayoutModel::addLamp(int p, const QPointF& pos)
{
    // Set before the check, so an invalid port still becomes current.
    m_currentPort = p;
    if (!isValidPort(p))
        return;
    const int first = m_ports.at(p).lamps.size();
    const QPointF cell = cellOf(pos);
    // Duplicate when any lamp of any port already stands on the cell.
    appendLamp(p, cell, isOccupied(cell) ? Duplicate : Normal);
    emit portChanged(p, first);
}

void LayoutModel::addLampWithStatus(int p, const QPointF& pos, int status)
{
    addLampsWithStatus(p, {LayoutDot{pos.x(), pos.y(), status}});
}

void LayoutModel::addLampsWithStatus(int p, const std::vector<LayoutDot>& dots)
{
    m_currentPort = p;
    if (!isValidPort(p))
        return;
    const int first = m_ports.at(p).lamps.size();
    for (const LayoutDot& dot : dots)
        appendLamp(p, cellOf(QPointF(dot.x, dot.y)), dot.status);
    emit portChanged(p, first);
}

// Placed lamps stand on whole positions, so many lamps are checked against one set of
// their cells instead of against every lamp each.
void LayoutModel::addLampsChecked(int p, const QVector<QPointF>& cells)
{
    m_currentPort = p;
    if (!isValidPort(p))
        return;
    // Built once per call instead of scanning every lamp for each cell as isOccupied does.
    std::unordered_set<qint64> occupied;
    for (const LayoutPort& port : m_ports) {
        for (const LayoutLamp& lamp : port.lamps)
            occupied.insert(cellKey(lamp.pos));
    }
    const int first = m_ports.at(p).lamps.size();
    for (const QPointF& pos : cells) {
        const QPointF cell = cellOf(pos);
        // Cells in the batch are inserted too, so (3,4) listed twice on an empty model gives
        // Normal, then Duplicate.
        const bool taken = !occupied.insert(cellKey(cell)).second;
        appendLamp(p, cell, taken ? Duplicate : Normal);
    }
    emit portChanged(p, first);
}

void LayoutModel::addLampLinkedFrom(const QPointF& cell, const QPointF& from)
{
    if (!isValidPort(m_currentPort))
        return;
    const int p = m_currentPort;
    const int first = m_ports.at(p).lamps.size();
    appendLamp(p, cell, isOccupied(cell) ? Duplicate : Normal, &from);
    emit portChanged(p, first);
}

void LayoutModel::addRun(int direction, int count)
{
    // A run needs a last lamp to start from.
    if (!isValidPort(m_currentPort) || m_ports.at(m_currentPort).lamps.isEmpty())
        return;
    const int p = m_currentPort;
    const int first = m_ports.at(p).lamps.size();
    const QVector<QPointF> cells = CellRules::runPositions(m_ports.at(p).lamps.last().pos, direction, count);
    for (const QPointF& cell : cells) {
        // Taken anew on each pass, so each link starts at the lamp appended just before.
        const QPointF from = lastLampCentre(p);
        appendLamp(p, cell, isOccupied(cell) ? Duplicate : Normal, &from);
    }
    emit portChanged(p, first);
}

bool LayoutModel::isOccupied(const QPointF& pos) const
{
    for (const LayoutPort& port : m_ports) {
        for (const LayoutLamp& lamp : port.lamps) {
            if (qFuzzyCompare(lamp.pos.x(), pos.x()) && qFuzzyCompare(lamp.pos.y(), pos.y()))
                return true;
        }
    }
    return false;
}

bool LayoutModel::hasLamps() const
{
    return std::any_of(m_ports.cbegin(), m_ports.cend(),
                       [](const LayoutPort& port) { return !port.lamps.isEmpty(); });
}

QPointF LayoutModel::lastLampCentre(int p) const
{
    return CanvasGeometry::lampCentre(m_ports.at(p).lamps.last().pos);
}

void LayoutModel::emptyPortHidesLabel(int p)
{
    m_ports[p].links.clear();
    m_ports[p].labelShown = false;
}

void LayoutModel::removeLastLamps(int n)
{
    if (!isValidPort(m_currentPort))
        return;
    const int p = m_currentPort;
    LayoutPort& port = m_ports[p];
    // Asking for more lamps than the port holds removes nothing. n = 0 still sends the signals.
    if (n < 0 || port.lamps.size() < n)
        return;
    for (int i = 0; i < n; ++i) {
        port.lamps.removeLast();
        if (!port.links.isEmpty())
            port.links.removeLast();
    }
    emit lampCountChanged(p, port.lamps.size());
    if (port.lamps.isEmpty())
        emptyPortHidesLabel(p);
    emit portChanged(p, port.lamps.size());
}

void LayoutModel::clearPorts(int first, int last)
{
    // The range is clipped to the existing ports; first -2 and last 100 with 5 ports clears ports
    // 0 to 4.
    for (int p = std::max(0, first); p <= last && p < portCount(); ++p) {
        m_ports[p].lamps.clear();
        emptyPortHidesLabel(p);
        emit lampCountChanged(p, 0);
        emit portChanged(p, 0);
    }
}

bool LayoutModel::anySelected() const
{
    for (const LayoutPort& port : m_ports) {
        for (const LayoutLamp& lamp : port.lamps) {
            if (lamp.selected)
                return true;
        }
    }
    return false;
}

void LayoutModel::deleteSelected()
{
    QVector<int> changed;
    for (int p = 0; p < m_ports.size(); ++p) {
        QVector<LayoutLamp>& lamps = m_ports[p].lamps;
        const int before = lamps.size();
        lamps.erase(
            std::remove_if(lamps.begin(), lamps.end(), [](const LayoutLamp& lamp) { return lamp.selected; }),
            lamps.end());
        if (lamps.size() == before)
            continue;
        // Survivors are renumbered 1..n in their old order.
        for (int i = 0; i < lamps.size(); ++i)
            lamps[i].number = i + 1;
        changed.append(p);
        emit lampCountChanged(p, lamps.size());
    }
    // Every port whose links no longer match its lamps is rebuilt, including ports this call did
    // not touch.
    for (int p = 0; p < m_ports.size(); ++p) {
        if (m_ports.at(p).links.size() != m_ports.at(p).lamps.size()) {
            rebuildLinks(p);
            if (!changed.contains(p))
                changed.append(p);
        }
    }
    // Signals go out after all ports are consistent, one per changed port.
    for (int p : changed)
        emit portChanged(p, 0);
}

void LayoutModel::rebuildLinks(int p)
{
    LayoutPort& port = m_ports[p];
    if (port.lamps.isEmpty()) {
        emptyPortHidesLabel(p);
        return;
    }
    QVector<QPointF> positions;
    positions.reserve(port.lamps.size());
    for (const LayoutLamp& lamp : port.lamps)
        positions.append(lamp.pos);
    port.labelPos = CanvasGeometry::labelPosFor(cellOf(positions.first()));
    port.labelShown = true;
    // The port's links are laid again along its lamps; surplus ones go from the end.
    const QVector<QLineF> lines = CellRules::chainLinks(positions);
    // Existing links are reused in place, keeping their selected flag; surplus ones are dropped
    // and missing ones appended from whatever CellRules::chainLinks returns.
    if (port.links.size() > lines.size())
        port.links.resize(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        if (i < port.links.size())
            port.links[i].line = lines.at(i);
        else
            port.links.append(LayoutLink{lines.at(i)});
    }
}

void LayoutModel::moveLamps(const QVector<LampMove>& moves)
{
    QVector<int> changed;
    for (const LampMove& move : moves) {
        // Moves naming a missing port or lamp are skipped, and the rest still apply.
        if (!isValidPort(move.port) || move.index < 0 || move.index >= m_ports.at(move.port).lamps.size())
            continue;
        LayoutPort& port = m_ports[move.port];
        const int l = move.index;
        const QPointF old = port.lamps.at(l).pos;
        port.lamps[l].pos = move.pos;
        const QPointF centre = CanvasGeometry::lampCentre(move.pos);
        QVector<LayoutLink>& links = port.links;
        // Link l ends at lamp l and link l + 1 starts there, so both follow the moved lamp. Status
        // is not checked again for duplicates.
        if (l < links.size())
            links[l].line.setP2(centre);
        if (l + 1 < links.size())
            links[l + 1].line.setP1(centre);
        qCDebug(lcPelmarkScene) << "lamp" << move.port << l << "moved from" << old << "to" << move.pos
                                << "links" << (l < links.size() ? links.at(l).line : QLineF())
                                << (l + 1 < links.size() ? links.at(l + 1).line : QLineF());
        if (!changed.contains(move.port))
            changed.append(move.port);
    }
    for (int p : changed)
        emit portChanged(p, 0);
}

void LayoutModel::moveLabel(int p, const QPointF& pos)
{
    if (!isValidPort(p))
        return;
    LayoutPort& port = m_ports[p];
    port.labelPos = pos;
    if (!port.links.isEmpty())
        port.links[0].line.setP1(pos + QPointF(5, 5));
    emit portChanged(p, 0);
}

void LayoutModel::setAllStatus(bool current)
{
    for (int p = 0; p < m_ports.size(); ++p) {
        for (LayoutLamp& lamp : m_ports[p].lamps) {
            // Duplicate marks survive every status reset.
            if (lamp.status != Duplicate)
                lamp.status = current ? CurrentPort : Normal;
        }
        emit portChanged(p, 0);
    }
}

void LayoutModel::markCurrentPort(int p)
{
    // Only link selection changes here; lamp selection is left as it was. An invalid `p` turns
    // every lamp Normal.
    m_currentPort = p;
    for (int q = 0; q < m_ports.size(); ++q) {
        const bool current = q == p;
        for (LayoutLamp& lamp : m_ports[q].lamps) {
            if (lamp.status != Duplicate)
                lamp.status = current ? CurrentPort : Normal;
        }
        for (LayoutLink& link : m_ports[q].links)
            link.selected = current;
        emit portChanged(q, 0);
    }
}

void LayoutModel::selectPortExclusive(int p)
{
    m_currentPort = p;
    for (int q = 0; q < m_ports.size(); ++q) {
        for (LayoutLamp& lamp : m_ports[q].lamps)
            lamp.selected = q == p;
        for (LayoutLink& link : m_ports[q].links)
            link.selected = q == p;
        emit portChanged(q, 0);
    }
}

void LayoutModel::selectPortItems(int p)
{
    m_currentPort = p;
    if (!isValidPort(p))
        return;
    // Adds to the existing selection; other ports keep theirs.
    for (LayoutLamp& lamp : m_ports[p].lamps)
        lamp.selected = true;
    for (LayoutLink& link : m_ports[p].links)
        link.selected = true;
    emit portChanged(p, 0);
}

void LayoutModel::setLampSelected(int p, int i, bool selected)
{
    // No signal is sent, so the caller redraws.
    if (isValidPort(p) && i >= 0 && i < m_ports.at(p).lamps.size())
        m_ports[p].lamps[i].selected = selected;
}

void LayoutModel::setLinkSelected(int p, int i, bool selected)
{
    if (isValidPort(p) && i >= 0 && i < m_ports.at(p).links.size())
        m_ports[p].links[i].selected = selected;
}

void LayoutModel::clearPending()
{
    if (m_pendingLamps.isEmpty() && m_pendingLinks.isEmpty())
        return;
    m_pendingLamps.clear();
    m_pendingLinks.clear();
    emit pendingChanged();
}

void LayoutModel::previewStraightRun(const QPointF& cursor)
{
    // Any earlier preview goes first, so only one preview exists at a time.
    clearPending();
    if (m_drawMode != ManualDrawing) {
        qCDebug(lcPelmarkScene) << "cur mode is not manual,return";
        return;
    }
    if (!isValidPort(m_currentPort)) {
        qCDebug(lcPelmarkScene) << "cur port out range,return";
        return;
    }
    const int p = m_currentPort;
    const QVector<LayoutLamp>& lamps = m_ports.at(p).lamps;
    if (lamps.isEmpty()) {
        qCDebug(lcPelmarkScene) << "cur port no first point,return";
        return;
    }
    const QVector<QPointF> cells = CellRules::straightRunCells(lamps.last().pos, cursor);
    QPointF from = lastLampCentre(p);
    for (const QPointF& cell : cells) {
        LayoutLamp lamp;
        lamp.pos = cell;
        lamp.port = p;
        // Numbers continue after the port's committed lamps: with 4 lamps, the preview is numbered
        // 5, 6, ...
        lamp.number = lamps.size() + m_pendingLamps.size() + 1;
        // Checked against committed lamps only; two preview cells on the same spot are not marked.
        lamp.status = isOccupied(cell) ? Duplicate : Normal;
        m_pendingLamps.append(lamp);
        const QPointF centre = CanvasGeometry::lampCentre(cell);
        m_pendingLinks.append(QLineF(from, centre));
        from = centre;
    }
    if (!cells.isEmpty())
        emit pendingChanged();
}

void LayoutModel::commitPending()
{
    if (!isValidPort(m_currentPort)) {
        clearPending();
        return;
    }
    const int p = m_currentPort;
    LayoutPort& port = m_ports[p];
    const int first = port.lamps.size();
    // Lamps keep the number and status they had at preview time; only their port is set again.
    for (LayoutLamp lamp : m_pendingLamps) {
        lamp.port = p;
        port.lamps.append(lamp);
    }
    for (const QLineF& line : m_pendingLinks)
        port.links.append(LayoutLink{line});
    const bool hadPending = !m_pendingLamps.isEmpty() || !m_pendingLinks.isEmpty();
    m_pendingLamps.clear();
    m_pendingLinks.clear();
    if (hadPending)
        emit pendingChanged();
    // Sent even when nothing was pending.
    emit lampCountChanged(p, port.lamps.size());
    emit portChanged(p, first);
}

void LayoutModel::assignGroup(const QVector<QPointF>& points)
{
    m_groupPoints = points;
    emit groupChanged();
}

void LayoutModel::setGroupPoints(const QVector<QPointF>& points)
{
    // Points set without sources drop the old ones, so moveGroupSources and pasteGroupToControl do
    // nothing until collectSelected supplies new ones.
    m_groupSources.clear();
    assignGroup(points);
}

void LayoutModel::setGroupPointsNormalised(const QVector<QPointF>& points)
{
    m_groupSources.clear();
    assignGroup(CanvasGeometry::normalisePoints(points));
}

void LayoutModel::setGroupPointsWithSources(const QVector<QPointF>& points, const QVector<Source>& sources)
{
    m_groupSources = sources;
    assignGroup(CanvasGeometry::normalisePoints(points));
}

void LayoutModel::rotateGroup(double degrees)
{
    // Sources are kept, and point i still belongs to source i.
    assignGroup(CanvasGeometry::rotatePoints(m_groupPoints, degrees));
}

void LayoutModel::mirrorGroup(bool vertical)
{
    assignGroup(CanvasGeometry::mirrorPoints(m_groupPoints, vertical));
}

void LayoutModel::buildGridPattern(int xCount, int yCount, int xStep, int yStep, int flags)
{
    setGroupPoints(CellRules::gridPattern(xCount, yCount, xStep, yStep, flags));
}

bool LayoutModel::collectSelected(bool withSources, bool hide)
{
    QVector<QPointF> points;
    QVector<Source> sources;
    for (int p = 0; p < m_ports.size(); ++p) {
        bool hidden = false;
        QVector<LayoutLamp>& lamps = m_ports[p].lamps;
        for (int j = 0; j < lamps.size(); ++j) {
            if (!lamps.at(j).selected)
                continue;
            points.append(cellOf(lamps.at(j).pos));
            // Sources are (port, lamp index) in port and then lamp order, matching the points one
            // to one.
            sources.append({p, j});
            if (hide) {
                lamps[j].hidden = true;
                hidden = true;
            }
        }
        if (hidden)
            emit portChanged(p, 0);
    }
    // Returns true when nothing is selected, leaving the group as it was; false once a group is
    // set.
    if (points.isEmpty())
        return true;
    if (withSources)
        setGroupPointsWithSources(points, sources);
    else
        setGroupPointsNormalised(points);
    return false;
}

void LayoutModel::restoreMovedLamps()
{
    QVector<int> changed;
    for (const Source& source : m_groupSources) {
        const int p = source.first;
        const int j = source.second;
        if (!isValidPort(p) || j < 0 || j >= m_ports.at(p).lamps.size())
            continue;
        m_ports[p].lamps[j].hidden = false;
        if (!changed.contains(p))
            changed.append(p);
    }
    for (int p : changed)
        emit portChanged(p, 0);
    // The hidden lamps come back where they were, and the mode returns to Idle.
    setDrawMode(Idle);
}

void LayoutModel::placeGroup(const QPointF& pos)
{
    QVector<QPointF> cells;
    cells.reserve(m_groupPoints.size());
    for (const QPointF& q : m_groupPoints)
        cells.append(groupTargetOf(q, pos));
    // Every point goes into the current port, checked for taken cells in one pass.
    addLampsChecked(m_currentPort, cells);
}

void LayoutModel::moveGroupSources(const QPointF& pos)
{
    // Points and sources must still match one to one; after setGroupPoints the sources are empty
    // and nothing moves.
    if (m_groupSources.size() != m_groupPoints.size())
        return;
    QVector<int> changed;
    for (int i = 0; i < m_groupSources.size(); ++i) {
        const int p = m_groupSources.at(i).first;
        const int j = m_groupSources.at(i).second;
        if (!isValidPort(p) || j < 0 || j >= m_ports.at(p).lamps.size())
            continue;
        const QPointF target = groupTargetOf(m_groupPoints.at(i), pos);
        LayoutPort& port = m_ports[p];
        // The lamp keeps its port and index; only its place changes and it is shown again.
        port.lamps[j].pos = target;
        port.lamps[j].hidden = false;
        const QPointF centre = CanvasGeometry::lampCentre(target);
        if (j < port.links.size())
            port.links[j].line.setP2(centre);
        if (j + 1 < port.links.size())
            port.links[j + 1].line.setP1(centre);
        if (!changed.contains(p))
            changed.append(p);
    }
    for (int p : changed)
        emit portChanged(p, 0);
}

void LayoutModel::pasteGroupToControl(const QPointF& pos)
{
    if (m_groupSources.size() != m_groupPoints.size() || m_groupSources.isEmpty())
        return;
    const int base = m_currentPort;
    // Offsets count from the first port of the copied control, not from its first port that
    // had lamps: each lamp lands on its own port number in the target control.
    const int per = m_portsPerControl > 0 ? m_portsPerControl : 1;
    // With 4 ports per control and sources starting at port 5, `first` is 4. With port 8 current,
    // port 5 pastes into 9 and port 6 into 10.
    const int first = m_groupSources.first().first - m_groupSources.first().first % per;
    // Consecutive points of one target port go in one batch.
    QVector<QPointF> batch;
    int batchPort = -1;
    for (int i = 0; i < m_groupSources.size(); ++i) {
        const int target = m_groupSources.at(i).first + base - first;
        // Ports past the end are skipped; their lamps are not pasted.
        if (target >= portCount())
            continue;
        if (target != batchPort && !batch.isEmpty()) {
            addLampsChecked(batchPort, batch);
            batch.clear();
        }
        batchPort = target;
        batch.append(groupTargetOf(m_groupPoints.at(i), pos));
    }
    if (!batch.isEmpty())
        addLampsChecked(batchPort, batch);
}

// A plain snapshot for the exports: place and status of every lamp in wiring order. Hidden and
// selected flags are not carried.
LayoutPorts LayoutModel::layout() const
{
    LayoutPorts ports;
    ports.reserve(static_cast<std::size_t>(m_ports.size()));
    for (const LayoutPort& port : m_ports) {
        std::vector<LayoutDot> dots;
        dots.reserve(static_cast<std::size_t>(port.lamps.size()));
        for (const LayoutLamp& lamp : port.lamps)
            dots.push_back(LayoutDot{lamp.pos.x(), lamp.pos.y(), lamp.status});
        ports.push_back(std::move(dots));
    }
    return ports;
}

std::vector<int> LayoutModel::lampCounts() const
{
    std::vector<int> counts;
    counts.reserve(static_cast<std::size_t>(m_ports.size()));
    for (const LayoutPort& port : m_ports)
        counts.push_back(port.lamps.size());
    return counts;
}

// Indexes of the selected lamps of port `p` in order, or none for an invalid port.
std::vector<int> LayoutModel::selectedDots(int p) const
{
    std::vector<int> dots;
    if (!isValidPort(p))
        return dots;
    const QVector<LayoutLamp>& lamps = m_ports.at(p).lamps;
    for (int k = 0; k < lamps.size(); ++k) {
        if (lamps.at(k).selected)
            dots.push_back(k);
    }
    return dots;
}
