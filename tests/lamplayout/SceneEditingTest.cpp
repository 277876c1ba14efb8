/*
 * Drives a lamp-layout scene through a real graphics view with synthetic clicks, keys, wheel turns
 * and context menus, then checks the layout model, the scene's items and the signals they emit.
 * Each test gets a fresh fixture: a model of two controls, a view at zoom 2 over a large scene
 * rect, and a scripted prompter that answers confirmation questions from a queue and records what
 * was asked. Helpers read back each port's lamp positions, numbers and link lines, and the link
 * helper also checks that every link item shows its model line. Cells are 10 units: a lamp's
 * position is its cell's top-left corner, and links join lamp centres 5 units in.
 */
#include "Lamp.h"
#include "LampGroup.h"
#include "LayoutModel.h"
#include "Link.h"
#include "PortText.h"
#include "UICanvasImageItem.h"
#include "ViewInput.h"
#include "WindowScript.h"
#include "myGraphicsView.h"
#include "myScene.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsEllipseItem>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using Points = QVector<QPointF>;
using ViewInput::click;

namespace {

// Two controls of eight ports in an editing view at zoom 2, centred on the origin.
class SceneEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.model()->newLayout(2, 8);
        // The rect spans ±2000, so every point used below, at most a few hundred units out, lies
        // inside the scene the view can reach.
        scene.setSceneRect(-2000, -2000, 4000, 4000);
        // Delete confirmations go through this prompter, whose answers come from script.answers
        // and whose questions are appended to script.asked.
        scene.setPrompter(&prompter);
        view.setScene(&scene);
        view.setZoomFactor(2);
        // applyZoom follows setZoomFactor; the wheel test shows the view transform's m11 tracking
        // the factor.
        view.applyZoom();
        view.resize(600, 400);
        view.show();
        ViewInput::activate(scene);
        // finished counts menuFinish emissions, which the tests use to tell that a drawing, paste
        // or move mode ended.
        QObject::connect(&scene, &myScene::menuFinish, [this] { ++finished; });
        // dots records every updateDots emission as (port, lamp count), in order.
        QObject::connect(&scene, &myScene::updateDots, [this](int p, int n) { dots.append({p, n}); });
    }

    // Reads the model, not the items, so only committed lamps appear; preview lamps are read
    // through pendingLampItems instead.
    Points positions(int p) const
    {
        Points out;
        for (const LayoutLamp& lamp : scene.model()->port(p).lamps)
            out.append(lamp.pos);
        return out;
    }
    QList<int> numbers(int p) const
    {
        QList<int> out;
        for (const LayoutLamp& lamp : scene.model()->port(p).lamps)
            out.append(lamp.number);
        return out;
    }
    // Returns the model's link lines for port p, in order: link 0 runs from the label to the first
    // lamp, e.g. (-5, -5)-(5, 5) for a lamp at (0, 0), and link i joins lamp i-1's centre to lamp
    // i's.
    QVector<QLineF> links(int p) const
    {
        QVector<QLineF> out;
        for (int i = 0; i < scene.model()->port(p).links.size(); ++i) {
            // The items show what the model holds.
            EXPECT_EQ(scene.linkItem(p, i)->line(), scene.model()->port(p).links.at(i).line);
            out.append(scene.model()->port(p).links.at(i).line);
        }
        return out;
    }
    // Adds lamps through the model directly, with no input events or draw mode, so numbers and
    // links are whatever addLamp builds.
    void placeRow(int p, const Points& at)
    {
        for (const QPointF& pos : at)
            scene.model()->addLamp(p, pos);
    }
    // Selection goes through the scene items, which is what Delete and the collectSelection calls
    // read.
    void selectAll(int p)
    {
        for (int i = 0; i < scene.model()->port(p).lamps.size(); ++i)
            scene.lampItem(p, i)->setSelected(true);
    }

    QApplication& app = *qApp; // made by the test main, before the scene and the view
    Script script;
    ScriptedPrompter prompter{script};
    myScene scene;
    myGraphicsView view;
    int finished = 0;
    QList<QPair<int, int>> dots;
};

} // namespace

