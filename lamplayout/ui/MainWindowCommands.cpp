// The main window's new-project, edit and view commands.

#include "MainWindow.h"

#include "CanvasResize.h"
#include "LayoutModel.h"
#include "NewPorjectDialog.h"
#include "Ui_MainWindow.h"
#include "myGraphicsView.h"
#include "myGraphicsViewPrev.h"
#include "myScene.h"

#include <QAction>
#include <QComboBox>

// The lamp-type list is rebuilt from m_lampTypes each time, so the dialog offers whatever types
// were last read; a cancelled dialog leaves the open layout untouched.
void MainWindow::on_actionactionNewProject_triggered()
{
    NewPorjectDialog dialog(this);
    QStringList names;
    for (const LampTypeRecord& type : m_lampTypes)
        names.append(type.name);
    dialog.setLampTypes(names);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_lampType = dialog.lampType();
    ui->comboBoxLamp->setCurrentText(m_lampType);
    // Dot counts pass through CanvasResize::boundedCells first; with start factor -10 the model
    // canvas starts at -10 times each size (h = 100 gives -1000), while startProject sets the
    // scene rect to -20h..20h. The start-up dialog path passes -5 instead.
    startProject(dialog.controls(), static_cast<int>(dialog.portsPerControl()),
                 CanvasResize::boundedCells(dialog.hDots()), CanvasResize::boundedCells(dialog.vDots()), -10);
    // The zoom is applied again and the preview refitted because startProject has just replaced
    // the scene rect.
    ui->graphicsView->applyZoom();
    ui->graphicsViewPrev->refit();
    ui->graphicsView->centerOn(0, 0);
    repaintView();
}

void MainWindow::on_actionactionactionCopySelected_triggered()
{
    // Copying only works in Idle mode; while drawing or moving the command does nothing and shows
    // no toast.
    if (m_model->drawMode() != LayoutModel::Idle)
        return;
    m_scene->collectSelection();
    showToast(QStringLiteral("已复制!"), QStringLiteral("提示"), 1000);
}

// Returns true only when a move mode was entered; it refuses when not Idle or when
// collectSelectionForMove returns true. The three transform commands ignore the result.
bool MainWindow::toastAndMove(const QString& notice, int drawMode)
{
    if (m_model->drawMode() != LayoutModel::Idle || m_scene->collectSelectionForMove())
        return false;
    showToast(notice, QStringLiteral("提示"), 1000);
    // The three move modes set here are the ones returnToIdle recognises, by their enum range, to
    // restore the moved lamps.
    m_model->setDrawMode(drawMode);
    return true;
}

void MainWindow::on_actionactionactionRotate90_triggered()
{
    toastAndMove(QStringLiteral("按空格键旋转!"), LayoutModel::MoveRotate);
}

void MainWindow::on_actionactionactionMirrorV_triggered()
{
    toastAndMove(QStringLiteral("按空格键垂直镜像!"), LayoutModel::MoveMirrorVertical);
}

void MainWindow::on_actionactionactionMirrorH_triggered()
{
    toastAndMove(QStringLiteral("按空格键水平镜像!"), LayoutModel::MoveMirrorHorizontal);
}

void MainWindow::on_actionactionZoomIn_triggered()
{
    ui->graphicsView->zoomIn();
}

void MainWindow::on_actionactionZoomOut_triggered()
{
    ui->graphicsView->zoomOut();
}

void MainWindow::on_actionactionRestroeZoom_triggered()
{
    ui->graphicsView->restoreZoom();
}

void MainWindow::on_actionshowOrHideNum_triggered()
{
    // Reads the action's checked state, which has already toggled by the time the slot runs.
    m_scene->setShowNumbers(numbersShown());
    repaintView();
}

void MainWindow::on_actionbackPicture_triggered()
{
    const QString path = m_prompter->openFileName(this, QStringLiteral("选择图像"), m_pictureDir,
                                                  QStringLiteral("Images(*.jpg *.png *.bmp)"));
    if (path.isEmpty())
        return;
    // Keeps the folder as the text before the last '/', e.g. "/data/pics/a.png" gives
    // "/data/pics"; with no '/' Qt's left(-1) returns the whole path.
    m_pictureDir = path.left(path.lastIndexOf(QLatin1Char('/')));
    QString error;
    if (!m_scene->addBackgroundPicture(path, &error)) {
        m_prompter->information(this, QStringLiteral("提示"), QStringLiteral("图像无法读取!"), error);
        return;
    }
    // A new picture takes the current lock state, so a locked layout does not get an editable
    // picture.
    m_scene->setBackgroundPicturesEditable(!ui->actionlockBackPicture->isChecked());
    // All layers are invalidated so the cached background layer is redrawn with the new picture.
    m_scene->invalidate(m_scene->sceneRect(), QGraphicsScene::AllLayers);
    ui->graphicsView->centerOn(0, 0);
    repaintView();
}

void MainWindow::on_actionlockBackPicture_triggered()
{
    m_scene->setBackgroundPicturesEditable(!ui->actionlockBackPicture->isChecked());
    repaintView();
}
