/*
 * Drives the layout editor's main window through its dialogs, tree menus, actions and scene input,
 * and checks the layout model, the tree's counts and the scene's items after each step. The
 * fixture builds a shown window with a controls-by-ports layout. Its helpers map 1-based control
 * and port numbers to tree rows, read lamp positions from the model's ports and place lamps in the
 * model directly. Dialog and menu handlers are registered before the call that opens them.
 * Message-box answers, chosen file names and shown texts pass through the shared script. The last
 * three tests exercise the auto-wiring dialog, its preview picture and the canvas-resize dialog on
 * their own.
 */
#include "AutoDrawDialog.h"
#include "CanvasResizeDialog.h"
#include "FakeCapture.h"
#include "Lamp.h"
#include "LampGroup.h"
#include "LayoutModel.h"
#include "Link.h"
#include "LiveOutput.h"
#include "PictureFile.h"
#include "PngHeader.h"
#include "PortText.h"
#include "StandInFiles.h"
#include "UICanvasImageItem.h"
#include "ViewInput.h"
#include "WindowScript.h"
#include "myGraphicsView.h"
#include "myGraphicsViewPrev.h"
#include "myScene.h"
#include "myTreeView.h"
#include "prevLable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>

using Points = QVector<QPointF>;

namespace {

// Finds the dialog's child named buttonBox and clicks its OK button, so the dialog closes through
// its own accept path rather than through a direct accept() call.
void pressOk(QDialog& d)
{
    d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
}

// Looks a dialog widget up by object name and records a non-fatal failure naming it when absent,
// so a renamed widget shows up by name in the test output.
template <typename T> T* child(QDialog& d, const char* name)
{
    T* widget = d.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The main window shown offscreen with a layout of controls x ports, its scene taking input.
class MainWindowEditingTest : public WindowTestBase
{
protected:
    // Builds the window, sets the layout, shows it and only then activates the scene for
    // ViewInput, so the synthetic clicks and keys in the tests reach a visible view.
    std::unique_ptr<MainWindow>
    shownWindow(int controls, int ports,
                std::unique_ptr<CaptureBackend> backend = std::make_unique<ThreeAdapters>())
    {
        auto window = makeWindow(std::move(backend));
        window->setControlLayout(controls, ports);
        window->show();
        ViewInput::activate(*window->scene());
        return window;
    }
    // Tree rows are 1-based here: control c is top-level row c-1 and port p is child row p-1 under
    // it, so portRow(w, 1, 3) is the third child of the first control.
    static QModelIndex portRow(MainWindow& w, int control, int port)
    {
        const QStandardItemModel* model = w.treeView()->treeModel();
        return model->index(port - 1, 0, model->index(control - 1, 0));
    }
    static QModelIndex controlRow(MainWindow& w, int control)
    {
        return w.treeView()->treeModel()->index(control - 1, 0);
    }
    // Reads column 1 of a port's row, which holds that port's lamp count as text; the tests
    // compare it with strings such as "0" and "7".
    static QString countOf(MainWindow& w, int control, int port)
    {
        const QStandardItemModel* model = w.treeView()->treeModel();
        return model->index(port - 1, 1, model->index(control - 1, 0)).data().toString();
    }
    static void choose(MainWindow& w, const QModelIndex& row) { w.treeView()->setCurrentIndex(row); }
    // Opens the tree's menu on `row` and picks `entry`; the menu's entries land in `offered`.
    static void menuOn(MainWindow& w, const QModelIndex& row, const QString& entry,
                       QStringList* offered = nullptr)
    {
        choose(w, row);
        whenMenuOpens(entry, offered);
        w.onTreeviewDoubleClick(row);
    }
    // Returns the lamps of 0-based global port p in model order, so comparisons also check the
    // order in which lamps were placed.
    static Points positions(MainWindow& w, int p)
    {
        Points out;
        for (const LayoutLamp& lamp : w.scene()->model()->port(p).lamps)
            out.append(lamp.pos);
        return out;
    }
    // Adds each point straight to the model in the given order, with no drawing mode and no
    // snapping; an empty list adds nothing.
    static void place(MainWindow& w, int p, const Points& at)
    {
        for (const QPointF& pos : at)
            w.scene()->model()->addLamp(p, pos);
    }
};

} // namespace

TEST_F(MainWindowEditingTest, TheStartupDialogLaysOutTheProject)
{
    // The second argument asks for the startup project prompt, so the window starts with a project
    // pending until the dialog is answered.
    auto window = makeWindow(std::make_unique<ThreeAdapters>(), true);
    ASSERT_TRUE(window->startupProjectPending());
    ASSERT_GE(window->lampTypes().size(), 2u);
    const QString secondType = window->lampTypes()[1].name;
    bool shown = false;
    // The handler checks the dialog's defaults, then asks for 40 x 30 cells, two 8-port controls
    // and the second lamp type before pressing OK.
    whenDialogOpens([&](QDialog& d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("新建工程"));
        auto* lamps = child<QComboBox>(d, "comboBoxLampType");
        EXPECT_EQ(lamps->count(), static_cast<int>(window->lampTypes().size()));
        EXPECT_EQ(child<QLineEdit>(d, "lineEditHDots")->text(), QStringLiteral("300"));
        EXPECT_EQ(child<QComboBox>(d, "comboBoxControlType")->currentText(), QStringLiteral("12 Port"));
        child<QLineEdit>(d, "lineEditHDots")->setText(QStringLiteral("40"));
        child<QLineEdit>(d, "lineEditVDots")->setText(QStringLiteral("30"));
        child<QSpinBox>(d, "spinBoxControlNum")->setValue(2);
        child<QComboBox>(d, "comboBoxControlType")->setCurrentText(QStringLiteral("8 Port"));
        lamps->setCurrentIndex(1);
        pressOk(d);
    });
    // The startup dialog is answered asynchronously, so the test waits for both the handler to
    // have run and the pending flag to clear.
    ASSERT_TRUE(waitUntil([&] { return shown && !window->startupProjectPending(); }));
    EXPECT_EQ(window->portsPerControl(), 8);
    // Two controls of 8 ports give 16 global ports.
    EXPECT_EQ(window->scene()->model()->portCount(), 16);
    EXPECT_EQ(window->canvasH(), 40);
    EXPECT_EQ(window->canvasV(), 30);
    // The canvas is centred on the origin: 40 cells give startX -200 and 30 cells give startY
    // -150, half of each extent in units of 10.
    EXPECT_EQ(window->scene()->model()->canvas().startX, -200);
    EXPECT_EQ(window->scene()->model()->canvas().startY, -150);
    EXPECT_EQ(window->scene()->sceneRect(), QRectF(-800, -600, 1600, 1200));
    EXPECT_EQ(window->lampType(), secondType);
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("comboBoxLamp"))->currentText(), secondType);
    const QStandardItemModel* model = window->treeView()->treeModel();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("控制器2"));
    EXPECT_EQ(model->rowCount(model->index(1, 0)), 8);
    // The last port of the new second control starts empty.
    EXPECT_EQ(countOf(*window, 2, 8), QStringLiteral("0"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("点数"));
}

