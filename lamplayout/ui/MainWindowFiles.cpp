// The main window's project file, its open, save and exit commands, and the .dot and CSV
// exports.

#include "MainWindow.h"

#include "AtomicFile.h"
#include "LayoutExports.h"
#include "LayoutModel.h"
#include "PelmarkLog.h"
#include "ProjectDigest.h"
#include "ProjectFile.h"
#include "ProjectSaveName.h"
#include "RegularFile.h"
#include "SelectPortUniNumDlg.h"
#include "SetDotOutputDialog.h"
#include "Ui_MainWindow.h"
#include "myGraphicsView.h"
#include "myGraphicsViewPrev.h"
#include "myScene.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>

namespace {

const QString kNoLampsToSave = QStringLiteral("未布点,请布点后在保存!");
const QString kNoLampsToExport = QStringLiteral("未布点,请布点后在导出!");

} // namespace

QString MainWindow::chooseSaveFile(const QString& filter)
{
    // Returns an empty string on cancel; the default folder changes only when a file was chosen.
    const QString chosen = m_prompter->saveFileName(this, QStringLiteral("保存"), m_defaultPath, filter);
    if (!chosen.isEmpty())
        m_defaultPath = QFileInfo(chosen).absolutePath();
    return chosen;
}

LayoutPorts MainWindow::takeLayout() const
{
    return m_model->layout();
}

ProjectFile::Project MainWindow::currentProject() const
{
    ProjectFile::Project project;
    const CanvasArea& canvas = m_model->canvas();
    project.canvasStartX = canvas.startX;
    project.canvasStartY = canvas.startY;
    project.canvasHDots = canvas.hDots;
    project.canvasVDots = canvas.vDots;
    project.portsPerControl = m_model->portsPerControl();
    project.ports = takeLayout();
    return project;
}

bool MainWindow::hasUnsavedChanges() const
{
    // A layout without lamps never counts as unsaved, whatever its digest.
    return m_model->hasLamps() && projectDigest(currentProject()) != m_savedProjectDigest;
}

bool MainWindow::saveProjectFile(const QString& path, bool showMessage, QString* errorOut)
{
    const ProjectFile::Project project = currentProject();
    QString error;
    // The digest is updated only on success, so a failed save leaves the layout marked unsaved.
    const bool written = writeFileAtomically(path, ProjectFile::write(project), &error);
    // errorOut receives whatever text writeFileAtomically left, also on success.
    if (errorOut)
        *errorOut = error;
    if (written)
        m_savedProjectDigest = projectDigest(project);
    else
        qCWarning(lcPelmarkWindow).noquote() << "project not written to" << path << ":" << error;
    if (showMessage) {
        if (written)
            m_prompter->information(this, QStringLiteral("保存工程"), QStringLiteral("保存完成!"), QString());
        else
            m_prompter->information(this, QStringLiteral("保存工程"), QStringLiteral("工程保存失败!"),
                                    tr("%1 could not be written: %2").arg(path, error));
    }
    return written;
}

bool MainWindow::loadProjectFile(const QString& path)
{
    // Only a regular file within the bound is read: a larger one is no project, and a FIFO
    // would hold the window in its read.
    ProjectFile::ReadResult result;
    // Read errors and parse errors both end in result.error, so one refusal path below reports
    // either.
    const RegularFile::Result file = RegularFile::read(path, ProjectFile::kMaxFileBytes);
    if (!file.ok())
        result.error = file.error;
    else
        result = ProjectFile::read(file.bytes);
    if (!result.ok) {
        // The layout that is open stays as it was.
        qCWarning(lcPelmarkWindow).noquote() << "project" << path << "not opened:" << result.error;
        m_prompter->information(
            this, QStringLiteral("提示"), QStringLiteral("工程文件读取失败!"),
            tr("%1 was not opened: %2. The open layout is unchanged.").arg(path, result.error));
        return false;
    }

    const ProjectFile::Loaded& loaded = result.loaded;
    const ProjectFile::Project& project = loaded.project;
    const int portCount = static_cast<int>(project.ports.size());
    // Controls are rounded up: 30 ports at 8 per control gives 4.
    const int controls = (portCount + project.portsPerControl - 1) / project.portsPerControl;
    setControlLayout(controls, project.portsPerControl);
    m_model->setCanvas(project.canvasStartX, project.canvasStartY, project.canvasHDots, project.canvasVDots);
    // The scene rect comes from the file rather than being derived from the canvas.
    m_scene->setSceneRect(loaded.sceneX, loaded.sceneY, loaded.sceneWidth, loaded.sceneHeight);
    m_model->setDrawMode(LayoutModel::Idle);
    for (int p = 0; p < portCount; ++p) {
        const std::vector<LayoutDot>& dots = project.ports[static_cast<std::size_t>(p)];
        if (dots.empty())
            continue;
        // Files that kept lamp states restore them as stored; otherwise addLampsChecked derives
        // them from the positions.
        if (loaded.statusKept) {
            m_model->addLampsWithStatus(p, dots);
        } else {
            // Older files leave the status to the scene: lamps over another lamp are marked.
            QVector<QPointF> cells;
            cells.reserve(static_cast<int>(dots.size()));
            for (const LayoutDot& dot : dots)
                cells.append(QPointF(dot.x, dot.y));
            // Passes the port index p even when earlier ports were empty, so numbering matches the
            // file.
            m_model->addLampsChecked(p, cells);
        }
    }
    ui->graphicsView->viewport()->update();
    ui->graphicsViewPrev->refit();
    // The layout as the scene built it from the file (an older file leaves the states to it).
    m_savedProjectDigest = projectDigest(currentProject());
    return true;
}