TEST_F(SceneEditingTest, ManualDrawingByClicksAndKeys)
{
    scene.model()->setCurrentPort(0);
    scene.model()->setDrawMode(LayoutModel::ManualDrawing);
    EXPECT_TRUE(scene.guideLine()->isVisible());
    EXPECT_FALSE(scene.portText(0)->flags() & QGraphicsItem::ItemIsMovable);

    click(view, QPointF(3, 4)); // the first lamp: cell (0, 0), its label and stub
    EXPECT_EQ(positions(0), Points{QPointF(0, 0)});
    EXPECT_TRUE(scene.portText(0)->isVisible());
    // The label sits at the first lamp's position less (10, 10), and its stub runs from the label
    // position plus 5 to the lamp's centre (5, 5).
    EXPECT_EQ(scene.portText(0)->pos(), QPointF(-10, -10));
    EXPECT_EQ(links(0), QVector<QLineF>{QLineF(-5, -5, 5, 5)});

    // Each Right arrow adds a lamp one cell right of the last: 10, 20 and 30, numbered 2 to 4.
    for (int i = 0; i < 3; ++i)
        ViewInput::key(view, Qt::Key_Right);
    EXPECT_EQ(positions(0), (Points{{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
    EXPECT_EQ(numbers(0), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(links(0).at(3), QLineF(25, 5, 35, 5));

    // Ctrl+Down: one lamp by the arrow, five more by the Ctrl line.
    ViewInput::key(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(positions(0).mid(4), (Points{{30, 10}, {30, 20}, {30, 30}, {30, 40}, {30, 50}, {30, 60}}));
    ViewInput::key(view, Qt::Key_9); // up-right
    EXPECT_EQ(positions(0).last(), QPointF(40, 50));
    ViewInput::key(view, Qt::Key_1, Qt::KeypadModifier); // down-left, on the keypad
    EXPECT_EQ(positions(0).last(), QPointF(30, 60));
    EXPECT_EQ(scene.model()->port(0).lamps.last().status, LampStatus::Duplicate); // a lamp stood there

    // Count trace: 4 + 6 + 2 = 12 lamps. Backspace drops the duplicate at (30, 60), Ctrl+Z drops
    // (40, 50), and plain Z changes nothing, leaving 10 lamps ending at (30, 60), as the dot count
    // (0, 10) confirms.
    ViewInput::key(view, Qt::Key_Backspace);
    ViewInput::key(view, Qt::Key_Z, Qt::ControlModifier);
    ViewInput::key(view, Qt::Key_Z); // without Ctrl: nothing
    EXPECT_EQ(positions(0).size(), 10);
    EXPECT_EQ(positions(0).last(), QPointF(30, 60));
    EXPECT_EQ(dots.last(), qMakePair(0, 10));

    // The next click links from the last lamp's centre.
    click(view, QPointF(105, 2));
    // (105, 2) snaps down to cell (100, 0); the new link runs from the previous centre (35, 65) to
    // (105, 5).
    EXPECT_EQ(positions(0).last(), QPointF(100, 0));
    EXPECT_EQ(links(0).last(), QLineF(35, 65, 105, 5));
    EXPECT_EQ(numbers(0).last(), 11);

    // Escape ends manual drawing: one menuFinish, and the guide line is hidden again.
    ViewInput::key(view, Qt::Key_Escape);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(scene.guideLine()->isVisible());
}

TEST_F(SceneEditingTest, UndoingTheOnlyLampHidesTheLabel)
{
    placeRow(2, {{100, 50}});
    scene.model()->setDrawMode(LayoutModel::ManualDrawing);
    // Backspace removes port 2's only lamp together with its stub link and hides the label.
    ViewInput::key(view, Qt::Key_Backspace);
    EXPECT_TRUE(scene.model()->port(2).lamps.isEmpty());
    EXPECT_TRUE(scene.model()->port(2).links.isEmpty());
    EXPECT_FALSE(scene.portText(2)->isVisible());
    EXPECT_EQ(dots.last(), qMakePair(2, 0));
    ViewInput::key(view, Qt::Key_Right); // an empty port takes no run
    EXPECT_TRUE(scene.model()->port(2).lamps.isEmpty());
}

TEST_F(SceneEditingTest, ShiftDrawsAStraightRunThatAClickCommits)
{
    placeRow(0, {{0, 0}});
    scene.model()->setCurrentPort(0);
    scene.model()->setDrawMode(LayoutModel::ManualDrawing);
    // The pointer rests at (5, 5), the existing lamp's centre, before Shift goes down; while Shift
    // is held the guide line hides and moves build a preview instead of lamps.
    ViewInput::moveTo(view, QPointF(5, 5));
    ViewInput::keyDown(view, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(scene.shiftDown());
    EXPECT_FALSE(scene.guideLine()->isVisible());
    // Trace: from the last lamp at (0, 0), the pointer at (44, 3) lies in cell (40, 0), so the run
    // fills (10, 0) to (40, 0): four pending lamps numbered 2 to 5, and four pending links
    // starting at the last centre (5, 5).
    ViewInput::moveTo(view, QPointF(44, 3), Qt::NoButton, Qt::ShiftModifier);
    ASSERT_EQ(scene.pendingLampItems().size(), 4);
    Points preview;
    for (const Lamp* lamp : scene.pendingLampItems())
        preview.append(lamp->pos());
    EXPECT_EQ(preview, (Points{{10, 0}, {20, 0}, {30, 0}, {40, 0}}));
    EXPECT_EQ(scene.pendingLampItems().last()->number(), 5);
    ASSERT_EQ(scene.pendingLinkItems().size(), 4);
    EXPECT_EQ(scene.pendingLinkItems().first()->line(), QLineF(5, 5, 15, 5));

    // Press and release with Shift commit the preview: five lamps and five links in the model, no
    // pending items, dots (0, 5).
    ViewInput::press(view, QPointF(44, 3), Qt::LeftButton, Qt::ShiftModifier);
    ViewInput::release(view, QPointF(44, 3), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(positions(0), (Points{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}));
    EXPECT_EQ(links(0).size(), 5);
    EXPECT_TRUE(scene.pendingLampItems().isEmpty());
    EXPECT_EQ(dots.last(), qMakePair(0, 5));

    // The next move starts a new preview from the committed end.
    ViewInput::moveTo(view, QPointF(64, 3), Qt::NoButton, Qt::ShiftModifier);
    // From (40, 0), the pointer cell (60, 0) gives two pending lamps, (50, 0) numbered 6 and (60,
    // 0).
    ASSERT_EQ(scene.pendingLampItems().size(), 2);
    EXPECT_EQ(scene.pendingLampItems().first()->pos(), QPointF(50, 0));
    EXPECT_EQ(scene.pendingLampItems().first()->number(), 6);

    // Letting Shift go drops the preview.
    ViewInput::keyUp(view, Qt::Key_Shift);
    EXPECT_FALSE(scene.shiftDown());
    EXPECT_TRUE(scene.pendingLampItems().isEmpty());
    EXPECT_TRUE(scene.guideLine()->isVisible());
    // Still five: a preview never reaches the model unless committed.
    EXPECT_EQ(positions(0).size(), 5);
}

TEST_F(SceneEditingTest, DeletingSelectedLampsAsksThenRenumbersAndRelinks)
{
    placeRow(0, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
    placeRow(1, {{0, 50}, {10, 50}});
    ViewInput::key(view, Qt::Key_Delete); // nothing selected: nothing asked
    EXPECT_TRUE(script.asked.isEmpty());

    scene.lampItem(0, 2)->setSelected(true);
    // With No as the answer the question is recorded once, as the string below, and nothing is
    // removed.
    script.answers = {QMessageBox::No};
    ViewInput::key(view, Qt::Key_Delete);
    EXPECT_EQ(script.asked, QStringList{QStringLiteral("删除点|删除后不可撤销，确定要删除选择的点?")});
    EXPECT_EQ(positions(0).size(), 5);

    script.answers = {QMessageBox::Yes};
    dots.clear();
    // With Yes, lamp (20, 0) goes, the later lamps renumber to 3 and 4, and one link from centre
    // (15, 5) to (35, 5) bridges the gap; dots holds a single (0, 4) because it was cleared just
    // before.
    ViewInput::key(view, Qt::Key_Delete);
    EXPECT_EQ(positions(0), (Points{{0, 0}, {10, 0}, {30, 0}, {40, 0}}));
    EXPECT_EQ(numbers(0), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(links(0), (QVector<QLineF>{{-5, -5, 5, 5}, {5, 5, 15, 5}, {15, 5, 35, 5}, {35, 5, 45, 5}}));
    EXPECT_EQ(dots, (QList<QPair<int, int>>{{0, 4}}));

    // A whole port deleted hides its label; the other port's lamps stay.
    selectAll(1);
    script.answers = {QMessageBox::Yes};
    ViewInput::key(view, Qt::Key_Delete);
    EXPECT_TRUE(scene.model()->port(1).lamps.isEmpty());
    EXPECT_TRUE(scene.model()->port(1).links.isEmpty());
    EXPECT_FALSE(scene.portText(1)->isVisible());
    EXPECT_EQ(positions(0).size(), 4);
}

TEST_F(SceneEditingTest, ADraggedLampSnapsToItsCellAndItsLinksFollow)
{
    // A gap follows the second lamp, so moving it changes both of its links.
    placeRow(0, {{0, 10}, {10, 10}, {30, 10}});
    // Grabbed off its centre, where the links (drawn above the lamps) end. Moved by (14, 6).
    ViewInput::press(view, QPointF(15, 12));
    ViewInput::moveTo(view, QPointF(22, 15), Qt::LeftButton);
    ViewInput::moveTo(view, QPointF(29, 18), Qt::LeftButton);
    ViewInput::release(view, QPointF(29, 18));
    // Trace: lamp 1 at (10, 10) moved by (14, 6) reaches (24, 16) and snaps to the nearest cell,
    // (20, 20); links 1 and 2 now meet at its centre (25, 25).
    EXPECT_EQ(positions(0), (Points{{0, 10}, {20, 20}, {30, 10}}));
    EXPECT_EQ(links(0).at(1), QLineF(5, 15, 25, 25));
    EXPECT_EQ(links(0).at(2), QLineF(25, 25, 35, 15));

    // Shift holds a lamp still.
    ViewInput::press(view, QPointF(35, 12), Qt::LeftButton, Qt::ShiftModifier);
    ViewInput::moveTo(view, QPointF(75, 55), Qt::LeftButton, Qt::ShiftModifier);
    ViewInput::release(view, QPointF(75, 55), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(positions(0).at(2), QPointF(30, 10));
}

TEST_F(SceneEditingTest, PastingTheGroupAppendsToTheCurrentPort)
{
    // Port 3 is current; PasteToPort shows the group item, which tracks the pointer snapped to a
    // cell: (123, 47) gives (120, 40).
    scene.model()->setCurrentPort(3);
    scene.model()->setDrawMode(LayoutModel::PasteToPort);
    EXPECT_TRUE(scene.groupItem()->isVisible());
    ViewInput::moveTo(view, QPointF(123, 47));
    EXPECT_EQ(scene.groupItem()->pos(), QPointF(120, 40));
    // Nothing copied yet: the group's first four points, one cell and its neighbours.
    click(view, QPointF(55.5, 32));
    // The click at (55.5, 32) snaps to (50, 30) and places the group there; then the mode returns
    // to Idle, the group hides, labels become movable again and menuFinish fires once.
    EXPECT_EQ(positions(3), (Points{{50, 30}, {60, 30}, {60, 40}, {50, 40}}));
    EXPECT_EQ(scene.model()->drawMode(), LayoutModel::Idle);
    EXPECT_FALSE(scene.groupItem()->isVisible());
    EXPECT_TRUE(scene.portText(3)->flags() & QGraphicsItem::ItemIsMovable);
    EXPECT_EQ(finished, 1);

    // Two points pasted at the same spot: (50, 30) already holds lamp 1, so new lamp 5 is a
    // Duplicate, numbered after the four lamps present, and its link starts at lamp 4's centre
    // (55, 45).
    scene.model()->setGroupPointsNormalised({{0, 0}, {10, 0}});
    scene.model()->setDrawMode(LayoutModel::PasteToPort);
    click(view, QPointF(55.5, 32));
    EXPECT_EQ(positions(3).mid(4), (Points{{50, 30}, {60, 30}}));
    EXPECT_EQ(numbers(3).mid(4), (QList<int>{5, 6}));
    EXPECT_EQ(scene.lampItem(3, 4)->status(), LampStatus::Duplicate);
    EXPECT_EQ(links(3).at(4), QLineF(55, 45, 55, 35));
}

TEST_F(SceneEditingTest, MovingThroughTheGroupRotatesMirrorsOrPutsBack)
{
    placeRow(0, {{0, 0}, {10, 0}, {20, 0}});
    selectAll(0);
    // With all three lamps selected the call is expected to return false, and the collected lamps
    // are hidden while they ride in the group.
    ASSERT_FALSE(scene.collectSelectionForMove());
    EXPECT_FALSE(scene.lampItem(0, 1)->isVisible());
    scene.model()->setDrawMode(LayoutModel::MoveRotate);
    // Space in MoveRotate turns the group a quarter turn: the row along x becomes a column along
    // y.
    ViewInput::key(view, Qt::Key_Space);
    EXPECT_EQ(scene.groupItem()->points(), (Points{{0, 0}, {0, 10}, {0, 20}}));
    // (104, 106) snaps to (100, 100), where the group's first point lands; lamps keep their
    // numbers and show again.
    click(view, QPointF(104, 106));
    EXPECT_EQ(positions(0), (Points{{100, 100}, {100, 110}, {100, 120}}));
    EXPECT_EQ(numbers(0), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(scene.lampItem(0, 1)->isVisible());
    // The label followed the first lamp: a short stub, no leader across the canvas.
    EXPECT_EQ(links(0), (QVector<QLineF>{{95, 95, 105, 105}, {105, 105, 105, 115}, {105, 115, 105, 125}}));
    EXPECT_EQ(scene.portText(0)->pos(), QPointF(90, 90));
    EXPECT_EQ(scene.model()->drawMode(), LayoutModel::Idle);
    EXPECT_EQ(finished, 1);

    // Escape puts the lamps back where they were.
    selectAll(0);
    ASSERT_FALSE(scene.collectSelectionForMove());
    scene.model()->setDrawMode(LayoutModel::MoveMirrorVertical);
    // Escape in a move mode restores the collected lamps unchanged, ends the mode and emits
    // menuFinish, the second in this test.
    ViewInput::key(view, Qt::Key_Escape);
    EXPECT_TRUE(scene.lampItem(0, 0)->isVisible());
    // Idle again: the labels can be dragged once more.
    EXPECT_TRUE(scene.portText(0)->flags() & QGraphicsItem::ItemIsMovable);
    EXPECT_EQ(positions(0), (Points{{100, 100}, {100, 110}, {100, 120}}));
    EXPECT_EQ(scene.model()->drawMode(), LayoutModel::Idle);
    EXPECT_EQ(finished, 2);

    // Left to right: the wiring order stays, the shape flips.
    placeRow(1, {{0, 200}, {10, 200}, {20, 210}});
    // Port 0's lamps are deselected so only port 1's lamps go into the group.
    for (int i = 0; i < scene.model()->port(0).lamps.size(); ++i)
        scene.lampItem(0, i)->setSelected(false);
    selectAll(1);
    ASSERT_FALSE(scene.collectSelectionForMove());
    scene.model()->setDrawMode(LayoutModel::MoveMirrorHorizontal);
    ViewInput::key(view, Qt::Key_Space);
    click(view, QPointF(200, 300));
    // Mirrored left to right, offsets (0, 0), (10, 0), (20, 10) become (20, 0), (10, 0), (0, 10);
    // placed at cell (200, 300) this gives (220, 300), (210, 300), (200, 310). Lamp order is kept,
    // so the label follows lamp 1 to (210, 290).
    EXPECT_EQ(positions(1), (Points{{220, 300}, {210, 300}, {200, 310}}));
    EXPECT_EQ(scene.portText(1)->pos(), QPointF(210, 290));
    EXPECT_EQ(links(1).first(), QLineF(215, 295, 225, 305));

    // Upside down.
    selectAll(1);
    ASSERT_FALSE(scene.collectSelectionForMove());
    scene.model()->setDrawMode(LayoutModel::MoveMirrorVertical);
    ViewInput::key(view, Qt::Key_Space);
    click(view, QPointF(200, 300));
    // Flipped top to bottom, offsets (20, 0), (10, 0), (0, 10) become (20, 10), (10, 10), (0, 0),
    // giving (220, 310), (210, 310), (200, 300); the label again sits at lamp 1 less (10, 10).
    EXPECT_EQ(positions(1), (Points{{220, 310}, {210, 310}, {200, 300}}));
    EXPECT_EQ(scene.portText(1)->pos(), QPointF(210, 300));

    // A label the operator put aside stays there while the first lamp stays.
    scene.model()->moveLabel(1, QPointF(150, 250));
    // Only lamps 1 and 2 are selected, so lamp 0 stays at (220, 310) while the other two keep
    // their (10, 10) spacing and land at (10, 410) and (0, 400); the stub stretches from the moved
    // label to lamp 0's centre (225, 315).
    for (int i = 0; i < scene.model()->port(1).lamps.size(); ++i)
        scene.lampItem(1, i)->setSelected(i > 0);
    ASSERT_FALSE(scene.collectSelectionForMove());
    scene.model()->setDrawMode(LayoutModel::MoveRotate);
    click(view, QPointF(0, 400));
    EXPECT_EQ(positions(1), (Points{{220, 310}, {10, 410}, {0, 400}}));
    EXPECT_EQ(scene.portText(1)->pos(), QPointF(150, 250));
    EXPECT_EQ(links(1).first(), QLineF(155, 255, 225, 315));
}

// Control 1's first port is empty: each lamp still lands on its own port number.
TEST_F(SceneEditingTest, PastingToAControlKeepsThePortNumbers)
{
    // Ports 1 and 2 are copied with their sources; port 0 of control 1 has no lamps.
    placeRow(1, {{0, 0}, {10, 0}});
    placeRow(2, {{0, 20}});
    selectAll(1);
    selectAll(2);
    ASSERT_FALSE(scene.collectSelectionWithSources());
    scene.model()->setCurrentPort(8); // control 2 port 1
    scene.model()->setDrawMode(LayoutModel::PasteToControl);
    ViewInput::key(view, Qt::Key_Escape); // Escape does nothing in this mode
    EXPECT_EQ(scene.model()->drawMode(), LayoutModel::PasteToControl);
    EXPECT_EQ(finished, 0);
    // The click snaps to (300, 300). Each lamp keeps its port's place within the control: port 1's
    // lamps go to port 9 and port 2's lamp to port 10, at the same relative offsets (0, 0), (10,
    // 0), (0, 20), and port 8 stays empty.
    click(view, QPointF(303, 304));
    EXPECT_TRUE(positions(8).isEmpty());
    EXPECT_EQ(positions(9), (Points{{300, 300}, {310, 300}}));
    EXPECT_EQ(positions(10), Points{QPointF(300, 320)});
    EXPECT_EQ(positions(1).size(), 2); // the copy stays
    EXPECT_EQ(finished, 1);
}

TEST_F(SceneEditingTest, MarkingAndSelectingPorts)
{
    placeRow(0, {{0, 0}, {10, 0}});
    placeRow(1, {{0, 0}, {0, 10}}); // the first stands on a lamp of port 0
    // Marking port 1 makes it current: its lamps show as CurrentPort unless they share a cell
    // (lamp 0 is Duplicate), its links are selected, and port 0's lamps stay Normal.
    scene.model()->markCurrentPort(1);
    EXPECT_EQ(scene.model()->currentPort(), 1);
    EXPECT_EQ(scene.lampItem(1, 0)->status(), LampStatus::Duplicate);
    EXPECT_EQ(scene.lampItem(1, 1)->status(), LampStatus::CurrentPort);
    EXPECT_EQ(scene.lampItem(0, 0)->status(), LampStatus::Normal);
    EXPECT_TRUE(scene.linkItem(1, 1)->isSelected());
    EXPECT_FALSE(scene.linkItem(0, 1)->isSelected());

    // selectPortExclusive replaces the selection; selectPortItems adds to it and also makes the
    // port current.
    scene.model()->selectPortExclusive(0);
    EXPECT_TRUE(scene.lampItem(0, 1)->isSelected());
    EXPECT_FALSE(scene.lampItem(1, 1)->isSelected());
    scene.model()->selectPortItems(1);
    EXPECT_TRUE(scene.lampItem(0, 1)->isSelected());
    EXPECT_TRUE(scene.lampItem(1, 1)->isSelected());
    EXPECT_EQ(scene.model()->currentPort(), 1);

    // Ctrl+C in idle mode asks the window to copy.
    int copies = 0;
    QObject::connect(&scene, &myScene::copyTigger, [&] { ++copies; });
    ViewInput::key(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);

    // clearPorts(0, 1) empties both ports and reports a zero count for each, port 0 first.
    scene.model()->clearPorts(0, 1);
    EXPECT_FALSE(scene.model()->hasLamps());
    EXPECT_FALSE(scene.portText(1)->isVisible());
    EXPECT_EQ(dots.mid(dots.size() - 2), (QList<QPair<int, int>>{{0, 0}, {1, 0}}));
}

TEST_F(SceneEditingTest, TheCursorCellIsReportedOncePerCell)
{
    // Canvas origin (-500, -500) with 10-unit cells: x 13 lies in cell 10, column (10 + 500) / 10
    // = 51, and y 4 gives row 50; (-3, 14) lies in cell (-10, 10), giving (49, 51).
    scene.model()->setCanvas(-500, -500, 100, 100);
    QList<QPoint> reported;
    QObject::connect(&scene, &myScene::curPosChanged, [&](int x, int y) { reported.append(QPoint(x, y)); });
    ViewInput::moveTo(view, QPointF(13, 4));
    ViewInput::moveTo(view, QPointF(17, 8)); // the same cell
    ViewInput::moveTo(view, QPointF(-3, 14));
    EXPECT_EQ(reported, (QList<QPoint>{{51, 50}, {49, 51}}));
    // The cursor item covers the last reported cell.
    EXPECT_EQ(scene.cursorItem()->rect(), QRectF(-10, 10, 10, 10));
}

TEST_F(SceneEditingTest, TheCanvasMenuFinishesDrawing)
{
    placeRow(0, {{0, 0}});
    scene.model()->setCurrentPort(0);
    scene.model()->setDrawMode(LayoutModel::ManualDrawing);
    ViewInput::moveTo(view, QPointF(5, 5));
    ViewInput::keyDown(view, Qt::Key_Shift, Qt::ShiftModifier);
    // A Shift preview of (10, 0) and (20, 0) is pending when the menu opens.
    ViewInput::moveTo(view, QPointF(25, 5), Qt::NoButton, Qt::ShiftModifier);
    QStringList offered;
    // The single-shot runs once the context menu's event loop is running: it collects the action
    // texts, triggers the first and closes the menu, so the checks after sendEvent see its
    // results.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            offered.append(action->text());
        menu->actions().first()->trigger();
        menu->close();
    });
    const QPoint at = view.mapFromScene(QPointF(25, 5));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    // Only one action is offered; triggering it commits the preview, ends Shift drawing and emits
    // menuFinish.
    EXPECT_EQ(offered, QStringList{QStringLiteral("完成")});
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(scene.shiftDown());
    EXPECT_EQ(positions(0), (Points{{0, 0}, {10, 0}, {20, 0}})); // the preview was committed
}

TEST_F(SceneEditingTest, WheelZoomsAndTheMiddleButtonPans)
{
    // Each 120-unit wheel step moves the zoom by 0.4 here: 2 to 2.4, then two steps back give 2.0
    // and 1.6; the view transform and the scene's zoomScale follow the factor.
    ViewInput::wheel(view, QPointF(0, 0), 120);
    EXPECT_NEAR(view.zoomFactor(), 2.4, 1e-9);
    EXPECT_NEAR(view.transform().m11(), 2.4, 1e-9);
    EXPECT_NEAR(scene.zoomScale(), 2.4, 1e-9);
    ViewInput::wheel(view, QPointF(0, 0), -120);
    ViewInput::wheel(view, QPointF(0, 0), -120);
    EXPECT_NEAR(view.zoomFactor(), 1.6, 1e-9);
    view.restoreZoom();
    // restoreZoom returns to the stored 2.4, which matches only as 2.4f widened to double, not as
    // the double 2.4.
    EXPECT_EQ(view.zoomFactor(), static_cast<double>(2.4f));

    // A pan in paste mode: the scene sees no press (nothing is pasted) and no rubber band runs.
    scene.model()->setCurrentPort(0);
    scene.model()->setDrawMode(LayoutModel::PasteToPort);
    const QPoint start = view.mapFromScene(QPointF(0, 0));
    // grabbed is the scene point under the start pixel, read back through the mapping so pixel
    // rounding is included.
    const QPointF grabbed = view.mapToScene(start);
    ViewInput::mouse(view, QEvent::MouseButtonPress, QPointF(0, 0), Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_TRUE(view.isPanning());
    const QPointF target = view.mapToScene(start + QPoint(50, 0));
    ViewInput::mouse(view, QEvent::MouseMove, target, Qt::NoButton, Qt::MiddleButton);
    // The scene point first under the mouse is under it again, 50 pixels to the right.
    const QPointF under = view.mapToScene(start + QPoint(50, 0));
    EXPECT_NEAR(under.x(), grabbed.x(), 1.0);
    EXPECT_NEAR(under.y(), grabbed.y(), 1.0);
    EXPECT_TRUE(view.rubberBandRect().isEmpty());
    // After release panning stops; port 0 is still empty and the mode is still PasteToPort, so no
    // click reached the paste.
    ViewInput::mouse(view, QEvent::MouseButtonRelease, under, Qt::MiddleButton, Qt::NoButton);
    EXPECT_FALSE(view.isPanning());
    EXPECT_TRUE(scene.model()->port(0).lamps.isEmpty());
    EXPECT_EQ(scene.model()->drawMode(), LayoutModel::PasteToPort);
}

TEST_F(SceneEditingTest, GridPatternsWaitHiddenInTheGroup)
{
    // The pattern fills three columns by two rows in serpentine order, the second row running
    // right to left; it fills the group only, with no sources, hidden but already in the scene.
    scene.buildGridPattern(3, 2, 1, 1, 1 + 2 + 4);
    EXPECT_EQ(scene.groupItem()->points(), (Points{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}}));
    EXPECT_TRUE(scene.model()->groupSources().isEmpty());
    EXPECT_FALSE(scene.groupItem()->isVisible());
    EXPECT_EQ(scene.groupItem()->scene(), &scene);
}

namespace {

// Writes a solid-coloured w by h PNG into dir and returns its path; the file lasts as long as dir.
QString writePicture(const QTemporaryDir& dir, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    const QString path = dir.filePath(QStringLiteral("plan.png"));
    image.save(path);
    return path;
}

} // namespace

TEST_F(SceneEditingTest, BackgroundPicturesMoveResizeRotateAndLock)
{
    QTemporaryDir dir;
    // At zoom 0.5 one view pixel covers two scene units, so pointer positions resolve to half a
    // unit in each view pixel, as the rotate check notes.
    view.setZoomFactor(0.5);
    view.applyZoom();
    view.centerOn(0, 0);
    int deleteRequests = 0;
    scene.setPictureDeleteHandler([&] {
        ++deleteRequests;
        scene.deleteSelectedBackgroundPictures();
    });
    // A 400 by 300 picture is centred on its position: its bounding rect starts at (-200, -150).
    UICanvasImageItem* picture = scene.addBackgroundPicture(writePicture(dir, 400, 300));
    EXPECT_EQ(picture->itemSize(), QSize(400, 300));
    EXPECT_DOUBLE_EQ(picture->ratio(), 4.0 / 3);
    EXPECT_EQ(picture->boundingRect(), QRectF(-200, -150, 400, 300));
    EXPECT_EQ(scene.backgroundPictures().size(), 1);

    // A press on the picture selects it and drags it.
    ViewInput::press(view, QPointF(0, 0));
    EXPECT_TRUE(picture->isSelected());
    // Once selected, the bounding rect grows by 32 units on each side: 400 + 2 × 32 = 464.
    EXPECT_EQ(picture->boundingRect(), QRectF(-232, -182, 464, 364));
    ViewInput::moveTo(view, QPointF(40, 20), Qt::LeftButton);
    ViewInput::release(view, QPointF(40, 20));
    EXPECT_EQ(picture->pos(), QPointF(40, 20));

    // The resize handle (bottom right of the frame) keeps the ratio.
    ViewInput::press(view, QPointF(40 + 220, 20 + 170));
    ViewInput::moveTo(view, QPointF(40 + 116, 20 + 50), Qt::LeftButton);
    ViewInput::release(view, QPointF(40 + 116, 20 + 50));
    EXPECT_EQ(picture->itemSize(), QSize(200, 150));

    // The rotate handle (bottom left) turns it by the angle swept about its centre.
    const QRectF frame(40 - 120, 20 - 95, 240, 190);
    // Trace: relative to the centre the press is at (-120, 95) and the release at (-120, -95), so
    // the swept angle is 2 × atan2(95, 120), about 76.7 degrees.
    ViewInput::press(view, frame.bottomLeft());
    ViewInput::moveTo(view, QPointF(40 - 120, 20 - 95), Qt::LeftButton); // to the top-left corner
    ViewInput::release(view, QPointF(40 - 120, 20 - 95));
    // Both ends lie on view pixels, at half a unit each.
    EXPECT_NEAR(picture->rotation(), 2 * std::atan2(95.0, 120.0) * 180 / M_PI, 0.05);

    // Locked, it neither selects nor resizes.
    picture->onRotateAttributeValueChanged(0);
    picture->setSelected(false);
    // Not editable: the picture stops being resizable and a click no longer selects it.
    scene.setBackgroundPicturesEditable(false);
    EXPECT_FALSE(picture->resizable());
    ViewInput::press(view, QPointF(40, 20));
    ViewInput::release(view, QPointF(40, 20));
    EXPECT_FALSE(picture->isSelected());
    scene.setBackgroundPicturesEditable(true);
    EXPECT_TRUE(picture->resizable() && picture->keepRatio());

    // The close handle (top right) asks for the selected pictures to go.
    picture->setSelected(true);
    ViewInput::press(view, QPointF(40 + 120, 20 - 95));
    ViewInput::release(view, QPointF(40 + 120, 20 - 95));
    // processEvents lets a deferred delete request run before the checks: one request, and no
    // pictures left.
    QCoreApplication::processEvents();
    EXPECT_EQ(deleteRequests, 1);
    EXPECT_TRUE(scene.backgroundPictures().isEmpty());
}

TEST(UICanvasItem, AttributeSlots)
{
    QTemporaryDir dir;
    // A bare item with no picture starts at 100 by 100.
    UICanvasImageItem item;
    item.onXPostionAttributeValueChanged(12.5);
    item.onYPostionAttributeValueChanged(-4);
    item.onZPostionAttributeValueChanged(3);
    EXPECT_EQ(item.pos(), QPointF(12.5, -4));
    EXPECT_EQ(item.zValue(), 3);
    item.onWidthAttributeValueChanged(999); // only repaints
    item.onHeightAttributeValueChanged(999);
    EXPECT_EQ(item.itemSize(), QSize(100, 100));
    // Rotation 30 shows both in rotation() and as a rotating transform.
    item.onRotateAttributeValueChanged(30);
    EXPECT_EQ(item.rotation(), 30);
    EXPECT_TRUE(item.transform().isRotating());
    // A missing file leaves the picture null and the size unchanged; a readable 64 by 32 file then
    // sets the size to the picture's.
    item.onAttributeValueChanged(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_TRUE(item.picture().isNull());
    EXPECT_EQ(item.itemSize(), QSize(100, 100));
    item.onAttributeValueChanged(writePicture(dir, 64, 32));
    EXPECT_EQ(item.itemSize(), QSize(64, 32));
    // This item exports an empty JSON object.
    EXPECT_TRUE(item.exportJson().isEmpty());
}