TEST_F(MainWindowEditingTest, TheNewProjectCommand)
{
    auto window = makeWindow();
    QAction* command = window->findChild<QAction*>(QStringLiteral("actionactionNewProject"));
    ASSERT_TRUE(command && command->isEnabled());
    whenDialogOpens([](QDialog& d) { pressOk(d); });
    // Pressing OK with the defaults gives 300 cells across and 12 ports, one control of 12 ports.
    command->trigger();
    EXPECT_EQ(window->canvasH(), 300);
    EXPECT_EQ(window->scene()->model()->canvas().startX, -3000);
    EXPECT_EQ(window->scene()->model()->canvas().startY, -3000);
    EXPECT_EQ(window->scene()->model()->portCount(), 12);

    // The second run picks three 1-port controls and a non-numeric width, giving 3 ports and a
    // width of 0.
    whenDialogOpens([](QDialog& d) {
        child<QComboBox>(d, "comboBoxControlType")->setCurrentText(QStringLiteral("1 Port"));
        child<QSpinBox>(d, "spinBoxControlNum")->setValue(3);
        child<QLineEdit>(d, "lineEditHDots")->setText(QStringLiteral("wide"));
        pressOk(d);
    });
    command->trigger();
    EXPECT_EQ(window->portsPerControl(), 1);
    EXPECT_EQ(window->scene()->model()->portCount(), 3);
    EXPECT_EQ(window->canvasH(), 0); // not a number: no cells

    whenDialogOpens([](QDialog& d) {
        child<QSpinBox>(d, "spinBoxControlNum")->setValue(0);
        pressOk(d);
    });
    command->trigger();
    // Zero controls leave no ports and an empty tree.
    EXPECT_EQ(window->scene()->model()->portCount(), 0);
    EXPECT_EQ(window->treeView()->treeModel()->rowCount(), 0);

    // Cancel keeps the layout.
    place(*window, 0, {}); // nothing: there is no port
    // Rejecting the dialog leaves the zero-port layout as it was.
    whenDialogOpens([](QDialog& d) { d.reject(); });
    command->trigger();
    EXPECT_EQ(window->scene()->model()->portCount(), 0);
}

TEST_F(MainWindowEditingTest, TheTreeMenuStartsManualDrawingAndCountsFollow)
{
    auto window = shownWindow(2, 8);
    QStringList portMenu;
    // The port's menu lists its entries, with empty strings for separators; picking the
    // manual-drawing entry sets draw mode 1 and makes global port 1, control 1 port 2, current.
    menuOn(*window, portRow(*window, 1, 2), QStringLiteral("手动布线"), &portMenu);
    EXPECT_EQ(portMenu, (QStringList{"手动布线", "自动布线", "清除布线", "", "选中端口", "端口复制",
                                     "追加粘贴", "", "定位端口"}));
    EXPECT_EQ(window->drawMode(), 1);
    EXPECT_EQ(window->scene()->model()->currentPort(), 1);

    myGraphicsView& view = *window->mainView();
    // The first click places one lamp; Ctrl+Right then adds six more, giving 7, and Backspace
    // removes the last one, giving 6.
    ViewInput::click(view, QPointF(3, 3));
    ViewInput::key(view, Qt::Key_Right, Qt::ControlModifier); // six more
    EXPECT_EQ(countOf(*window, 1, 2), QStringLiteral("7"));
    ViewInput::key(view, Qt::Key_Backspace);
    EXPECT_EQ(countOf(*window, 1, 2), QStringLiteral("6"));
    // Escape leaves manual drawing in both the window and the model.
    ViewInput::key(view, Qt::Key_Escape);
    EXPECT_EQ(window->drawMode(), 0);
    EXPECT_EQ(window->scene()->model()->drawMode(), 0);

    QStringList controlMenu;
    // An empty entry opens the control's menu only to record what it offers.
    menuOn(*window, controlRow(*window, 2), QString(), &controlMenu);
    EXPECT_EQ(controlMenu, (QStringList{"增加控制器", "", "清除布线", "", "复制控制器", "追加粘贴到控制器",
                                        "覆盖粘贴到控制器"}));
}