void MainWindow::on_actionactionOpenProject_triggered()
{
    const QString path = m_prompter->openFileName(this, QStringLiteral("选择工程"), m_defaultPath,
                                                  QStringLiteral("dotj(*.dotj)"));
    if (path.isEmpty())
        return;
    m_defaultPath = QFileInfo(path).absolutePath();
    // The result is ignored here; loadProjectFile has already shown any failure.
    loadProjectFile(path);
}

int MainWindow::askDotSpacing(int w, int h)
{
    SetDotOutputDialog dialog(this);
    dialog.setWH(w, h);
    // A spacing of 0 stands for a cancel, and every caller stops when it gets 0.
    return dialog.exec() == QDialog::Accepted ? dialog.spacing() : 0;
}

bool MainWindow::writeDotFile(const QString& path, const LayoutPorts& layout, int spacing)
{
    // The .dot file uses the lamp type named in the combo box and its record in m_lampTypes.
    const LayoutExports::DotResult dot =
        LayoutExports::writeDot(layout, spacing, ui->comboBoxLamp->currentText(), m_lampTypes);
    // dot.error is kept so a failed build is reported with its own reason, since no write is tried
    // then.
    QString error = dot.error;
    if (dot.ok && writeFileAtomically(path, dot.bytes, &error))
        return true;
    qCWarning(lcPelmarkWindow).noquote() << ".dot file not written to" << path << ":" << error;
    m_prompter->information(this, QStringLiteral("保存!"), QStringLiteral("文件创建失败!"),
                            tr("%1 could not be written: %2").arg(path, error));
    return false;
}

void MainWindow::on_actionactionSaveProject_triggered()
{
    // Saving asks for the file before checking for lamps, then for the spacing; export does these
    // in the opposite order.
    const QString chosen = chooseSaveFile(QStringLiteral("dotj(*.dotj)"));
    if (chosen.isEmpty())
        return;
    const LayoutPorts layout = takeLayout();
    const LayoutExtent extent = LampLayout::measure(layout);
    if (extent.lampCount == 0) {
        m_prompter->information(this, QStringLiteral("提示"), kNoLampsToSave, QString());
        return;
    }
    const int spacing = askDotSpacing(extent.width(), extent.height());
    if (spacing == 0)
        return;
    // The project is saved even when its .dot file could not be (that failure was shown).
    writeDotFile(savePathFor(chosen, QStringLiteral(".dot")), layout, spacing);
    // showMessage is true here, so saveProjectFile reports success or failure itself.
    saveProjectFile(projectSavePath(chosen), true);
}

void MainWindow::on_actionExit_triggered()
{
    // Closing asks to save a layout with lamps, and stays when that was cancelled or failed;
    // the program ends with its last window.
    close();
}

void MainWindow::on_actionactionExportDot_triggered()
{
    const LayoutPorts layout = takeLayout();
    const LayoutExtent extent = LampLayout::measure(layout);
    if (extent.lampCount == 0) {
        m_prompter->information(this, QStringLiteral("提示"), kNoLampsToExport, QString());
        return;
    }
    // The extent's width and height go to the spacing dialog; a cancel there stops before the file
    // chooser opens.
    const int spacing = askDotSpacing(extent.width(), extent.height());
    if (spacing == 0)
        return;
    const QString chosen = chooseSaveFile(QStringLiteral("Dot(*.dot)"));
    if (chosen.isEmpty())
        return;
    // Success is announced only here, because writeDotFile has already shown any failure.
    if (writeDotFile(savePathFor(chosen, QStringLiteral(".dot")), layout, spacing))
        m_prompter->information(this, QStringLiteral("保存!"), QStringLiteral("保存完成!"), QString());
}

void MainWindow::on_actionExportCsv_triggered()
{
    const LayoutPorts layout = takeLayout();
    if (LampLayout::measure(layout).lampCount == 0) {
        m_prompter->information(this, QStringLiteral("提示"), kNoLampsToExport, QString());
        return;
    }
    const QString chosen = chooseSaveFile(QStringLiteral("Csv(*.csv)"));
    if (chosen.isEmpty())
        return;
    // The choices come before the file is touched, so a cancel leaves no empty file behind.
    SelectPortUniNumDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // checkedId() == 1 is passed to writeCsv as its flag; the universes per port come from the
    // same dialog.
    if (!writeFileAtomically(
            chosen, LayoutExports::writeCsv(layout, dialog.universesPerPort(), dialog.checkedId() == 1),
            &error)) {
        qCWarning(lcPelmarkWindow).noquote() << "CSV table not written to" << chosen << ":" << error;
        m_prompter->information(this, QStringLiteral("保存!"), QStringLiteral("文件创建失败!"),
                                tr("%1 could not be written: %2").arg(chosen, error));
        return;
    }
    m_prompter->information(this, QStringLiteral("保存!"), QStringLiteral("保存完成!"), QString());
}
