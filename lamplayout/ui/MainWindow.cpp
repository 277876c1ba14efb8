/*
 * Builds and runs the main window. The constructor creates the scene, takes the scene's layout
 * model, wraps it in live output, binds the lamp plug-in, reads config.ini, finds the network
 * adapter, attaches both views and starts a default project; it then wires menu actions and tree
 * and scene signals to slots. Settings live in window flags: readConfig fills them, writeConfig
 * saves them, and updateLiveSettings hands them to live output whenever one changes. A close
 * either asks whether to save or, after closeBySignal, dismisses dialogs and writes an unsaved
 * layout without asking; both paths stop live output and write config.ini.
 */
#include "MainWindow.h"

#include "AtomicFile.h"
#include "CWinPcap.h"
#include "FramerateSettingDialog.h"
#include "LayoutModel.h"
#include "LiveOutput.h"
#include "PelmarkLog.h"
#include "PelmarkPrompter.h"
#include "ProjectSaveName.h"
#include "SoftwareSettingDialog.h"
#include "Ui_MainWindow.h"
#include "myGraphicsView.h"
#include "myGraphicsViewPrev.h"
#include "myScene.h"
#include "myTreeView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

// The body's order matters: the form must exist before the scene, views and status-bar labels use
// it, and the model is taken from the scene before live output is built around it.
MainWindow::MainWindow(QWidget* parent, std::unique_ptr<PelmarkPrompter> prompter,
                       std::unique_ptr<CaptureBackend> captureBackend)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()),
      m_prompter(prompter ? std::move(prompter) : std::make_unique<DialogPrompter>())
{
    ui->setupUi(this);
    m_scene = new myScene(this);
    m_model = m_scene->model();
    m_live = new LiveOutput(m_model, std::move(captureBackend), this);
    m_live->setNotifier([this](const QString& title, const QString& text, const QString& detail) {
        m_prompter->information(this, title, text, detail);
    });
    connect(ui->comboBoxLamp, &QComboBox::currentTextChanged, this, &MainWindow::updateLiveSettings);

    // Bound before initMembers, whose readLampTypes reads the lamp types from the plug-in's
    // exports, or uses the built-in ones when those stay null.
    bindLampPlugin(QCoreApplication::applicationDirPath());

    initMembers();
    // readConfig must follow initMembers. initMembers resets the four flags to false and fills the
    // lamp combo box; readConfig then overwrites the flags from the file and calls
    // updateLiveSettings, which reads that combo box. In the other order, every saved flag would
    // be lost.
    readConfig();

    m_live->loadAdapters();
    // findChosenAdapter searches the list that loadAdapters just filled for the name readConfig
    // handed to live output, so these steps must keep this order.
    findChosenAdapter();

    // The scene reports through the window's prompter, and a background-picture deletion it asks
    // for runs the window's slot.
    m_scene->setPrompter(m_prompter.get());
    m_scene->setPictureDeleteHandler([this] { onDelBkPicTigger(); });
    ui->graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->graphicsView->setScene(m_scene);
    ui->graphicsView->applyZoom();
    ui->graphicsViewPrev->setScene(m_scene);
    ui->graphicsViewPrev->setSceneRect(QRectF(ui->graphicsViewPrev->viewport()->rect()));
    ui->graphicsViewPrev->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->graphicsViewPrev->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->graphicsViewPrev->refit();

    setWindowTitle(tr("Pelmark V2.37"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        // The window takes the screen's width and 94 % of its height: on a 1920 x 1080 screen that
        // is 1920 x 1015 (0.94 x 1080 = 1015.2, truncated).
        resize(desktop.width(), static_cast<int>(0.94 * desktop.height()));
    }
    move(0, 0);

    ui->treeView->setContextMenuPolicy(Qt::CustomContextMenu);

    m_delayTimer = new QTimer(this);
    m_delayTimer->setObjectName(QStringLiteral("delayTimer"));
    m_delayTimer->setSingleShot(true);
    connect(m_delayTimer, &QTimer::timeout, this, &MainWindow::onDelayTriggered);

    connectTreeAndScene();
    // Until a project is made or opened: one control of 12 ports on 200 x 200 cells.
    startProject(1, 12, 200, 200, -5);
    repaintView();

    connectCommands();
    // The default writer is saveProjectFile with no messages, so a failure is reported once, by
    // askToSaveOnClose. setProjectWriter can replace it.
    m_writeProject = [this](const QString& path, QString& error) {
        return saveProjectFile(path, false, &error);
    };
    // The new-project dialog opens once the window is shown and the event loop runs.
    m_delayTimer->start(10);
    m_live->restartSendTimer();
}

// The form goes with `ui`, the scene, views, timers and live output with their Qt parents.
MainWindow::~MainWindow() = default;

void MainWindow::connectCommands()
{
    // A table of action and no-argument slot pairs, connected in one loop, keeps each menu
    // command's wiring on a single line.
    struct Command
    {
        QAction* action;
        void (MainWindow::*slot)();
    };
    const Command commands[] = {
        {ui->actionframerateSetting, &MainWindow::on_actionframerateSetting_triggered},
        {ui->actionsoftware_setting, &MainWindow::on_actionsoftware_setting_triggered},
        {ui->actionlightSetting, &MainWindow::on_actionlightSetting_triggered},
        {ui->actionactionNewProject, &MainWindow::on_actionactionNewProject_triggered},
        {ui->actionactionactionCopySelected, &MainWindow::on_actionactionactionCopySelected_triggered},
        {ui->actionactionactionRotate90, &MainWindow::on_actionactionactionRotate90_triggered},
        {ui->actionactionactionMirrorH, &MainWindow::on_actionactionactionMirrorH_triggered},
        {ui->actionactionactionMirrorV, &MainWindow::on_actionactionactionMirrorV_triggered},
        {ui->actionactionZoomIn, &MainWindow::on_actionactionZoomIn_triggered},
        {ui->actionactionZoomOut, &MainWindow::on_actionactionZoomOut_triggered},
        {ui->actionactionRestroeZoom, &MainWindow::on_actionactionRestroeZoom_triggered},
        {ui->actionshowOrHideNum, &MainWindow::on_actionshowOrHideNum_triggered},
        {ui->actionbackPicture, &MainWindow::on_actionbackPicture_triggered},
        {ui->actionlockBackPicture, &MainWindow::on_actionlockBackPicture_triggered},
        {ui->actionCanvasResize, &MainWindow::on_actionCanvasResize_triggered},
        {ui->actionactionOpenProject, &MainWindow::on_actionactionOpenProject_triggered},
        {ui->actionactionSaveProject, &MainWindow::on_actionactionSaveProject_triggered},
        {ui->actionExit, &MainWindow::on_actionExit_triggered},
        {ui->actionactionExportDot, &MainWindow::on_actionactionExportDot_triggered},
        {ui->actionExportCsv, &MainWindow::on_actionExportCsv_triggered},
        {ui->actionImportDXF, &MainWindow::on_actionImportDXF_triggered},
        {ui->actionExportDXF, &MainWindow::on_actionExportDXF_triggered},
    };
    for (const Command& c : commands)
        connect(c.action, &QAction::triggered, this, c.slot);
    // Connected outside the table because this slot takes the action's checked state, so its
    // member pointer does not fit Command::slot.
    connect(ui->actionshow_only_select, &QAction::triggered, this,
            &MainWindow::on_actionshow_only_select_triggered);
}

void MainWindow::connectTreeAndScene()
{
    connect(ui->treeView, &QWidget::customContextMenuRequested, this, &MainWindow::onTreeviewMenuRequested);
    connect(ui->treeView, &QAbstractItemView::doubleClicked, this, &MainWindow::onTreeviewDoubleClick);
    connect(ui->treeView, &QAbstractItemView::clicked, this, &MainWindow::on_treeView_clicked);
    connect(m_scene, &myScene::copyTigger, this, &MainWindow::onCopyTigger);
    connect(m_scene, &myScene::menuFinish, this, &MainWindow::onMenuFinish);
    connect(m_scene, &myScene::updateDots, this, &MainWindow::onUpdateDots);
    connect(m_scene, &myScene::curPosChanged, this, &MainWindow::onCurPosChanged);
    connect(ui->graphicsViewPrev, &myGraphicsViewPrev::sendPressPosition, this,
            &MainWindow::onRecvPressPosition);
    // The tree keeps one model, so its selection model is the same for the window's life.
    connect(ui->treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::onTreeviewCurrentRowChanged);
}

void MainWindow::readConfig()
{
    // config.ini is located from the current working folder, not from the program's folder.
    const QString file = PelmarkConfig::filePath(QDir::currentPath());
    PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
    QString error;
    const PelmarkConfig config = PelmarkConfig::read(file, &source, &error);
    // An unreadable or partly read file is moved aside before anything can write over it. Only a
    // partly read file keeps its other keys, for writeConfig to write back.
    if (source == PelmarkConfig::Source::Unreadable || source == PelmarkConfig::Source::Incomplete)
        keepUnreadableConfigAside(file, error, source == PelmarkConfig::Source::Incomplete);
    if (source == PelmarkConfig::Source::Incomplete)
        m_configOtherKeys = config.otherKeys;
    // -1 unless the file picks the adapter by its list index instead of by name.
    m_configIndexChoice = config.choosesByIndex() ? config.ipIndex : -1;
    m_bShowCursorPos = config.showCursorPos;
    m_bFlashCurrentDot = config.flashCurrentDot;
    m_defaultPath = config.defaultPath;
    m_bSendOneControlData = config.sendOneControlData;
    // Only the name is handed over here; the search in the adapter list happens later, in
    // findChosenAdapter.
    m_live->setAdapterName(config.adapterName);
    m_exportCodeDigest = config.exportCodeDigest;
    updateLiveSettings();
}

void MainWindow::findChosenAdapter()
{
    // found reflects only the search by name, which runs before any choice by index.
    const bool found = m_live->findChosenAdapter();
    if (m_configIndexChoice >= 0)
        chooseAdapterByIndex();
    updateAdapterNotice();
    if (found)
        return;
    const QString detail = tr("The network adapter %1 chosen before is not present. Nothing is sent until an "
                              "adapter is chosen in the network settings.")
                               .arg(m_live->adapterName());
    qCWarning(lcPelmarkWindow).noquote() << detail;
    m_prompter->information(this, tr("提示"), tr("所选网卡不存在!"), detail);
}

void MainWindow::chooseAdapterByIndex()
{
    const int count = static_cast<int>(m_live->pcap().devices().size());
    // With no adapter listed, the index stays in m_configIndexChoice, so writeConfig saves it
    // again for the next start.
    if (count == 0) {
        qCWarning(lcPelmarkWindow) << "config.ini chooses the network adapter at index" << m_configIndexChoice
                                   << "of the list, but no adapter is listed: nothing is sent";
        return;
    }
    // As the index always chose: the first adapter where the list is shorter now.
    m_live->chooseAdapter(m_configIndexChoice < count ? m_configIndexChoice : 0);
    qCWarning(lcPelmarkWindow).noquote()
        << QStringLiteral("config.ini names no network adapter but its index %1 in the list, as an older "
                          "Pelmark kept it: adapter %2 (index %3) is used, and kept by its name from now on")
               .arg(m_configIndexChoice)
               .arg(m_live->adapterName())
               .arg(m_live->ipIndex());
    // Cleared once used, so writeConfig saves the adapter by name from now on.
    m_configIndexChoice = -1;
}

void MainWindow::updateAdapterNotice()
{
    // The label is created only the first time no adapter is chosen. After that it stays in the
    // status bar, and only its visibility follows the choice.
    const bool chosen = m_live->ipIndex() >= 0;
    if (!m_adapterNotice) {
        if (chosen)
            return;
        m_adapterNotice =
            new QLabel(tr("未选择网卡,不发送数据: 请在 设置 > 网络设置 中选择网卡"), ui->statusbar);
        m_adapterNotice->setObjectName(QStringLiteral("labelNoAdapter"));
        m_adapterNotice->setToolTip(tr("No network adapter is chosen, so nothing is sent to the lamps until "
                                       "one is chosen in 设置 > 网络设置 (Settings > Network)."));
        ui->statusbar->addPermanentWidget(m_adapterNotice);
    }
    m_adapterNotice->setVisible(!chosen);
}

void MainWindow::keepUnreadableConfigAside(const QString& file, const QString& why, bool partly)
{
    // What could not be read is the operator's; it is moved out of the way before the
    // settings are written again, or, when it cannot be moved, never written over.
    QString keepError;
    // An empty result means the file could not be moved. writeConfig then refuses to write, so the
    // file is never overwritten.
    const QString aside = keepUnreadableFile(file, &keepError);
    m_bConfigWritable = !aside.isEmpty();
    QString detail;
    if (partly)
        detail =
            tr("Those values were left out: the settings they would give start from their defaults (unless "
               "the file gives them once more), the others are as the file gives them. %1")
                .arg(m_bConfigWritable ? tr("The file was kept as %1.").arg(aside)
                                       : tr("The file could not be moved aside, so the settings are not "
                                            "saved until it is removed or repaired."));
    else if (m_bConfigWritable)
        detail = tr("%1 could not be read. It was kept as %2; the settings start from their defaults.")
                     .arg(file, aside);
    else
        detail =
            tr("%1 could not be read, nor moved aside. The settings start from their defaults and are not "
               "saved "
               "until the file is removed or repaired.")
                .arg(file);
    // The reason the move failed is added only when it did fail.
    if (!m_bConfigWritable)
        detail += QLatin1Char(' ') + keepError;
    qCWarning(lcPelmarkWindow).noquote() << why << "-" << detail;
    m_prompter->information(this, tr("提示"),
                            partly ? tr("配置文件config.ini中有无法读取的设置,已使用默认值!")
                                   : tr("配置文件config.ini无法读取!"),
                            why + QLatin1Char('\n') + detail);
}

void MainWindow::writeConfig()
{
    if (!m_bConfigWritable) {
        qCWarning(lcPelmarkWindow) << "config.ini is not written: the unreadable file there is kept";
        return;
    }
    PelmarkConfig config;
    config.showCursorPos = m_bShowCursorPos;
    config.flashCurrentDot = m_bFlashCurrentDot;
    config.defaultPath = m_defaultPath;
    config.sendOneControlData = m_bSendOneControlData;
    config.ipIndex = m_live->ipIndex();
    config.adapterName = m_live->adapterName();
    // For example: the file chose index 2 by index, and no adapter was listed at start, so no name
    // exists. Index 2 is written back without a name, and the choice waits for the next start.
    if (config.adapterName.isEmpty() && m_configIndexChoice >= 0) {
        // No adapter was listed to choose by the index: it stays for the next start.
        config.ipIndex = m_configIndexChoice;
        config.namesAdapter = false;
    }
    config.exportCodeDigest = m_exportCodeDigest;
    // Keys kept from a partly read file are written back; leftOut lists any that the writer did
    // not write.
    config.otherKeys = m_configOtherKeys;
    QString error;
    QStringList leftOut;
    if (config.write(PelmarkConfig::filePath(QDir::currentPath()), &error, &leftOut)) {
        if (!leftOut.isEmpty())
            qCWarning(lcPelmarkWindow).noquote() << "config.ini was written without these keys of the file:"
                                                 << leftOut.join(QStringLiteral(", "));
        return;
    }
    qCWarning(lcPelmarkWindow).noquote() << "config.ini could not be written:" << error;
    // Closing by signal has nobody to answer a box; the log says it.
    if (!m_bClosingBySignal)
        m_prompter->information(
            this, tr("提示"), tr("配置文件config.ini保存失败!"),
            tr("%1\nThe settings were not saved; the file keeps what it held.").arg(error));
}

void MainWindow::initMembers()
{
    // 0 means no tree row has been read yet; currentTreePort expects 1-based values once one is
    // read.
    m_nCurControl = 0;
    m_nCurPort = 0;
    // The lamp types must be read before the combo box is filled from them.
    readLampTypes();
    fillLampCombo();
    m_bShowCursorPos = false;
    m_bFlashCurrentDot = false;
    m_bShowOnlySelected = false;
    m_bSendOneControlData = false;
    m_posLabel = new QLabel(ui->statusbar);
    m_posLabel->setMinimumSize(150, 30);
    ui->statusbar->addWidget(m_posLabel);
}

int MainWindow::drawMode() const
{
    return m_model->drawMode();
}

int MainWindow::portsPerControl() const
{
    return m_model->portsPerControl();
}

int MainWindow::canvasH() const
{
    return m_model->canvas().hDots;
}

int MainWindow::canvasV() const
{
    return m_model->canvas().vDots;
}

int MainWindow::currentTreePort() const
{
    // Turns the 1-based control and port into a 0-based global port. Control 2, port 3, with 12
    // ports per control, gives 1 x 12 + 3 - 1 = 14. With nothing read (0, 0) the result is
    // negative: -13 for 12 ports.
    return (m_nCurControl - 1) * m_model->portsPerControl() + m_nCurPort - 1;
}

void MainWindow::setControlLayout(int controls, int portsPerControl)
{
    // The remembered row is reset because the tree is rebuilt below, and the old numbers may not
    // exist in it.
    m_nCurControl = 0;
    m_nCurPort = 0;
    ui->treeView->buildTree(controls, portsPerControl);
    m_model->newLayout(controls, portsPerControl);
    ui->graphicsView->centerOn(0, 0);
}

void MainWindow::portFromTreeSelection(int& control, int& port)
{
    const QModelIndex current = ui->treeView->currentIndex();
    if (!current.isValid())
        return;
    // Column 0 holds the row's label. Removing the control word from a control row's label and
    // converting the rest gives the control number; the port is then 0.
    const QString text = current.sibling(current.row(), 0).data().toString();
    const QString controlWord = QStringLiteral("控制器");
    const QString portWord = QStringLiteral("端口");
    if (text.contains(controlWord)) {
        control = QString(text).remove(controlWord).toInt();
        port = 0;
    } else if (text.contains(portWord)) {
        // A port row takes its control number from its parent row's label. If the parent is not a
        // control row, both outputs stay unchanged.
        const QString parentText = current.parent().sibling(current.parent().row(), 0).data().toString();
        if (parentText.contains(controlWord)) {
            control = QString(parentText).remove(controlWord).toInt();
            port = QString(text).remove(portWord).toInt();
            qCDebug(lcPelmarkWindow) << control << port;
        }
    }
}

void MainWindow::showToast(const QString& text, const QString& toolTip, int milliseconds)
{
    m_prompter->toast(this, text, toolTip, milliseconds);
}

void MainWindow::on_actionshow_only_select_triggered(bool checked)
{
    m_bShowOnlySelected = checked;
    updateLiveSettings();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A signal that comes while this close asks is carried out here once the dismissed
    // dialogs returned; closeBySignal starts no close of its own meanwhile.
    m_closeUnderWay = true;
    // The close goes ahead without a question when a signal asked for it or the layout has no
    // lamps; otherwise the operator's answer decides.
    bool closing = m_bClosingBySignal || !m_model->hasLamps() || askToSaveOnClose();
    // A close the operator cancelled still saves the settings here, because the accepted branch
    // below is not reached.
    if (!closing && !m_bClosingBySignal)
        writeConfig();
    if (m_bClosingBySignal) {
        // Whatever the operator was asked went unanswered: the layout is kept as at any signal.
        keepLayoutWithoutAsking();
        closing = true;
    }
    if (!closing) {
        m_closeUnderWay = false;
        // The window stays as it was, live output sending on.
        event->ignore();
        return;
    }
    event->accept();
    // Shutdown order: no more delayed work, live output stopped, settings written, then a bounded
    // wait so the send task can finish its pass.
    m_delayTimer->stop();
    m_live->stop();
    writeConfig();
    // The task reads nothing of the window, but it should not be cut off mid-pass.
    m_live->waitForSendTask(LiveOutput::kSendTaskWaitMs);
    m_closeUnderWay = false;
    qCDebug(lcPelmarkWindow) << "stop timer";
}

bool MainWindow::askToSaveOnClose()
{
    const QMessageBox::StandardButton answer =
        m_prompter->question(this, QStringLiteral("保存"), QStringLiteral("是否保存当前工程?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::No)
        return true;
    // Cancel, or a box dismissed unanswered.
    if (answer != QMessageBox::Yes)
        return false;
    // Without a name nothing was saved: the layout exists only in the window, which stays.
    const QString chosen = chooseSaveFile(QStringLiteral("dotj(*.dotj)"));
    if (chosen.isEmpty())
        return false;
    // projectSavePath turns the chosen name into the path that is actually written.
    const QString path = projectSavePath(chosen);
    // Set in advance so that, with no writer installed, the failure message still says why.
    QString error = tr("nothing can write the project");
    if (m_writeProject && m_writeProject(path, error))
        return true;
    // A layout that could not be written is not thrown away: the window stays.
    m_prompter->information(this, QStringLiteral("保存"), QStringLiteral("工程保存失败!"),
                            tr("%1 could not be written: %2. The layout is still open.").arg(path, error));
    return false;
}

void MainWindow::keepLayoutWithoutAsking()
{
    if (!m_writeProject || !m_model->hasLamps())
        return;
    // A layout as it was opened or last saved is in its file already: a copy of a large one
    // would only cost the close its time and the disk its room.
    if (!hasUnsavedChanges()) {
        qCInfo(lcPelmarkWindow) << "closed by signal; the layout has no unsaved changes";
        return;
    }
    // Nobody is there to answer: the layout goes where projects are saved, under a name
    // that says it was not saved by the operator; where that folder takes no file (a save
    // there may just have failed), into the working folder.
    QStringList folders;
    // Candidate folders, in order: the default project folder when it is set and exists, then the
    // working folder unless it is the same one. The first successful write ends the loop.
    if (!m_defaultPath.isEmpty() && QDir(m_defaultPath).exists())
        folders.append(m_defaultPath);
    if (!folders.contains(QDir::currentPath()))
        folders.append(QDir::currentPath());
    // One timestamp for every attempt, so each candidate name is made from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& folder : folders) {
        const QString path = unsavedProjectPath(folder, now);
        QString error;
        if (m_writeProject(path, error)) {
            qCWarning(lcPelmarkWindow).noquote() << "closed by signal; the layout was written to" << path;
            return;
        }
        // If every folder fails, only the log records it; closeEvent still closes.
        qCWarning(lcPelmarkWindow).noquote()
            << "closed by signal; the layout could not be written to" << path << ":" << error;
    }
}

void MainWindow::dismissModalDialogs()
{
    // An open popup menu is closed separately, because it is not a modal dialog.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // done hides each dialog and ends its exec loop once control returns to the event loop, so the
    // next pass reaches the modal widget beneath it. The loop ends at a modal widget that is not a
    // QDialog, or at one already hidden, where done would change nothing.
    while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (!dialog->isVisible())
            break;
        dialog->done(QDialog::Rejected);
    }
}

void MainWindow::closeBySignal()
{
    // Set first, so a closeEvent already waiting on a dismissed dialog sees it when that dialog
    // returns.
    m_bClosingBySignal = true;
    dismissModalDialogs();
    // A close under way sees the flag once what it asked returned, and closes.
    if (m_closeUnderWay)
        return;
    // The window closes once the loops of what was dismissed returned. The program ends when
    // its window has closed (the last window).
    QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::updateLiveSettings()
{
    LiveSettings s;
    s.flashCurrentDot = m_bFlashCurrentDot;
    s.showOnlySelected = m_bShowOnlySelected;
    s.sendOneControlData = m_bSendOneControlData;
    const QString lampName = ui->comboBoxLamp->currentText();
    // The combo box text picks the lamp type by name, and the first matching record wins. With no
    // match, the type fields stay as LiveSettings starts them, and lampTypeFound is not set here.
    for (const LampTypeRecord& type : m_lampTypes) {
        if (type.name == lampName) {
            s.lampTypeFound = true;
            s.useWhite = type.useWhite;
            s.icNum = type.icNum;
            s.sup = {type.sup1, type.sup2, type.sup3, type.sup4};
            break;
        }
    }
    m_live->setSettings(s);
}

void MainWindow::on_actionframerateSetting_triggered()
{
    FramerateSettingDialog dialog(this);
    dialog.setFrameRate(m_live->frameRate());
    // The list is offered also before any adapter was chosen, with none selected.
    QStringList adapters;
    // Adapters are offered by their IPv4 address in the capture list's order, so the dialog's
    // index addresses the same list.
    for (const PcapDevice& device : m_live->pcap().devices())
        adapters.append(device.ipv4);
    dialog.setAdapterList(adapters);
    dialog.setAdapterIndex(m_live->ipIndex());
    dialog.setDeviceType(m_live->deviceType());
    dialog.setDeviceChecker([this](int type, int index, std::function<void(bool)> done) {
        m_live->checkDevice(type, index, std::move(done));
    });
    // The device check may choose an adapter also when the dialog is then cancelled.
    if (dialog.exec() == QDialog::Accepted)
        m_live->applyNetworkSettings(dialog.frameRate(), dialog.adapterIndex(), dialog.deviceType());
    // Refreshed whatever the answer, so the status-bar notice matches the adapter now chosen.
    updateAdapterNotice();
}

void MainWindow::on_actionsoftware_setting_triggered()
{
    SoftwareSettingDialog dialog(this);
    dialog.setShowCursorPos(m_bShowCursorPos);
    dialog.setFlashCurrentDot(m_bFlashCurrentDot);
    dialog.setSendOneControlData(m_bSendOneControlData);
    // A cancelled dialog changes no flag and writes nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_bShowCursorPos = dialog.showCursorPos();
    m_bFlashCurrentDot = dialog.flashCurrentDot();
    m_bSendOneControlData = dialog.sendOneControlData();
    // Accepted changes go to live output first, then into config.ini.
    updateLiveSettings();
    writeConfig();
}