TEST_F(MainWindowEditingTest, AutomaticDrawingPlacesTheGridOnAClick)
{
    // Port 3 of control 1 is global port 2, where the automatic grid lands.
    auto window = shownWindow(1, 8);
    choose(*window, portRow(*window, 1, 3));
    // The dialog asks for 3 lamps across, 2 down, a column gap of 1 and the cross option.
    whenDialogOpens([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("自动布线"));
        EXPECT_EQ(child<QSpinBox>(d, "spinBoxHDots")->value(), 10);
        EXPECT_TRUE(child<QRadioButton>(d, "radioButtonLeftTop")->isChecked());
        child<QSpinBox>(d, "spinBoxHDots")->setValue(3);
        child<QSpinBox>(d, "spinBoxVDots")->setValue(2);
        child<QSpinBox>(d, "spinBoxHSpace")->setValue(1); // every second column
        child<QCheckBox>(d, "checkBoxCross")->setChecked(true);
        pressOk(d);
    });
    window->onMenuDrawAuto();
    EXPECT_EQ(window->drawMode(), 2);
    // The click at (101, 52) snaps to (100, 50). With a gap of one column the x step is 20, so the
    // first row runs 100, 120, 140 and the second row, at y 60, runs back from 140 to 100 when
    // cross is checked.
    ViewInput::click(*window->mainView(), QPointF(101, 52));
    EXPECT_EQ(positions(*window, 2),
              (Points{{100, 50}, {120, 50}, {140, 50}, {140, 60}, {120, 60}, {100, 60}}));
    EXPECT_EQ(countOf(*window, 1, 3), QStringLiteral("6"));
    EXPECT_EQ(window->drawMode(), 0);

    // The next run offers what this one chose.
    whenDialogOpens([](QDialog& d) {
        EXPECT_EQ(child<QSpinBox>(d, "spinBoxHDots")->value(), 3);
        EXPECT_EQ(child<QSpinBox>(d, "spinBoxHSpace")->value(), 1);
        EXPECT_TRUE(child<QCheckBox>(d, "checkBoxCross")->isChecked());
        d.reject();
    });
    window->onMenuDrawAuto();
    EXPECT_EQ(window->drawMode(), 0);
}

TEST_F(MainWindowEditingTest, ClearingPortsAndControls)
{
    // Three 8-port controls make global ports 0 to 23. Control 2 holds ports 8 to 15, so lamps go
    // into two ports inside it and two outside.
    auto window = shownWindow(3, 8);
    for (int p : {0, 8, 15, 16})
        place(*window, p, {{10.0 * p, 0}, {10.0 * p, 10}});

    choose(*window, controlRow(*window, 2));
    // Passing an invalid index opens no menu, so no menu handler is consumed.
    window->onShowDrawMenu(QModelIndex()); // an invalid row opens nothing
    // The first confirmation is answered No, and port 8 keeps its two lamps.
    script.answers = {QMessageBox::No};
    whenMenuOpens(QStringLiteral("清除布线"));
    window->onTreeviewDoubleClick(controlRow(*window, 2));
    EXPECT_EQ(script.asked.last(),
              QStringLiteral("删除控制器所有点|确定要删除控制器2所有点,删除后不可撤销,是否继续?"));
    EXPECT_EQ(positions(*window, 8).size(), 2);

    // Answering Yes clears every port of control 2: ports 8 and 15 empty and all eight counts read
    // 0, while ports 0 and 16 in the other controls keep their lamps.
    script.answers = {QMessageBox::Yes};
    whenMenuOpens(QStringLiteral("清除布线"));
    window->onTreeviewDoubleClick(controlRow(*window, 2));
    EXPECT_TRUE(positions(*window, 8).isEmpty());
    EXPECT_TRUE(positions(*window, 15).isEmpty());
    for (int port = 1; port <= 8; ++port)
        EXPECT_EQ(countOf(*window, 2, port), QStringLiteral("0"));
    EXPECT_EQ(positions(*window, 0).size(), 2);
    EXPECT_EQ(positions(*window, 16).size(), 2);

    script.answers = {QMessageBox::Yes};
    // Clearing a single port asks its own confirmation and empties only global port 0.
    menuOn(*window, portRow(*window, 1, 1), QStringLiteral("清除布线"));
    EXPECT_EQ(script.asked.last(), QStringLiteral("删除端口所有点|确定要删除控制器1端口1所有点?"));
    EXPECT_TRUE(positions(*window, 0).isEmpty());
    EXPECT_EQ(countOf(*window, 1, 1), QStringLiteral("0"));
}

TEST_F(MainWindowEditingTest, AddingAControl)
{
    auto window = shownWindow(3, 8);
    // The answers are used in order: Cancel refuses the first addition and Yes accepts the second.
    script.answers = {QMessageBox::Cancel, QMessageBox::Yes};
    window->onMenuAddControl();
    EXPECT_EQ(window->treeView()->treeModel()->rowCount(), 3);
    window->onMenuAddControl();
    EXPECT_EQ(script.asked.last(), QStringLiteral("增加控制器|添加一台控制器，类型为8端口?"));
    const QStandardItemModel* model = window->treeView()->treeModel();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(3, 0).data().toString(), QStringLiteral("控制器4"));
    EXPECT_EQ(countOf(*window, 4, 8), QStringLiteral("0"));
    // A fourth control of the same 8-port type raises the global port count to 32.
    EXPECT_EQ(window->scene()->model()->portCount(), 32);
    // Global port 25 is 3 * 8 + 1, so its label names control 4, port 2.
    EXPECT_EQ(window->scene()->portText(25)->text(), QStringLiteral("C4P2"));
}

