#include "MainWindow.h"

#include "PelmarkPrompter.h"
#include "ProjectSaveName.h"
#include "Ui_MainWindow.h"
#include "myScene.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeView>

MainWindow::MainWindow(QWidget* parent, std::unique_ptr<PelmarkPrompter> prompter,
                       std::unique_ptr<CaptureBackend> captureBackend)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::MainWindow>()),
      m_prompter(prompter ? std::move(prompter) : std::make_unique<DialogPrompter>()),
      m_pcap(std::move(captureBackend))
{
    m_pcap.setNotifier([this](const QString& title, const QString& text, const QString& detail) {
        reportOutputFailure(title, text, detail);
    });
    ui->setupUi(this);

    for (std::size_t i = 0; i < m_gammaTable.size(); ++i)
        m_gammaTable[i] = static_cast<std::uint16_t>(i);

    bindLampPlugin(QCoreApplication::applicationDirPath());

    initMembers();
    readConfig();

    m_adapterInfo.loadAdapters();
    if (m_pcap.listDevices()) {
        const int count = static_cast<int>(m_pcap.devices().size());
        if (count > 0 && (m_nIPIndex < 0 || m_nIPIndex >= count))
            m_nIPIndex = 0;
    }

    m_scene = new myScene(this);
    ui->graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->graphicsView->setScene(m_scene);
    ui->graphicsViewPrev->setScene(m_scene);
    ui->graphicsViewPrev->setSceneRect(QRectF(ui->graphicsViewPrev->viewport()->rect()));
    ui->graphicsViewPrev->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->graphicsViewPrev->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    setWindowTitle(tr("Pelmark V2.37"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        resize(desktop.width(), static_cast<int>(0.94 * desktop.height()));
    }
    move(0, 0);

    ui->treeView->setContextMenuPolicy(Qt::CustomContextMenu);

    m_delayTimer = new QTimer(this);
    m_delayTimer->setSingleShot(true);
    m_delayTimer->setInterval(10);
    m_sendTimer = new QTimer(this);
    m_sendTimer->setInterval(1000 / m_nFrameRate);

    setControlLayout(1, 12);

    m_scene->setCanvas(-5 * m_nCanvasH, -5 * m_nCanvasV, m_nCanvasH, m_nCanvasV);
    m_scene->setSceneRect(-20 * m_nCanvasH, -20 * m_nCanvasV, 40 * m_nCanvasH, 40 * m_nCanvasV);
    ui->graphicsView->centerOn(0, 0);
    ui->graphicsView->viewport()->update();

    disableCommandsNotYetAvailable();
}

// The form goes with `ui`, the scene, views and timers with their Qt parents.
MainWindow::~MainWindow() = default;

void MainWindow::disableCommandsNotYetAvailable()
{
    // Commands whose work this build does not have yet stay visible but cannot be chosen.
    QAction* const unavailable[] = {
        ui->actionactionNewProject, ui->actionactionOpenProject, ui->actionactionSaveProject,
        ui->actionImportDXF, ui->actionExportDXF, ui->actionExportCsv, ui->actionExit,
        ui->actionactionZoomIn, ui->actionactionZoomOut, ui->actionactionRestroeZoom,
        ui->actionbackPicture, ui->actionlockBackPicture, ui->actionCanvasResize, ui->actionshowOrHideNum,
        ui->actionactionactionCopySelected, ui->actionactionactionRotate90, ui->actionactionactionMirrorH,
        ui->actionactionactionMirrorV, ui->actionframerateSetting,
        ui->actionsoftware_setting, ui->actionactionExportDot,
    };
    for (QAction* action : unavailable)
        action->setEnabled(false);
}

void MainWindow::reportOutputFailure(const QString& title, const QString& text, const QString& detail)
{
    // The send task meets failures on a pool thread; boxes are shown on the GUI thread only.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, title, text, detail] { reportOutputFailure(title, text, detail); },
                                  Qt::QueuedConnection);
        return;
    }
    m_prompter->information(this, title, text, detail);
}

