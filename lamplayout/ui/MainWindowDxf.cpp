// The main window's DXF import and export.

#include "MainWindow.h"

#include "AtomicFile.h"
#include "CanvasResize.h"
#include "DxfExport.h"
#include "DxfRead.h"
#include "LayoutModel.h"
#include "PasswordDlg.h"
#include "PelmarkLog.h"
#include "SelectControlTypeDialog.h"
#include "Ui_MainWindow.h"
#include "myGraphicsView.h"
#include "myGraphicsViewPrev.h"
#include "myScene.h"

#include <QFileInfo>
#include <QProgressDialog>

#include <algorithm>

namespace {

// Shared headline for most import refusals; each refusal adds its own reason to the detail text.
const QString kNoPorts = QStringLiteral("dxf解析失败,未找到端口!");

// Drawing units of the lamps' extent, made even, as canvas cells.
long long evenSpan(int low, int high)
{
    // The span counts both ends and is widened to long long so extreme coordinates cannot overflow
    // int. An odd span is rounded up: low 3, high 7 gives 5, made 6; low 0, high 9 gives 10.
    const long long span = static_cast<long long>(high) - low + 1;
    return span % 2 ? span + 1 : span;
}

} // namespace

void MainWindow::on_actionImportDXF_triggered()
{
    const QString path = m_prompter->openFileName(this, QStringLiteral("dxf文件"), m_defaultPath,
                                                  QStringLiteral("Dxf(*.dxf)"));
    if (path.isEmpty())
        return;
    // The folder is remembered even if the import is then refused.
    m_defaultPath = QFileInfo(path).absolutePath();
    loadDxfFile(path);
}