TEST_F(MainWindowEditingTest, CopyingAndPastingPortsAndControls)
{
    auto window = shownWindow(2, 8);
    place(*window, 1, {{0, 0}, {10, 0}});
    place(*window, 2, {{0, 20}});

    // An empty port is not copied, and the copy before it stays.
    menuOn(*window, portRow(*window, 1, 2), QStringLiteral("端口复制"));
    EXPECT_EQ(script.toasts, QStringList{QStringLiteral("已复制!")});
    EXPECT_EQ(window->scene()->model()->groupPoints(), (Points{{0, 0}, {10, 0}}));
    // Copying the empty port 5 shows an information message and leaves the earlier copy in place.
    menuOn(*window, portRow(*window, 1, 5), QStringLiteral("端口复制"));
    EXPECT_EQ(script.information, QStringList{QStringLiteral("当前端口点数为0,未复制!")});
    EXPECT_EQ(window->scene()->model()->groupPoints(), (Points{{0, 0}, {10, 0}}));

    // Appended to another port by a click.
    menuOn(*window, portRow(*window, 1, 5), QStringLiteral("追加粘贴"));
    ViewInput::click(*window->mainView(), QPointF(55, 75));
    EXPECT_EQ(positions(*window, 4), (Points{{50, 70}, {60, 70}}));
    EXPECT_EQ(countOf(*window, 1, 5), QStringLiteral("2"));

    // A whole control, pasted onto control 2 with the same port offsets.
    menuOn(*window, controlRow(*window, 1), QStringLiteral("复制控制器"));
    EXPECT_EQ(script.toasts.size(), 2);
    EXPECT_EQ(window->scene()->model()->groupSources().size(), 5);
    menuOn(*window, controlRow(*window, 2), QStringLiteral("追加粘贴到控制器"));
    EXPECT_EQ(window->drawMode(), 6);
    // Pasting at (305, 305) snaps to (300, 300), and each port keeps its offset. Control 1's port
    // 2 goes to global port 9, its port 3 at (0, 20) goes to port 10 at (300, 320), and its port 5
    // at (50, 70) goes to port 12 at (350, 370).
    ViewInput::click(*window->mainView(), QPointF(305, 305));
    EXPECT_EQ(positions(*window, 9), (Points{{300, 300}, {310, 300}}));
    EXPECT_EQ(positions(*window, 10), Points{QPointF(300, 320)});
    EXPECT_EQ(positions(*window, 12), (Points{{350, 370}, {360, 370}}));
    EXPECT_EQ(window->drawMode(), 0);

    // Overwriting control 1 empties its own ports only.
    menuOn(*window, controlRow(*window, 1), QStringLiteral("覆盖粘贴到控制器"));
    EXPECT_TRUE(positions(*window, 1).isEmpty());
    EXPECT_EQ(positions(*window, 9).size(), 2);
    ViewInput::key(*window->mainView(), Qt::Key_Escape); // does nothing in this mode
    EXPECT_EQ(window->drawMode(), 6);
    // The click at (5, 5) snaps to (0, 0), so port 1 gets back the lamps it had when control 1 was
    // copied.
    ViewInput::click(*window->mainView(), QPointF(5, 5));
    EXPECT_EQ(positions(*window, 1), (Points{{0, 0}, {10, 0}})); // the copy was control 1's

    // An empty control is not copied.
    window->scene()->model()->clearPorts(8, 15);
    menuOn(*window, controlRow(*window, 2), QStringLiteral("复制控制器"));
    EXPECT_EQ(script.information.last(), QStringLiteral("当前控制器点数为0,未复制!"));
}