void MainWindow::readConfig()
{
    const PelmarkConfig config = PelmarkConfig::read(PelmarkConfig::filePath(QDir::currentPath()));
    m_bShowCursorPos = config.showCursorPos;
    m_bFlashCurrentDot = config.flashCurrentDot;
    m_defaultPath = config.defaultPath;
    m_bSendOneControlData = config.sendOneControlData;
    m_nIPIndex = config.ipIndex;
}

void MainWindow::writeConfig()
{
    PelmarkConfig config;
    config.showCursorPos = m_bShowCursorPos;
    config.flashCurrentDot = m_bFlashCurrentDot;
    config.defaultPath = m_defaultPath;
    config.sendOneControlData = m_bSendOneControlData;
    config.ipIndex = m_nIPIndex;
    if (!config.write(PelmarkConfig::filePath(QDir::currentPath())))
        qDebug() << "config.ini could not be written in" << QDir::currentPath();
}

void MainWindow::initMembers()
{
    m_nDrawMode = 0;
    m_nPortsPerControl = 12;
    m_nCurControl = 0;
    m_nCurPort = 0;
    m_nCanvasH = 200;
    m_nCanvasV = 200;
    readLampTypes();
    fillLampCombo();
    m_nIPIndex = -1;
    m_bShowCursorPos = false;
    m_bFlashCurrentDot = false;
    m_bShowOnlySelected = false;
    m_bSendOneControlData = false;
    m_posLabel = new QLabel(ui->statusbar);
    m_posLabel->setMinimumSize(150, 30);
    ui->statusbar->addWidget(m_posLabel);
}

void MainWindow::setControlLayout(int controls, int portsPerControl)
{
    m_nPortsPerControl = portsPerControl;
    m_nCurControl = 0;
    m_nCurPort = 0;
    m_scene->newLayout(controls, portsPerControl);
    ui->graphicsView->centerOn(0, 0);
}

void MainWindow::portFromTreeSelection(int& control, int& port)
{
    const QModelIndex current = ui->treeView->currentIndex();
    if (!current.isValid())
        return;
    const QString text = current.sibling(current.row(), 0).data().toString();
    const QString controlWord = QStringLiteral("控制器");
    const QString portWord = QStringLiteral("端口");
    if (text.contains(controlWord)) {
        control = QString(text).remove(controlWord).toInt();
        port = 0;
    } else if (text.contains(portWord)) {
        const QString parentText = current.parent().sibling(current.parent().row(), 0).data().toString();
        if (parentText.contains(controlWord)) {
            control = QString(parentText).remove(controlWord).toInt();
            port = QString(text).remove(portWord).toInt();
            qDebug() << control << port;
        }
    }
}

void MainWindow::showToast(const QString& text, const QString& toolTip, int milliseconds)
{
    QMessageBox box(this);
    box.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    box.setStyleSheet(QStringLiteral("font-size:35px;background-color: #87CEEB;"));
    box.setText(text);
    box.setToolTip(toolTip);
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->hide();
    QTimer::singleShot(milliseconds, &box, &QMessageBox::accept);
    box.exec();
}

bool MainWindow::sendTimerActive() const
{
    return m_sendTimer->isActive();
}

void MainWindow::on_actionshow_only_select_triggered(bool checked)
{
    m_bShowOnlySelected = checked;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_writeProject && m_scene->hasLamps()) {
        const QMessageBox::StandardButton answer =
            m_prompter->question(this, QStringLiteral("保存"), QStringLiteral("是否保存当前工程?"),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            const QString chosen = m_prompter->saveFileName(this, QStringLiteral("保存"), m_defaultPath,
                                                            QStringLiteral("dotj(*.dotj)"));
            if (!chosen.isEmpty()) {
                m_defaultPath = QFileInfo(chosen).absolutePath();
                // A layout that could not be written is not thrown away: the window stays.
                if (!m_writeProject(projectSavePath(chosen)))
                    event->ignore();
            }
        } else if (answer != QMessageBox::No) {
            event->ignore();
        }
    }
    m_sendTimer->stop();
    writeConfig();
    qDebug() << "stop timer";
}