bool MainWindow::loadDxfFile(const QString& path)
{
    selectControlTypeDialog typeDialog(this);
    // 12 ports per control is used when the type dialog is cancelled or returns 0.
    int portsPerControl = 12;
    if (typeDialog.exec() == QDialog::Accepted && typeDialog.portsPerControl() > 0)
        portsPerControl = static_cast<int>(typeDialog.portsPerControl());

    QProgressDialog progress(QStringLiteral("正在加载......"), QStringLiteral("确定"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowTitle(QStringLiteral("请稍候"));
    progress.setValue(5);

    // The drawing is read and its lamps placed before anything of the open layout changes.
    const auto refuse = [&](const QString& text, const QString& why) {
        // Every refusal closes the progress, logs the reason and tells the operator before
        // returning false, and each comes before setControlLayout or setCanvas, so the open layout
        // stays intact.
        progress.setValue(100);
        qCWarning(lcPelmarkWindow).noquote() << "DXF" << path << "not imported:" << why;
        m_prompter->information(this, QStringLiteral("提示"), text,
                                tr("%1 was not imported: %2. The open layout is unchanged.").arg(path, why));
        return false;
    };
    DxfRead dxf;
    QString error;
    if (!dxf.readFile(path, &error))
        return refuse(kNoPorts, error);
    progress.setValue(10);
    int maxPort = 0;
    // classifyLabels fills maxPort by reference; its value is used again for collectLabels and to
    // choose ports per control.
    const DxfRead::Scheme scheme = dxf.classifyLabels(maxPort);
    if (scheme == DxfRead::Mixed)
        return refuse(QStringLiteral("端口标识不统一,请检查!"),
                      tr("the port labels mix two ways of naming ports"));
    if (!dxf.collectLabels(scheme, maxPort))
        return refuse(kNoPorts, tr("a port label names a port beyond %1").arg(DxfRead::kMaxPorts));
    progress.setValue(10);
    // buildChains reports its own progress through this callback before the bar is set to 40.
    dxf.buildChains([&progress](int value) { progress.setValue(value); });
    progress.setValue(40);

    const std::vector<std::vector<QPoint>> ports = dxf.portPoints();
    const int n = static_cast<int>(ports.size());
    const bool anyLamp = std::any_of(ports.begin(), ports.end(), [](const auto& p) { return !p.empty(); });
    // A drawing with port labels but no lamp on any port's lines is refused just like one with no
    // labels.
    if (n == 0 || !anyLamp)
        return refuse(kNoPorts,
                      n == 0 ? tr("no port label was found") : tr("no lamp lies on a port's lines"));
    const int x0 = dxf.minX();
    const int y1 = dxf.maxY();
    const long long spanW = evenSpan(x0, dxf.maxX());
    const long long spanH = evenSpan(dxf.minY(), y1);
    // The canvas needs the span plus a 10-cell margin on each axis; a larger drawing is refused
    // before anything changes.
    if (std::max(spanW, spanH) + 10 > CanvasResize::kMaxCells)
        return refuse(kNoPorts,
                      tr("the lamps span %1 x %2 drawing units, more than a canvas of %3 cells (drawn in "
                         "other units?)")
                          .arg(spanW)
                          .arg(spanH)
                          .arg(CanvasResize::kMaxCells));

    // Each canvas side is at least 100 cells: a span of 40 gives 100, a span of 300 gives 310.
    m_nCanvasH = static_cast<int>(std::max(spanW + 10, 100LL));
    m_nCanvasV = static_cast<int>(std::max(spanH + 10, 100LL));
    // For ControlPort labels the highest port number found (1 to 12) overrides the dialog's ports
    // per control.
    if (scheme == DxfRead::ControlPort && maxPort >= 1 && maxPort <= 12)
        portsPerControl = maxPort;
    // Controls are rounded up: 25 ports at 12 per control gives 3 controls.
    setControlLayout((n + portsPerControl - 1) / portsPerControl, portsPerControl);
    // The canvas starts at -5 times (span + 10); a span of 90 gives H = 100 and startX = -500, and
    // the scene rect below starts at twice that, -1000, and is 4000 wide.
    const int startX = static_cast<int>(-5 * spanW - 50);
    const int startY = static_cast<int>(-5 * spanH - 50);
    m_model->setCanvas(startX, startY, m_nCanvasH, m_nCanvasV);
    m_scene->setSceneRect(2.0 * startX, 2.0 * startY, 40.0 * m_nCanvasH, 40.0 * m_nCanvasV);
    m_nDrawMode = 0;
    m_model->setDrawMode(LayoutModel::Idle);
    for (int i = 0; i < n; ++i) {
        QVector<QPointF> cells;
        cells.reserve(static_cast<int>(ports[static_cast<std::size_t>(i)].size()));
        // The drawing's y axis points up and the scene's down.
        for (const QPoint& p : ports[static_cast<std::size_t>(i)])
            cells.append(QPointF((static_cast<double>(p.x()) - x0) * 10 - 5 * spanW,
                                 (static_cast<double>(y1) - p.y()) * 10 - 5 * spanH));
        // Empty ports are skipped, but the index i still counts them, so port numbers keep their
        // place.
        if (!cells.isEmpty())
            m_model->addLampsChecked(i, cells);
        // The bar moves from 40 to 100 across the ports: port 0 of 4 gives 55, the last gives 100.
        const int step = static_cast<int>(static_cast<double>(i + 1) / n * 60 + 40);
        progress.setValue(step);
        qCDebug(lcPelmarkWindow) << "step:" << step;
    }
    progress.setValue(100);
    ui->graphicsView->viewport()->update();
    ui->graphicsViewPrev->refit();
    return true;
}

void MainWindow::on_actionExportDXF_triggered()
{
    PasswordDlg prompt(this, m_prompter.get(), m_exportCodeDigest);
    if (prompt.exec() != QDialog::Accepted) {
        qCDebug(lcPelmarkWindow) << "err";
        return;
    }
    // Both the dialog's acceptance and the prompt's own accepted() must hold before the layout is
    // taken.
    if (!prompt.accepted())
        return;
    const LayoutPorts layout = takeLayout();
    // An empty layout is refused before any file is chosen.
    if (LampLayout::measure(layout).lampCount == 0) {
        m_prompter->information(this, QStringLiteral("提示"), QStringLiteral("未布点,请布点后在保存!"),
                                QString());
        return;
    }
    const QString chosen = chooseSaveFile(QStringLiteral("Dxf(*.dxf)"));
    if (chosen.isEmpty())
        return;
    QString error;
    const QByteArray drawing = DxfExport::write(layout, &error);
    // An empty drawing counts as a failure even when write set no error; the file is written
    // atomically so a failure does not leave a half-written one.
    if (drawing.isEmpty() || !writeFileAtomically(chosen, drawing, &error)) {
        qCWarning(lcPelmarkWindow).noquote() << "DXF not written to" << chosen << ":" << error;
        m_prompter->information(this, QStringLiteral("保存"), QStringLiteral("文件创建失败!"),
                                tr("%1 could not be written: %2").arg(chosen, error));
        return;
    }
    m_prompter->information(this, QStringLiteral("保存"), QStringLiteral("保存完成!"), QString());
}