TEST_F(MainWindowEditingTest, CopyRotateAndMirrorCommands)
{
    auto window = shownWindow(1, 8);
    // Three lamps in a horizontal row at y 0 in global port 0.
    place(*window, 0, {{0, 0}, {10, 0}, {20, 0}});
    // The actions are looked up by their object names exactly as they are set, repeated prefixes
    // included.
    QAction* copy = window->findChild<QAction*>(QStringLiteral("actionactionactionCopySelected"));
    QAction* rotate = window->findChild<QAction*>(QStringLiteral("actionactionactionRotate90"));
    QAction* mirrorV = window->findChild<QAction*>(QStringLiteral("actionactionactionMirrorV"));
    QAction* mirrorH = window->findChild<QAction*>(QStringLiteral("actionactionactionMirrorH"));

    rotate->trigger(); // nothing selected: nothing happens
    EXPECT_EQ(window->drawMode(), 0);
    EXPECT_TRUE(script.toasts.isEmpty());
    copy->trigger(); // copying an empty selection still tells so
    EXPECT_EQ(script.toasts, QStringList{QStringLiteral("已复制!")});

    // Every lamp of port 0 is selected through its scene item, since the transform commands act on
    // the scene selection.
    for (int i = 0; i < window->scene()->model()->port(0).lamps.size(); ++i)
        window->scene()->lampItem(0, i)->setSelected(true);
    rotate->trigger();
    EXPECT_EQ(script.toasts.last(), QStringLiteral("按空格键旋转!"));
    EXPECT_EQ(window->drawMode(), 3);
    EXPECT_EQ(window->scene()->model()->drawMode(), 3);
    // Copying while in rotate mode does nothing, so the toast count stays at 2.
    copy->trigger(); // only in idle mode
    EXPECT_EQ(script.toasts.size(), 2);
    // Space turns the held lamps a quarter turn, and the click at (105, 105) snaps to (100, 100):
    // the row becomes a column at x 100 running down in steps of 10.
    ViewInput::key(*window->mainView(), Qt::Key_Space);
    ViewInput::click(*window->mainView(), QPointF(105, 105));
    EXPECT_EQ(positions(*window, 0), (Points{{100, 100}, {100, 110}, {100, 120}}));
    EXPECT_EQ(window->drawMode(), 0);

    // Lamps hidden for the move lost their selection; they are chosen again.
    for (int i = 0; i < window->scene()->model()->port(0).lamps.size(); ++i)
        window->scene()->lampItem(0, i)->setSelected(true);
    mirrorV->trigger();
    EXPECT_EQ(script.toasts.last(), QStringLiteral("按空格键垂直镜像!"));
    EXPECT_EQ(window->drawMode(), 4);
    // Escape ends the mirror mode and shows the hidden lamps again without changing them.
    ViewInput::key(*window->mainView(), Qt::Key_Escape);
    EXPECT_EQ(window->drawMode(), 0);
    EXPECT_TRUE(window->scene()->lampItem(0, 0)->isVisible());
    for (int i = 0; i < window->scene()->model()->port(0).lamps.size(); ++i)
        window->scene()->lampItem(0, i)->setSelected(true);
    mirrorH->trigger();
    EXPECT_EQ(script.toasts.last(), QStringLiteral("按空格键水平镜像!"));
    EXPECT_EQ(window->drawMode(), 5);
    // Finishing a mirror mode with no click restores the lamps, visible and where they were.
    window->onMenuFinish(); // the finish command puts the lamps back
    EXPECT_EQ(window->drawMode(), 0);
    EXPECT_TRUE(window->scene()->lampItem(0, 2)->isVisible());
    EXPECT_EQ(positions(*window, 0), (Points{{100, 100}, {100, 110}, {100, 120}}));
}

// A port turned and placed has its label beside its first lamp, where opening the saved
// project puts it, and not at the lamp's old place with a leader across the canvas.
TEST_F(MainWindowEditingTest, ARotatedPortsLabelStandsBesideItsFirstLamp)
{
    auto window = shownWindow(1, 8);
    // Port 3 of control 1 is global port 2; the three lamps are selected through its menu entry.
    place(*window, 2, {{0, 0}, {10, 0}, {20, 0}});
    menuOn(*window, portRow(*window, 1, 3), QStringLiteral("选中端口"));
    window->findChild<QAction*>(QStringLiteral("actionactionactionRotate90"))->trigger();
    ASSERT_EQ(window->drawMode(), 3);
    ViewInput::key(*window->mainView(), Qt::Key_Space);
    // The rotated column is placed with its first lamp at (50, 100), the click at (55, 105)
    // snapped.
    ViewInput::click(*window->mainView(), QPointF(55, 105));
    ASSERT_EQ(positions(*window, 2), (Points{{50, 100}, {50, 110}, {50, 120}}));

    const QString project = m_dir.filePath(QStringLiteral("turned.dotj"));
    // The project is saved and opened in a fresh window, whose label and link must match the
    // edited window's.
    ASSERT_TRUE(window->saveProjectFile(project, false));
    auto opened = makeWindow();
    ASSERT_TRUE(opened->loadProjectFile(project));
    const myScene& placed = *window->scene();
    const myScene& fresh = *opened->scene();
    EXPECT_EQ(placed.portText(2)->pos(), fresh.portText(2)->pos());
    // The label stands 10 up and 10 left of the first lamp, and the link runs from (45, 95) to
    // (55, 105).
    EXPECT_EQ(placed.portText(2)->pos(), QPointF(40, 90));
    EXPECT_TRUE(placed.portText(2)->isVisible());
    EXPECT_EQ(placed.linkItem(2, 0)->linkLine(), fresh.linkItem(2, 0)->linkLine());
    EXPECT_EQ(placed.linkItem(2, 0)->linkLine(), QLineF(45, 95, 55, 105));
}

