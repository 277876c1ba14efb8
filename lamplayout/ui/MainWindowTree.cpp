// The main window's controller tree and drawing commands: the tree's menus, manual and
// automatic drawing, clearing, copying and pasting ports and controls, the answers to the
// scene's signals, the start-up project and the canvas resize.

#include "MainWindow.h"

#include "AutoDrawDialog.h"
#include "CanvasGeometry.h"
#include "CanvasResize.h"
#include "CanvasResizeDialog.h"
#include "Lamp.h"
#include "LayoutModel.h"
#include "LiveOutput.h"
#include "NewPorjectDialog.h"
#include "PelmarkLog.h"
#include "Ui_MainWindow.h"
#include "myGraphicsView.h"
#include "myGraphicsViewPrev.h"
#include "myScene.h"
#include "myTreeView.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTimer>

myGraphicsView* MainWindow::mainView() const
{
    return ui->graphicsView;
}

myGraphicsViewPrev* MainWindow::previewView() const
{
    return ui->graphicsViewPrev;
}

myTreeView* MainWindow::treeView() const
{
    return ui->treeView;
}

bool MainWindow::startupProjectPending() const
{
    // The start-up project dialog is still waiting while the delay timer is active.
    return m_delayTimer->isActive();
}

bool MainWindow::treeIndexValid() const
{
    return ui->treeView->currentIndex().isValid();
}

bool MainWindow::numbersShown() const
{
    return ui->actionshowOrHideNum->isChecked();
}

void MainWindow::repaintView()
{
    ui->graphicsView->viewport()->update();
}

// Any mode may call this: for the three move modes, which lie between MoveRotate and
// MoveMirrorHorizontal in the enum, the moved lamps are restored before the model goes Idle.
void MainWindow::returnToIdle()
{
    m_nDrawMode = 0;
    const int mode = m_model->drawMode();
    if (mode >= LayoutModel::MoveRotate && mode <= LayoutModel::MoveMirrorHorizontal)
        m_model->restoreMovedLamps();
    m_model->setDrawMode(LayoutModel::Idle);
    // Number display is set again from the action, as a mode may have changed what the scene
    // shows.
    m_scene->setShowNumbers(numbersShown());
    repaintView();
}

void MainWindow::onDelBkPicTigger()
{
    m_scene->deleteSelectedBackgroundPictures();
}

void MainWindow::onCopyTigger()
{
    m_scene->collectSelection();
    showToast(QStringLiteral("已复制!"), QStringLiteral("提示"), 1000);
}

// The frame rate is ignored.
void MainWindow::onChangeFrameRate(int) {}

void MainWindow::onTreeviewDoubleClick(const QModelIndex& index)
{
    onShowDrawMenu(index);
}

void MainWindow::onTreeviewMenuRequested(const QPoint& pos)
{
    onShowDrawMenu(ui->treeView->indexAt(pos));
}

void MainWindow::onGraphicsviewMenuRequested(const QPoint&)
{
    // Shows an information prompt with a title and empty text.
    m_prompter->information(this, QStringLiteral("手动布线"), QString(), QString());
}

void MainWindow::onTreeviewCurrentRowChanged()
{
    followTreeSelection();
}

void MainWindow::followTreeSelection()
{
    const int oldControl = m_nCurControl;
    const int oldPort = m_nCurPort;
    // m_nCurControl and m_nCurPort are updated even when nothing else follows below.
    portFromTreeSelection(m_nCurControl, m_nCurPort);
    // Nothing changes while drawing, or when the same port is selected again.
    if ((m_nCurControl == oldControl && m_nCurPort == oldPort) || m_nDrawMode != 0)
        return;
    // A control row names no port: the current port stays (it would otherwise be the
    // previous control's last port).
    if (m_nCurPort < 1)
        return;
    const int p = currentTreePort();
    // The live output blanks the port before the model's current port changes; the same order is
    // used wherever a port changes.
    m_live->blankPortBeforeChange(p);
    m_model->markCurrentPort(p);
    repaintView();
}

void MainWindow::on_treeView_clicked(const QModelIndex&)
{
    followTreeSelection();
}

