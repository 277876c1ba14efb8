/*
 * Tests LayoutModel, which keeps each port's lamps, links and label for a layout of controls by
 * ports, and CanvasGeometry's helpers for port labels, colours and group point shapes. Before each
 * test the fixture connects to the model's count, port and reset signals and records every
 * emission, so tests can check which signals came and in what order. In the cases shown, lamps
 * snap to 10-unit cells by truncation. A port's label sits one cell up and left of its first lamp.
 * Links join cell centres, from the label to the first lamp, then from each lamp to the next.
 * Selections are collected into a group of points, which is turned, moved, pasted or placed and
 * then written back to the ports.
 */
#include "LayoutModel.h"
#include "CanvasGeometry.h"

#include <gtest/gtest.h>

using Points = QVector<QPointF>;

namespace {

// A model of `controls` x `ports` that records its count and port signals.
class LayoutModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One entry per lampCountChanged: the port and its new lamp count.
        QObject::connect(&model, &LayoutModel::lampCountChanged, [this](int p, int n) {
            dots.append({p, n});
        });
        // One entry per portChanged: the port and the index of the first lamp that changed.
        QObject::connect(&model, &LayoutModel::portChanged, [this](int p, int first) {
            changed.append({p, first});
        });
        QObject::connect(&model, &LayoutModel::layoutReset, [this] { ++resets; });
    }

    Points positions(int p) const
    {
        Points out;
        for (const LayoutLamp& lamp : model.port(p).lamps)
            out.append(lamp.pos);
        return out;
    }
    QList<int> numbers(int p) const
    {
        QList<int> out;
        for (const LayoutLamp& lamp : model.port(p).lamps)
            out.append(lamp.number);
        return out;
    }
    QVector<QLineF> links(int p) const
    {
        QVector<QLineF> out;
        for (const LayoutLink& link : model.port(p).links)
            out.append(link.line);
        return out;
    }
    // Adds lamps one at a time with addLamp, so each lamp raises its own signals and is checked
    // for duplicates on its own.
    void placeRow(int p, const Points& at)
    {
        for (const QPointF& pos : at)
            model.addLamp(p, pos);
    }

    // A fresh model for each test, because gtest builds a new fixture per test.
    LayoutModel model;
    QList<QPair<int, int>> dots;
    QList<QPair<int, int>> changed;
    int resets = 0;
};

} // namespace

TEST(CanvasNumbering, PortNumberingLabelsAndColours)
{
    struct Case
    {
        int p;
        int perControl;
        const char* label;
        QColor colour;
    };
    // Labels are control and port, both counted from one: 20 with 12 ports per control is C2P9.
    // Colours follow the port within its control, so 9 with 8 per control matches port 5 with 4
    // per control in a later test.
    const Case cases[] = {
        {0, 8, "C1P1", QColor(255, 202, 225)},
        {9, 8, "C2P2", QColor(117, 242, 103)}, // control 2 port 2
        {10, 8, "C2P3", QColor(115, 115, 222)},
        {15, 16, "C1P16", QColor(193, 0, 224)},
        {20, 12, "C2P9", QColor(236, 194, 242)},
        {19, 20, "C1P20", QColor(255, 127, 115)}, // beyond the 16 colours the table wraps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanvasGeometry::portLabelText(c.p, c.perControl), QString::fromLatin1(c.label)) << c.p;
        EXPECT_EQ(CanvasGeometry::portColorFor(c.p, c.perControl), c.colour) << c.p;
    }
    // Control 2, port 2, 8 ports per control: (2 - 1) * 8 + (2 - 1) = 9.
    EXPECT_EQ(CanvasGeometry::globalPortIndex(2, 2, 8), 9);
}