TEST_F(MainWindowEditingTest, ViewCommandsZoomLocateAndNumber)
{
    auto window = shownWindow(1, 8);
    myGraphicsView& view = *window->mainView();
    // Each zoom step changes the factor by 0.2: one step in goes from 2.4 to 2.6, and two steps
    // out reach 2.2, which the scene's scale follows.
    window->findChild<QAction*>(QStringLiteral("actionactionZoomIn"))->trigger();
    EXPECT_NEAR(view.zoomFactor(), 2.6, 1e-6);
    window->findChild<QAction*>(QStringLiteral("actionactionZoomOut"))->trigger();
    window->findChild<QAction*>(QStringLiteral("actionactionZoomOut"))->trigger();
    EXPECT_NEAR(view.zoomFactor(), 2.2, 1e-6);
    EXPECT_NEAR(window->scene()->zoomScale(), 2.2, 1e-6);
    window->findChild<QAction*>(QStringLiteral("actionactionRestroeZoom"))->trigger();
    // Restoring goes back to 2.4 held as a float, so the comparison uses that float's value as a
    // double.
    EXPECT_EQ(view.zoomFactor(), static_cast<double>(2.4f));

    place(*window, 3, {{500, 400}, {510, 400}});
    view.setZoomFactor(1.0);
    view.applyZoom();
    // Locating a port restores the default zoom and centres the view on its lamps. Their midpoint
    // is (505, 405), checked within 1.
    menuOn(*window, portRow(*window, 1, 4), QStringLiteral("定位端口"));
    EXPECT_EQ(view.zoomFactor(), 2.4);
    const QPointF centre = view.mapToScene(view.viewport()->rect().center());
    EXPECT_NEAR(centre.x(), 505, 1);
    EXPECT_NEAR(centre.y(), 405, 1);

    QAction* numbers = window->findChild<QAction*>(QStringLiteral("actionshowOrHideNum"));
    // The number command toggles: the first trigger hides lamp numbers and the second shows them
    // again.
    numbers->trigger();
    EXPECT_FALSE(window->scene()->lampItem(3, 0)->showNumber());
    numbers->trigger();
    EXPECT_TRUE(window->scene()->lampItem(3, 0)->showNumber());

    // A press in the overview centres the editing view there.
    myGraphicsViewPrev& preview = *window->previewView();
    // The press goes slightly off the centre of the overview, so the editing view has to move to a
    // point it was not already showing.
    const QPoint at = preview.viewport()->rect().center() + QPoint(3, 2);
    const QPointF target = preview.mapToScene(at);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at),
                      QPointF(preview.viewport()->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The event is sent straight to the preview's viewport, the widget that receives mouse
    // presses.
    QApplication::sendEvent(preview.viewport(), &press);
    const QPointF now = view.mapToScene(view.viewport()->rect().center());
    EXPECT_NEAR(now.x(), target.x(), 1);
    EXPECT_NEAR(now.y(), target.y(), 1);
}

TEST_F(MainWindowEditingTest, BackgroundPictureCommands)
{
    auto window = shownWindow(1, 8);
    // An 80 x 40 white PNG is written under the test directory to serve as a picture.
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = m_dir.filePath(QStringLiteral("pictures/hall.png"));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("pictures"))));
    ASSERT_TRUE(image.save(path));
    QAction* add = window->findChild<QAction*>(QStringLiteral("actionbackPicture"));
    QAction* lock = window->findChild<QAction*>(QStringLiteral("actionlockBackPicture"));

    // With no file names scripted the file dialog counts as cancelled and nothing is added.
    add->trigger(); // the dialog cancelled
    EXPECT_TRUE(window->scene()->backgroundPictures().isEmpty());
    script.fileNames = {path};
    add->trigger();
    EXPECT_EQ(script.asked.last(), QStringLiteral("选择图像|Images(*.jpg *.png *.bmp)"));
    ASSERT_EQ(window->scene()->backgroundPictures().size(), 1);
    UICanvasImageItem* picture = window->scene()->backgroundPictures().first();
    EXPECT_EQ(picture->itemSize(), QSize(80, 40));
    EXPECT_TRUE(picture->flags() & QGraphicsItem::ItemIsSelectable);

    // The lock action is checkable: checking it makes every picture unselectable, and pictures
    // added while it is checked start unselectable.
    lock->trigger(); // checked: locked
    EXPECT_FALSE(picture->flags() & QGraphicsItem::ItemIsSelectable);
    script.fileNames = {path};
    add->trigger(); // added while locked: locked too
    EXPECT_FALSE(window->scene()->backgroundPictures().last()->flags() & QGraphicsItem::ItemIsSelectable);
    lock->trigger();
    EXPECT_TRUE(picture->flags() & QGraphicsItem::ItemIsSelectable);

    // With one of the two pictures selected, the delete command leaves one.
    picture->setSelected(true);
    window->onDelBkPicTigger();
    EXPECT_EQ(window->scene()->backgroundPictures().size(), 1);
}

// A picture that cannot be used is refused with its name and adds nothing: one whose header
// asks for more pixels than an output needs is not decoded, and a FIFO in a picture's place
// is never waited for.
TEST_F(MainWindowEditingTest, ABackgroundPictureThatCannotBeUsedIsRefusedByName)
{
    auto window = shownWindow(1, 8);
    QAction* add = window->findChild<QAction*>(QStringLiteral("actionbackPicture"));
    // Builds a case's file maker that writes the given bytes; it succeeds only when the file opens
    // and every byte is written.
    const auto bytes = [](const QByteArray& contents) {
        return [contents](const QString& p) {
            QFile file(p);
            return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
        };
    };
    // Each case builds a file at the same path and gives a text that the error details must
    // contain.
    const struct
    {
        const char* what;
        std::function<bool(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"a 30000 x 30000 header", bytes(pngHeaderOnly(30000, 30000)), "30000 x 30000"},
        {"a file too large for a picture",
         [](const QString& p) { return makeSparseFile(p, PictureFile::MaxFileBytes + 1); }, "picture"},
        {"missing", [](const QString&) { return true; }, "does not exist"},
        {"a FIFO", [](const QString& p) { return makeFifo(p); }, "FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = m_dir.filePath(QStringLiteral("plan.png"));
        // The previous case's file is removed first, so the missing case really has no file.
        QFile::remove(path);
        ASSERT_TRUE(c.make(path));
        script.fileNames = {path};
        add->trigger();
        EXPECT_TRUE(window->scene()->backgroundPictures().isEmpty());
        ASSERT_FALSE(script.details.isEmpty());
        EXPECT_EQ(script.information.last(), QStringLiteral("图像无法读取!"));
        EXPECT_TRUE(script.details.last().contains(path) &&
                    script.details.last().contains(QLatin1String(c.reason)))
            << script.details.last().toStdString();
        // The details are cleared after each case, so the emptiness check applies only to the next
        // case's own message.
        script.details.clear();
    }
}

TEST_F(MainWindowEditingTest, CanvasResizeCommand)
{
    auto window = shownWindow(1, 8);
    // The dialog deletes 5 columns at both left and right and adds 7 rows at the top.
    whenDialogOpens([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("画布调整"));
        EXPECT_TRUE(child<QRadioButton>(d, "radioButton_R")->isChecked());
        child<QRadioButton>(d, "radioButton_LR")->setChecked(true);
        child<QRadioButton>(d, "radioButton_H_DEL")->setChecked(true);
        child<QSpinBox>(d, "spinBox_H")->setValue(5);
        child<QRadioButton>(d, "radioButton_T")->setChecked(true);
        child<QSpinBox>(d, "spinBox_V")->setValue(7);
        pressOk(d);
    });
    window->findChild<QAction*>(QStringLiteral("actionCanvasResize"))->trigger();
    // The numbers match a 200 x 200 canvas at (-1000, -1000) with 10-unit cells. Columns become
    // 200 - 5 - 5 = 190 and startX moves to -1000 + 50 = -950. Rows become 200 + 7 = 207 and
    // startY to -1000 - 70 = -1070.
    EXPECT_EQ(window->canvasH(), 190);
    EXPECT_EQ(window->canvasV(), 207);
    EXPECT_EQ(window->scene()->model()->canvas().startX, -950);
    EXPECT_EQ(window->scene()->model()->canvas().startY, -1070);
    EXPECT_EQ(window->scene()->sceneRect(), QRectF(-1900, -2140, 7600, 8280));
}