void MainWindow::onShowDrawMenu(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The tree selection decides the menu: a nonzero port gives port commands, port 0 (a control
    // row) gives control commands.
    portFromTreeSelection(m_nCurControl, m_nCurPort);
    QMenu menu(this);
    const QIcon desktop = style()->standardIcon(QStyle::SP_DesktopIcon);
    const auto add = [this, &menu](const QIcon& icon, const QString& text, void (MainWindow::*slot)()) {
        QAction* action = menu.addAction(icon, text);
        // Shortcuts are cleared so the menu items show no key text.
        action->setShortcut(QKeySequence());
        connect(action, &QAction::triggered, this, slot);
    };
    if (m_nCurPort != 0) {
        add(style()->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("手动布线"),
            &MainWindow::onMenuDrawManual);
        add(desktop, QStringLiteral("自动布线"), &MainWindow::onMenuDrawAuto);
        add(desktop, QStringLiteral("清除布线"), &MainWindow::onMenuDrawDelDots);
        menu.addSeparator();
        add(desktop, QStringLiteral("选中端口"), &MainWindow::onMenuPortSelect);
        add(desktop, QStringLiteral("端口复制"), &MainWindow::onMenuPortCopy);
        add(desktop, QStringLiteral("追加粘贴"), &MainWindow::onMenuPaste);
        menu.addSeparator();
        add(desktop, QStringLiteral("定位端口"), &MainWindow::onMoveToPort);
    } else {
        add(desktop, QStringLiteral("增加控制器"), &MainWindow::onMenuAddControl);
        menu.addSeparator();
        add(desktop, QStringLiteral("清除布线"), &MainWindow::onMenuDrawDelPortDots);
        menu.addSeparator();
        add(desktop, QStringLiteral("复制控制器"), &MainWindow::onMenuControlCopy);
        add(desktop, QStringLiteral("追加粘贴到控制器"), &MainWindow::onMenuControlPause);
        add(desktop, QStringLiteral("覆盖粘贴到控制器"), &MainWindow::onMenuControlPause2);
    }
    // Runs modally at the mouse position; the chosen action's slot runs through the connection
    // made above.
    menu.exec(QCursor::pos());
}

void MainWindow::onMenuDrawManual()
{
    if (!treeIndexValid())
        return;
    // An ongoing mode is left first, so lamps in a pending move go back before manual drawing
    // starts.
    if (m_nDrawMode != 0)
        returnToIdle();
    m_nDrawMode = 1;
    const int p = currentTreePort();
    m_live->blankPortBeforeChange(p);
    // All lamp states are cleared before the port becomes current, so only the drawn port stands
    // out.
    m_model->setAllStatus(false);
    m_model->setCurrentPort(p);
    m_model->setDrawMode(LayoutModel::ManualDrawing);
    repaintView();
}

void MainWindow::onMenuDrawAuto()
{
    if (!treeIndexValid())
        return;
    AutoDrawDialog dialog(this);
    // The dialog opens with the last values; new values are stored only if it is accepted.
    dialog.setValues(m_autoFlags, m_autoPointsAcross, m_autoPointsDown, m_autoGapX, m_autoGapY);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_nDrawMode = 2;
    const int p = currentTreePort();
    m_live->blankPortBeforeChange(p);
    m_autoFlags = dialog.flags();
    m_autoPointsAcross = dialog.dotsAcross();
    m_autoPointsDown = dialog.dotsDown();
    m_autoGapX = dialog.columnGap();
    m_autoGapY = dialog.rowGap();
    // Both gaps are passed as one more than entered, so a gap of 0 arrives as 1.
    m_scene->buildGridPattern(m_autoPointsAcross, m_autoPointsDown, m_autoGapX + 1, m_autoGapY + 1,
                              m_autoFlags);
    m_model->setAllStatus(false);
    m_model->setCurrentPort(p);
    // Auto drawing places the built pattern through the same PasteToPort mode that pasting uses;
    // m_nDrawMode 2 is shared too.
    m_model->setDrawMode(LayoutModel::PasteToPort);
    repaintView();
}

void MainWindow::onMenuDrawDelDots()
{
    if (!treeIndexValid())
        return;
    const QMessageBox::StandardButton answer = m_prompter->question(
        this, QStringLiteral("删除端口所有点"),
        QStringLiteral("确定要删除控制器%1端口%2所有点?").arg(m_nCurControl).arg(m_nCurPort),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    m_nDrawMode = 0;
    const int p = currentTreePort();
    m_live->blankPortBeforeChange(p);
    m_model->setCurrentPort(p);
    m_model->setDrawMode(LayoutModel::Idle);
    // The range is inclusive, so this clears only port p.
    m_model->clearPorts(p, p);
    repaintView();
}

void MainWindow::onMenuDrawDelPortDots()
{
    if (!treeIndexValid())
        return;
    const QMessageBox::StandardButton answer = m_prompter->question(
        this, QStringLiteral("删除控制器所有点"),
        QStringLiteral("确定要删除控制器%1所有点,删除后不可撤销,是否继续?").arg(m_nCurControl),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    m_nDrawMode = 0;
    m_model->setDrawMode(LayoutModel::Idle);
    // Control c's ports run from (c - 1) * ppc to c * ppc - 1 inclusive: control 2 with 8 ports
    // clears 8 to 15.
    m_model->clearPorts((m_nCurControl - 1) * m_nPortsPerControl, m_nCurControl * m_nPortsPerControl - 1);
    repaintView();
}

void MainWindow::onMenuAddControl()
{
    const QMessageBox::StandardButton answer =
        m_prompter->question(this, QStringLiteral("增加控制器"),
                             QStringLiteral("添加一台控制器，类型为%1端口?").arg(m_nPortsPerControl),
                             QMessageBox::Yes | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return;
    // The tree and the model each grow by one control, so their port counts keep matching.
    ui->treeView->appendControls(1, m_nPortsPerControl);
    m_model->addControls(1, m_nPortsPerControl);
}

void MainWindow::onMenuFinish()
{
    returnToIdle();
}

void MainWindow::onMenuPortSelect()
{
    portFromTreeSelection(m_nCurControl, m_nCurPort);
    returnToIdle();
    const int p = currentTreePort();
    m_live->blankPortBeforeChange(p);
    m_model->selectPortExclusive(p);
    repaintView();
}

void MainWindow::onMenuPortCopy()
{
    portFromTreeSelection(m_nCurControl, m_nCurPort);
    const int p = currentTreePort();
    // Copying is refused while drawing or for a port the model does not have.
    if (m_nDrawMode != 0 || !m_model->isValidPort(p))
        return;
    if (m_model->port(p).lamps.isEmpty()) {
        m_prompter->information(this, QStringLiteral("提示"), QStringLiteral("当前端口点数为0,未复制!"),
                                QString());
        return;
    }
    m_live->blankPortBeforeChange(p);
    m_model->selectPortExclusive(p);
    repaintView();
    showToast(QStringLiteral("已复制!"), QStringLiteral("提示"), 1000);
    // The port's lamps are selected exclusively first, so the collected selection holds only that
    // port.
    m_scene->collectSelection();
}

void MainWindow::onMenuPaste()
{
    // Pasting does not check the tree index and starts PasteToPort on the current tree port.
    m_nDrawMode = 2;
    const int p = currentTreePort();
    m_live->blankPortBeforeChange(p);
    m_model->setAllStatus(false);
    m_model->setCurrentPort(p);
    m_model->setDrawMode(LayoutModel::PasteToPort);
    repaintView();
}

void MainWindow::onMoveToPort()
{
    const int p = currentTreePort();
    if (!m_model->isValidPort(p) || m_model->port(p).lamps.isEmpty())
        return;
    // The zoom is only ever raised, to at least 2.4, before centring on the port's first lamp
    // item.
    if (ui->graphicsView->zoomFactor() < 2.4) {
        ui->graphicsView->setZoomFactor(2.4);
        ui->graphicsView->applyZoom();
    }
    ui->graphicsView->centerOn(m_scene->lampItem(p, 0));
}

void MainWindow::onMenuControlCopy()
{
    if (m_nDrawMode != 0)
        return;
    const int base = (m_nCurControl - 1) * m_nPortsPerControl;
    // A control row number of 0 gives a negative base; a control beyond the model's ports is also
    // refused.
    if (base < 0 || base + m_nPortsPerControl > m_model->portCount())
        return;
    int lamps = 0;
    for (int p = base; p < base + m_nPortsPerControl; ++p)
        lamps += m_model->port(p).lamps.size();
    if (lamps == 0) {
        m_prompter->information(this, QStringLiteral("提示"), QStringLiteral("当前控制器点数为0,未复制!"),
                                QString());
        return;
    }
    // Selecting the control's ports leaves its last port current.
    m_live->blankPortBeforeChange(base + m_nPortsPerControl - 1);
    for (int p = base; p < base + m_nPortsPerControl; ++p)
        m_model->selectPortItems(p);
    repaintView();
    showToast(QStringLiteral("已复制!"), QStringLiteral("提示"), 1000);
    // Control copies use collectSelectionWithSources where port copies use collectSelection.
    m_scene->collectSelectionWithSources();
}

void MainWindow::onMenuControlPause()
{
    m_nDrawMode = 6;
    const int base = (m_nCurControl - 1) * m_nPortsPerControl;
    m_live->blankPortBeforeChange(base);
    m_model->setAllStatus(false);
    // Pasting to a control starts at its first port, (c - 1) * ppc.
    m_model->setCurrentPort(base);
    m_model->setDrawMode(LayoutModel::PasteToControl);
    repaintView();
}

void MainWindow::onMenuControlPause2()
{
    m_nDrawMode = 6;
    const int base = (m_nCurControl - 1) * m_nPortsPerControl;
    // Overwrite paste clears the control's ports and then takes the append-paste path, which sets
    // m_nDrawMode again.
    m_model->clearPorts(base, base + m_nPortsPerControl - 1);
    onMenuControlPause();
}

void MainWindow::onUpdateDots(int nPortNum, int nDotCount)
{
    if (m_nPortsPerControl <= 0)
        return;
    // A global port number is split by ports per control: port 13 with 8 per control gives 1 and
    // 5.
    ui->treeView->setPortCount(nPortNum / m_nPortsPerControl, nPortNum % m_nPortsPerControl,
                               QString::number(nDotCount));
}

void MainWindow::onCurPosChanged(int nX, int nY)
{
    // The label is only updated while m_bShowCursorPos is set.
    if (m_bShowCursorPos)
        m_posLabel->setText(QStringLiteral("当前位置: %1,%2").arg(nX).arg(nY));
}

void MainWindow::onRecvPressPosition(const QPointF& point)
{
    ui->graphicsView->centerOn(point);
}

void MainWindow::startProject(int controls, int portsPerControl, int h, int v, int canvasStartFactor)
{
    m_nCanvasH = h;
    m_nCanvasV = v;
    setControlLayout(controls, portsPerControl);
    // The canvas starts at factor times each size; with h = 100 and factor -5 it starts at -500,
    // while the scene rect always runs from -20h to 20h.
    m_model->setCanvas(canvasStartFactor * h, canvasStartFactor * v, h, v);
    m_scene->setSceneRect(-20.0 * h, -20.0 * v, 40.0 * h, 40.0 * v);
    m_nDrawMode = 0;
    m_model->setDrawMode(LayoutModel::Idle);
    ui->graphicsView->centerOn(0, 0);
}

void MainWindow::onDelayTriggered()
{
    // The timer is stopped first so the dialog opens only once; nothing is opened when the window
    // is closing by signal.
    m_delayTimer->stop();
    if (m_bClosingBySignal)
        return;
    NewPorjectDialog dialog(this);
    QStringList names;
    for (const LampTypeRecord& type : m_lampTypes)
        names.append(type.name);
    dialog.setLampTypes(names);
    qCDebug(lcPelmarkWindow) << "new project dialog";
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_lampType = dialog.lampType();
    ui->comboBoxLamp->setCurrentText(m_lampType);
    startProject(dialog.controls(), static_cast<int>(dialog.portsPerControl()),
                 CanvasResize::boundedCells(dialog.hDots()), CanvasResize::boundedCells(dialog.vDots()), -5);
    repaintView();
    ui->graphicsViewPrev->refit();
}

void MainWindow::on_actionCanvasResize_triggered()
{
    CanvasResizeDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int hSide = 0;
    int hAction = 0;
    int columns = 0;
    int vSide = 0;
    int vAction = 0;
    int rows = 0;
    dialog.values(hSide, hAction, columns, vSide, vAction, rows);
    // The start is read from the model, but the sizes come from m_nCanvasH and m_nCanvasV.
    CanvasArea canvas{m_model->canvas().startX, m_model->canvas().startY, m_nCanvasH, m_nCanvasV};
    // The horizontal change is applied first and the vertical one to its result, so each changes
    // only its own axis.
    canvas = CanvasResize::resized(canvas, true, hSide, hAction, columns);
    canvas = CanvasResize::resized(canvas, false, vSide, vAction, rows);
    m_nCanvasH = canvas.hDots;
    m_nCanvasV = canvas.vDots;
    m_model->setCanvas(canvas.startX, canvas.startY, m_nCanvasH, m_nCanvasV);
    // As on import, the scene rect starts at twice the canvas start and is 40 units per cell.
    m_scene->setSceneRect(2.0 * canvas.startX, 2.0 * canvas.startY, 40.0 * m_nCanvasH, 40.0 * m_nCanvasV);
    repaintView();
    ui->graphicsViewPrev->refit();
}