TEST(LampGroupPoints, RectNormaliseRotateMirror)
{
    // An empty group is one 10 by 10 cell centred on the origin.
    EXPECT_EQ(CanvasGeometry::groupRect({}), QRectF(-5, -5, 10, 10));

    const QVector<QPointF> normalised = CanvasGeometry::normalisePoints({QPointF(30, 20), QPointF(50, 40)});
    EXPECT_EQ(normalised, (QVector<QPointF>{QPointF(0, 0), QPointF(20, 20)}));
    // The rectangle spans the points plus one cell: 20 + 10 = 30.
    EXPECT_EQ(CanvasGeometry::groupRect(normalised), QRectF(0, 0, 30, 30));

    // A horizontal run of three turned by 90 stands vertical, first point on top (clockwise, y down).
    const QVector<QPointF> row = {QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)};
    EXPECT_EQ(CanvasGeometry::rotatePoints(row, 90),
              (QVector<QPointF>{QPointF(0, 0), QPointF(0, 10), QPointF(0, 20)}));
    // An L: (0,0) (10,0) (10,10) turned clockwise.
    const QVector<QPointF> ell = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)};
    // A turn maps (x, y) to (-y, x) and then shifts the points back to start at 0: (10,10) becomes
    // (-10,10), then (0,10).
    EXPECT_EQ(CanvasGeometry::rotatePoints(ell, 90),
              (QVector<QPointF>{QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}));
    // Four turns give the shape back.
    QVector<QPointF> turned = ell;
    for (int i = 0; i < 4; ++i)
        turned = CanvasGeometry::rotatePoints(turned, 90);
    EXPECT_EQ(turned, ell);

    // true flips top to bottom within the shape's height (y becomes 10 - y); false flips left to
    // right (x becomes 10 - x).
    EXPECT_EQ(CanvasGeometry::mirrorPoints(ell, true),
              (QVector<QPointF>{QPointF(0, 10), QPointF(10, 10), QPointF(10, 0)}));
    EXPECT_EQ(CanvasGeometry::mirrorPoints(ell, false),
              (QVector<QPointF>{QPointF(10, 0), QPointF(0, 0), QPointF(0, 10)}));
}

TEST_F(LayoutModelTest, FirstLampShowsLabelAndStubLinkThenLinksChain)
{
    // Two controls of 8 ports make 16 ports and one reset. A label stays hidden off the canvas at
    // (-1000,-1000) until its port has a lamp.
    model.newLayout(2, 8);
    ASSERT_EQ(model.portCount(), 16);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(model.port(3).labelShown);
    EXPECT_EQ(model.port(3).labelPos, QPointF(-1000, -1000));
    EXPECT_FALSE(model.hasLamps());

    model.addLamp(3, QPointF(100.7, 50.2)); // truncated to the cell corner (100, 50)
    model.addLamp(3, QPointF(110, 50));
    model.addLamp(3, QPointF(110, 60));

    EXPECT_EQ(model.currentPort(), 3);
    EXPECT_TRUE(model.hasLamps());
    EXPECT_EQ(positions(3), (Points{{100, 50}, {110, 50}, {110, 60}}));
    EXPECT_EQ(numbers(3), (QList<int>{1, 2, 3}));
    // Port 3's colour is the same table entry that port 19 wraps round to in the numbering test.
    EXPECT_EQ(model.port(3).colour, QColor(255, 127, 115));
    EXPECT_EQ(model.port(3).lamps.at(2).port, 3);
    EXPECT_TRUE(model.port(3).labelShown);
    // The label goes one cell up and left of the first lamp: (100,50) - (10,10).
    EXPECT_EQ(model.port(3).labelPos, QPointF(90, 40));
    EXPECT_EQ(model.port(3).label, QStringLiteral("C1P4"));
    // The first link joins the label's centre (95,45) to the first lamp's centre (105,55).
    EXPECT_EQ(links(3), (QVector<QLineF>{{95, 45, 105, 55}, {105, 55, 115, 55}, {115, 55, 115, 65}}));

    EXPECT_EQ(dots, (QList<QPair<int, int>>{{3, 1}, {3, 2}, {3, 3}}));
    // Each addition names the port and the first lamp that is new.
    EXPECT_EQ(changed, (QList<QPair<int, int>>{{3, 0}, {3, 1}, {3, 2}}));
}