TEST_F(MainWindowEditingTest, TreeSelectionMarksInIdleModeAndBlanksTheOldPort)
{
    // The fake backend sends into this wire, so the frames the live output sends can be read back.
    FakeWire wire;
    auto window =
        shownWindow(2, 12, std::make_unique<FakeBackend>(wire, QList<CaptureDeviceInfo>{device("eth0", "")}));
    place(*window, 13, {{0, 0}, {10, 0}});
    place(*window, 2, {{0, 30}});
    // Global port 13, control 2 port 2 with 12 ports each, starts as current so that changing it
    // has something to blank.
    window->scene()->model()->setCurrentPort(13);
    window->liveOutput().tick(); // opens the adapter
    ASSERT_TRUE(window->liveOutput().waitForSendTask(20000));
    // Frames sent while the adapter was opening are dropped, so only frames caused by the
    // selection are checked.
    wire.sent.clear();

    // Selecting control 1 port 3 makes global port 2 current in idle mode and marks its lamps.
    choose(*window, portRow(*window, 1, 3)); // global port 2
    EXPECT_EQ(window->scene()->model()->currentPort(), 2);
    EXPECT_EQ(window->scene()->lampItem(2, 0)->status(), LampStatus::CurrentPort);
    EXPECT_EQ(window->scene()->lampItem(13, 0)->status(), LampStatus::Normal);
    ASSERT_TRUE(waitUntil([&] { return !window->liveOutput().portBlankingPending(); }));
    ASSERT_TRUE(window->liveOutput().waitForSendTask(20000));
    ASSERT_GE(wire.sent.size(), 2u);
    // Reads a big-endian 16-bit value from bytes 50 and 51 of each of the first two frames and
    // expects the old port number, 13.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(wire.sent[i][42 + 8] << 8 | wire.sent[i][42 + 9], 13); // the old port, blanked
    EXPECT_TRUE(window->liveOutput().sendTimerActive());

    // A control row names no port; in manual drawing nothing is marked.
    choose(*window, controlRow(*window, 2));
    EXPECT_EQ(window->scene()->model()->currentPort(), 2);
    // Manual drawing on control 2 port 2 makes global port 13 current; while it lasts, choosing a
    // tree row neither moves the current port nor marks lamps.
    menuOn(*window, portRow(*window, 2, 2), QStringLiteral("手动布线"));
    EXPECT_EQ(window->scene()->model()->currentPort(), 13);
    choose(*window, portRow(*window, 1, 3));
    EXPECT_EQ(window->scene()->model()->currentPort(), 13);
    EXPECT_EQ(window->scene()->lampItem(2, 0)->status(), LampStatus::Normal);
}

TEST_F(MainWindowEditingTest, TheStatusBarShowsTheCursorCellWhenAsked)
{
    // The option is written to the config file before the window is built, so the window reads it
    // at startup.
    QSettings(configFile(), QSettings::IniFormat).setValue(QStringLiteral("main/bShowCusorPosition"), true);
    auto window = shownWindow(1, 8);
    // With the canvas at -1000 and 10-unit cells, the cursor at (25, 35) lies in cell (1025 / 10,
    // 1035 / 10), truncated to (102, 103).
    window->scene()->model()->setCanvas(-1000, -1000, 200, 200);
    ViewInput::moveTo(*window->mainView(), QPointF(25, 35));
    const QList<QLabel*> labels = window->statusBar()->findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels)
        texts.append(label->text());
    // Every status bar label is searched, since the test does not depend on which label shows the
    // position.
    EXPECT_TRUE(texts.contains(QStringLiteral("当前位置: 102,103")))
        << texts.join(QLatin1Char(',')).toStdString();
}

TEST_F(MainWindowEditingTest, EveryEditAndViewCommandIsEnabled)
{
    auto window = makeWindow();
    // Each action is looked up by its object name; ASSERT stops at the first missing one, naming
    // it.
    for (const char* name :
         {"actionactionNewProject", "actionactionZoomIn", "actionactionZoomOut", "actionactionRestroeZoom",
          "actionbackPicture", "actionlockBackPicture", "actionCanvasResize", "actionshowOrHideNum",
          "actionshow_only_select", "actionactionactionCopySelected", "actionactionactionRotate90",
          "actionactionactionMirrorH", "actionactionactionMirrorV", "actionlightSetting",
          "actionframerateSetting", "actionsoftware_setting"}) {
        QAction* action = window->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->isEnabled()) << name;
    }
}

TEST(PelmarkDialogs, AutomaticWiringFlagsFollowEveryClick)
{
    AutoDrawDialog dialog;
    auto* rightBottom = dialog.findChild<QRadioButton*>(QStringLiteral("radioButtonRightBottom"));
    auto* rightTop = dialog.findChild<QRadioButton*>(QStringLiteral("radioButtonRightTop"));
    auto* rows = dialog.findChild<QRadioButton*>(QStringLiteral("radioButtonH"));
    auto* columns = dialog.findChild<QRadioButton*>(QStringLiteral("radioButtonV"));
    auto* cross = dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxCross"));
    auto* preview = dialog.findChild<prevLable*>(QStringLiteral("labelPic"));
    ASSERT_TRUE(rightBottom && rightTop && rows && columns && cross && preview);
    // A new dialog reports flags 6. Choosing right bottom, columns and cross gives 9 and start
    // corner 3, and the preview label follows the same flags.
    EXPECT_EQ(dialog.flags(), 6);

    rightBottom->click();
    columns->click();
    cross->setChecked(true);
    EXPECT_EQ(dialog.flags(), 9);
    EXPECT_EQ(dialog.startCorner(), 3);
    EXPECT_EQ(preview->flags(), 9);

    AutoDrawDialog reopened;
    // setValues with flags 9 checks the same right-bottom, columns and cross controls, so the
    // flags round-trip.
    reopened.setValues(9, 4, 5, 1, 2);
    EXPECT_TRUE(reopened.findChild<QRadioButton*>(QStringLiteral("radioButtonRightBottom"))->isChecked());
    EXPECT_TRUE(reopened.findChild<QRadioButton*>(QStringLiteral("radioButtonV"))->isChecked());
    EXPECT_TRUE(reopened.findChild<QCheckBox*>(QStringLiteral("checkBoxCross"))->isChecked());
    EXPECT_EQ(reopened.flags(), 9);

    // The first dialog keeps following clicks: without cross, right top gives 10, and switching to
    // rows gives 4.
    cross->setChecked(false);
    rightTop->click();
    EXPECT_EQ(dialog.flags(), 10);
    rows->click();
    EXPECT_EQ(dialog.flags(), 4);

    // The sizes are taken on OK only.
    reopened.findChild<QSpinBox*>(QStringLiteral("spinBoxHDots"))->setValue(40);
    EXPECT_EQ(reopened.dotsAcross(), 4);
    pressOk(reopened);
    EXPECT_EQ(reopened.dotsAcross(), 40);
    EXPECT_EQ(reopened.dotsDown(), 5);
    EXPECT_EQ(reopened.columnGap(), 1);
    EXPECT_EQ(reopened.rowGap(), 2);
}

TEST(PelmarkDialogs, ThePreviewPictureShowsTheWiringOrder)
{
    prevLable preview;
    // The preview draws a 200 x 200 picture; these tests check only single pixel colours.
    const QImage leftTop = preview.picture().toImage();
    EXPECT_EQ(leftTop.size(), QSize(200, 200));
    EXPECT_EQ(leftTop.pixelColor(5, 5), QColor(192, 192, 192));
    EXPECT_EQ(leftTop.pixelColor(56, 26), QColor(70, 21, 12)); // the start square at (60, 30)
    EXPECT_EQ(leftTop.pixelColor(90, 30), QColor(0, 0, 0));    // the first row
    EXPECT_EQ(leftTop.pixelColor(90, 40), QColor(192, 192, 192));
    // Flags 0 moves the start square from (60, 30) to (120, 90), and the old spot shows the
    // background colour.
    preview.setFlags(0); // right bottom, rows
    const QImage rightBottom = preview.picture().toImage();
    EXPECT_EQ(rightBottom.pixelColor(56, 26), QColor(192, 192, 192));
    EXPECT_EQ(rightBottom.pixelColor(124, 94), QColor(70, 21, 12)); // the start square at (120, 90)
}

TEST(PelmarkDialogs, CanvasResizeReturnsSidesAndActionsAlsoWithoutCounts)
{
    CanvasResizeDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("画布调整"));
    dialog.findChild<QRadioButton*>(QStringLiteral("radioButton_L"))->setChecked(true);
    dialog.findChild<QRadioButton*>(QStringLiteral("radioButton_V_DEL"))->setChecked(true);
    // The outputs start at -1 so the test can tell that values() writes all six, counts included,
    // even when no counts were entered.
    int hSide = -1;
    int hAction = -1;
    int columns = -1;
    int vSide = -1;
    int vAction = -1;
    int rows = -1;
    dialog.values(hSide, hAction, columns, vSide, vAction, rows);
    // Left with delete for columns gives side 0, action 0; the vertical choice gives side 1,
    // action 1; both counts come back 0.
    EXPECT_EQ(hSide, 0);
    EXPECT_EQ(hAction, 0);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(vSide, 1);
    EXPECT_EQ(vAction, 1);
    EXPECT_EQ(rows, 0);
}