TEST_F(LayoutModelTest, LampOnOccupiedCellIsMarkedDuplicateAndStatusReset)
{
    model.newLayout(1, 8);
    model.addLamp(0, QPointF(20, 20));
    // A lamp on a cell that another port already holds is marked Duplicate.
    model.addLamp(1, QPointF(20, 20)); // another port, same cell
    // Within the batch, the first lamp clashes with port 0 and the third with the second lamp of
    // the same batch.
    model.addLampsChecked(2, {QPointF(20, 20), QPointF(30, 20), QPointF(30, 20)});
    EXPECT_EQ(model.port(0).lamps.at(0).status, LayoutModel::Normal);
    EXPECT_EQ(model.port(1).lamps.at(0).status, LayoutModel::Duplicate);
    QList<int> batch;
    for (const LayoutLamp& lamp : model.port(2).lamps)
        batch.append(lamp.status);
    EXPECT_EQ(batch, (QList<int>{LayoutModel::Duplicate, LayoutModel::Normal, LayoutModel::Duplicate}));

    // Normal lamps show as CurrentPort and back again; Duplicate is kept either way.
    model.setAllStatus(true);
    EXPECT_EQ(model.port(0).lamps.at(0).status, LayoutModel::CurrentPort);
    EXPECT_EQ(model.port(1).lamps.at(0).status, LayoutModel::Duplicate);
    model.setAllStatus(false);
    EXPECT_EQ(model.port(0).lamps.at(0).status, LayoutModel::Normal);
    EXPECT_EQ(model.port(1).lamps.at(0).status, LayoutModel::Duplicate);
}

TEST_F(LayoutModelTest, InvalidPortChangesOnlyTheCurrentPort)
{
    model.newLayout(1, 4);
    // Ports 4 and 7 lie beyond the 4 ports, and -1 is below them: no lamp is added and no count or
    // port signal is sent.
    model.addLamp(4, QPointF(0, 0));
    model.addLampsChecked(7, {QPointF(0, 0)});
    model.addLamp(-1, QPointF(0, 0));
    // Only the current port moves, and the last invalid call leaves it at -1.
    EXPECT_EQ(model.currentPort(), -1);
    EXPECT_FALSE(model.hasLamps());
    EXPECT_TRUE(dots.isEmpty());
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(LayoutModelTest, NewLayoutReplacesPortsAndAddControlsAppends)
{
    model.newLayout(1, 8);
    model.addLamp(0, QPointF(0, 0));
    // A new layout drops every lamp and port and keeps only the new ports-per-control.
    model.newLayout(1, 4);
    EXPECT_EQ(model.portsPerControl(), 4);
    EXPECT_EQ(model.portCount(), 4);
    EXPECT_FALSE(model.hasLamps());

    int addedFrom = -1;
    QObject::connect(&model, &LayoutModel::portsAdded, [&](int first) { addedFrom = first; });
    // One more control of 4 ports: portsAdded reports 4, the first new index, and the new ports
    // take their control's labels and colours.
    model.addControls(1, 4);
    EXPECT_EQ(addedFrom, 4);
    EXPECT_EQ(model.portCount(), 8);
    EXPECT_EQ(model.port(5).label, QStringLiteral("C2P2"));
    EXPECT_EQ(model.port(5).colour, QColor(117, 242, 103));
}

TEST_F(LayoutModelTest, RunsUndoAndClearing)
{
    model.newLayout(1, 8);
    model.setCurrentPort(2);
    model.addRun(1, 3); // an empty port takes no run
    EXPECT_TRUE(positions(2).isEmpty());
    placeRow(2, {{0, 0}});
    // Each run extends from the port's last lamp, one cell per lamp, in the given direction.
    model.addRun(1, 2); // right
    model.addRun(5, 1); // down-right
    EXPECT_EQ(positions(2), (Points{{0, 0}, {10, 0}, {20, 0}, {30, 10}}));
    // The last link joins centres (25,5) and (35,15).
    EXPECT_EQ(links(2).last(), QLineF(25, 5, 35, 15));

    model.removeLastLamps(5); // more than there are: nothing
    EXPECT_EQ(positions(2).size(), 4);
    // Three of the four lamps go; the first lamp and its link from the label stay.
    model.removeLastLamps(3);
    EXPECT_EQ(positions(2), Points{QPointF(0, 0)});
    EXPECT_EQ(links(2).size(), 1);
    // Removing the last lamp also hides the label and drops its link, and reports a count of 0.
    model.removeLastLamps(1);
    EXPECT_TRUE(links(2).isEmpty());
    EXPECT_FALSE(model.port(2).labelShown);
    EXPECT_EQ(dots.last(), qMakePair(2, 0));

    placeRow(0, {{0, 0}});
    placeRow(1, {{0, 10}});
    dots.clear();
    // Of the ports from -3 to 1, only 0 and 1 exist; each is cleared and reported once as (port,
    // 0).
    model.clearPorts(-3, 1);
    EXPECT_FALSE(model.hasLamps());
    EXPECT_FALSE(model.port(1).labelShown);
    EXPECT_EQ(dots, (QList<QPair<int, int>>{{0, 0}, {1, 0}}));
}

TEST_F(LayoutModelTest, DeletingSelectedLampsRenumbersAndRelinks)
{
    model.newLayout(1, 8);
    placeRow(0, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
    placeRow(1, {{0, 50}, {10, 50}});
    EXPECT_FALSE(model.anySelected());
    // The index is zero-based, so this selects the lamp at (20,0).
    model.setLampSelected(0, 2, true);
    model.setLampSelected(0, 9, true); // no such lamp: ignored
    EXPECT_TRUE(model.anySelected());
    EXPECT_EQ(model.selectedDots(0), (std::vector<int>{2}));

    dots.clear();
    model.deleteSelected();
    EXPECT_EQ(positions(0), (Points{{0, 0}, {10, 0}, {30, 0}, {40, 0}}));
    EXPECT_EQ(numbers(0), (QList<int>{1, 2, 3, 4}));
    // After the delete the numbers close up, and one link bridges the gap from (15,5) to (35,5).
    EXPECT_EQ(links(0), (QVector<QLineF>{{-5, -5, 5, 5}, {5, 5, 15, 5}, {15, 5, 35, 5}, {35, 5, 45, 5}}));
    // One count signal for port 0; port 1, with nothing selected, sends none.
    EXPECT_EQ(dots, (QList<QPair<int, int>>{{0, 4}}));

    // A whole port deleted hides its label; the other port's lamps stay.
    model.selectPortItems(1);
    model.deleteSelected();
    EXPECT_TRUE(positions(1).isEmpty());
    EXPECT_TRUE(links(1).isEmpty());
    EXPECT_FALSE(model.port(1).labelShown);
    EXPECT_EQ(positions(0).size(), 4);
}

TEST_F(LayoutModelTest, TheStraightRunWaitsUntilCommitted)
{
    model.newLayout(1, 8);
    placeRow(0, {{0, 0}});
    int pendingSignals = 0;
    QObject::connect(&model, &LayoutModel::pendingChanged, [&] { ++pendingSignals; });
    model.previewStraightRun(QPointF(44, 3)); // not drawing by hand: nothing
    EXPECT_TRUE(model.pendingLamps().isEmpty());

    model.setCurrentPort(0);
    model.setDrawMode(LayoutModel::ManualDrawing);
    // The run goes from the last lamp at (0,0) toward (44,3) along its row, one lamp per cell: 10,
    // 20, 30 and 40. The stray y of 3 is dropped.
    model.previewStraightRun(QPointF(44, 3));
    Points preview;
    for (const LayoutLamp& lamp : model.pendingLamps())
        preview.append(lamp.pos);
    EXPECT_EQ(preview, (Points{{10, 0}, {20, 0}, {30, 0}, {40, 0}}));
    // Preview lamps carry on the port's numbering: four after lamp 1 end at 5.
    EXPECT_EQ(model.pendingLamps().last().number, 5);
    EXPECT_EQ(model.pendingLinks().first(), QLineF(5, 5, 15, 5));
    EXPECT_EQ(positions(0).size(), 1);

    // Committing moves the preview into the port: five lamps and five links, counting the label's
    // link. It sends one count signal of 5; pendingChanged has now fired twice, once for the
    // preview and once as it empties.
    model.commitPending();
    EXPECT_EQ(positions(0), (Points{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}));
    EXPECT_EQ(links(0).size(), 5);
    EXPECT_TRUE(model.pendingLamps().isEmpty());
    EXPECT_EQ(dots.last(), qMakePair(0, 5));
    EXPECT_EQ(pendingSignals, 2);

    model.previewStraightRun(QPointF(64, 3));
    // A preview that is cleared leaves the port as it was.
    model.clearPending();
    EXPECT_TRUE(model.pendingLamps().isEmpty());
    EXPECT_EQ(positions(0).size(), 5);
}

TEST_F(LayoutModelTest, TheGroupKeepsSourcesOnlyWhenGiven)
{
    // The default group is the four corners of one cell.
    EXPECT_EQ(model.groupPoints(), (Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    // Points are normalised to start at 0, and each keeps the port and lamp it came from.
    model.setGroupPointsWithSources({QPointF(30, 20), QPointF(50, 40)}, {{1, 0}, {1, 1}});
    EXPECT_EQ(model.groupPoints(), (Points{{0, 0}, {20, 20}}));
    EXPECT_EQ(model.groupSources().size(), 2);
    // Points set without sources drop the old sources, so a later move cannot write back to lamps
    // that are no longer in the group.
    model.setGroupPointsNormalised({QPointF(30, 20)});
    EXPECT_TRUE(model.groupSources().isEmpty());
    model.buildGridPattern(3, 2, 1, 1, 1 + 2 + 4);
    // A 3 by 2 grid comes back as a serpentine: the second row runs right to left.
    EXPECT_EQ(model.groupPoints(), (Points{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}}));
    EXPECT_TRUE(model.groupSources().isEmpty());
}

TEST_F(LayoutModelTest, MovingASelectionThroughTheGroup)
{
    model.newLayout(1, 8);
    placeRow(0, {{0, 0}, {10, 0}, {20, 0}});
    // true here means nothing was collected; once lamps are collected, they hide while the group
    // is moved.
    EXPECT_TRUE(model.collectSelected(true, true)); // nothing selected
    model.selectPortItems(0);
    ASSERT_FALSE(model.collectSelected(true, true));
    EXPECT_TRUE(model.port(0).lamps.at(1).hidden);
    model.setDrawMode(LayoutModel::MoveRotate);
    model.rotateGroup(90);
    // The group of (0,0) (0,10) (0,20) is written back from (104,106), snapped to (100,100). The
    // label stays at (-10,-10), so its link is now long.
    model.moveGroupSources(QPointF(104, 106));
    EXPECT_EQ(positions(0), (Points{{100, 100}, {100, 110}, {100, 120}}));
    EXPECT_FALSE(model.port(0).lamps.at(1).hidden);
    EXPECT_EQ(links(0), (QVector<QLineF>{{-5, -5, 105, 105}, {105, 105, 105, 115}, {105, 115, 105, 125}}));

    // Put back: shown again where they were, and idle.
    ASSERT_FALSE(model.collectSelected(true, true));
    model.setDrawMode(LayoutModel::MoveMirrorVertical);
    // The last move has already placed the lamps, so putting them back leaves them at (100,100)
    // and onward, shows them and sets the mode to Idle.
    model.restoreMovedLamps();
    EXPECT_FALSE(model.port(0).lamps.at(0).hidden);
    EXPECT_EQ(positions(0), (Points{{100, 100}, {100, 110}, {100, 120}}));
    EXPECT_EQ(model.drawMode(), LayoutModel::Idle);
}

// Control 1's first port is empty: each lamp still lands on its own port number.
TEST_F(LayoutModelTest, PastingToAControlKeepsThePortNumbers)
{
    model.newLayout(2, 8);
    placeRow(1, {{0, 0}, {10, 0}});
    placeRow(2, {{0, 20}});
    model.selectPortItems(1);
    model.selectPortItems(2);
    ASSERT_FALSE(model.collectSelected(true, false));
    // Port 8 is control 2's first port. Pasted lamps keep their port within the control, so lamps
    // from ports 1 and 2 land on 9 and 10, and port 8 stays empty.
    model.setCurrentPort(8); // control 2 port 1
    // (303,304) snaps to (300,300). Port 2's lamp keeps its 20 units below the others, landing at
    // (300,320).
    model.pasteGroupToControl(QPointF(303, 304));
    EXPECT_TRUE(positions(8).isEmpty());
    EXPECT_EQ(positions(9), (Points{{300, 300}, {310, 300}}));
    EXPECT_EQ(positions(10), Points{QPointF(300, 320)});
    EXPECT_EQ(positions(1).size(), 2); // the copy stays

    model.setGroupPointsNormalised({{0, 0}, {10, 0}});
    model.setCurrentPort(3);
    // Placed on port 3 at (300,300), the first lamp lands on the cell port 9 already holds, so it
    // is a Duplicate.
    model.placeGroup(QPointF(305, 302));
    EXPECT_EQ(positions(3), (Points{{300, 300}, {310, 300}}));
    EXPECT_EQ(model.port(3).lamps.at(0).status, LayoutModel::Duplicate);
}

TEST_F(LayoutModelTest, MarkingSelectingAndMoving)
{
    model.newLayout(1, 8);
    placeRow(0, {{0, 0}, {10, 0}});
    placeRow(1, {{0, 0}, {0, 10}}); // the first stands on a lamp of port 0
    // Port 1 becomes current: its lamps show as CurrentPort except the one on port 0's cell, which
    // stays Duplicate, and its links are selected.
    model.markCurrentPort(1);
    EXPECT_EQ(model.currentPort(), 1);
    EXPECT_EQ(model.port(1).lamps.at(0).status, LayoutModel::Duplicate);
    EXPECT_EQ(model.port(1).lamps.at(1).status, LayoutModel::CurrentPort);
    EXPECT_EQ(model.port(0).lamps.at(0).status, LayoutModel::Normal);
    EXPECT_TRUE(model.port(1).links.at(1).selected);
    EXPECT_FALSE(model.port(0).links.at(1).selected);

    // Port 0's lamps are selected and every other port's lamps are unselected.
    model.selectPortExclusive(0);
    EXPECT_TRUE(model.port(0).lamps.at(1).selected);
    EXPECT_FALSE(model.port(1).lamps.at(1).selected);

    // Each entry is a port, a lamp index and a new position.
    model.moveLamps({{0, 1, QPointF(20, 20)}, {5, 0, QPointF(0, 0)}});
    EXPECT_EQ(positions(0).at(1), QPointF(20, 20));
    // The moved lamp's link now runs from the previous centre (5,5) to (25,25).
    EXPECT_EQ(links(0).at(1), QLineF(5, 5, 25, 25));
    // The label's link moves with it, starting at the new centre (-35,-25).
    model.moveLabel(0, QPointF(-40, -30));
    EXPECT_EQ(model.port(0).labelPos, QPointF(-40, -30));
    EXPECT_EQ(links(0).at(0), QLineF(-35, -25, 5, 5));

    // A snapshot with one list per port; each entry records the lamp's status and coordinates.
    const LayoutPorts layout = model.layout();
    ASSERT_EQ(layout.size(), 8u);
    EXPECT_EQ(layout[1][0].status, LayoutModel::Duplicate);
    EXPECT_EQ(layout[0][1].x, 20);
    EXPECT_EQ(model.lampCounts(), (std::vector<int>{2, 2, 0, 0, 0, 0, 0, 0}));
}
