/*
 * Builds the main window's form in code. It first creates every action, with its object name and
 * icons. It then lays out a left column (preview view, lamp-type label and combo box, tree) beside
 * the main editing view in a grid. Next come the menu bar, status bar and tool bar, and the same
 * action objects are placed in both menus and tool bar, so a checkable action shows one state in
 * both. All visible text is applied last by retranslateUi. That method dereferences every pointer,
 * so setupUi must run first; it can be called again later to reapply the tr() texts.
 */
#include "Ui_MainWindow.h"

#include "myGraphicsView.h"
#include "myGraphicsViewPrev.h"
#include "myTreeView.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace Ui {

namespace {

// The window parents and owns the action. The Off icon is the normal look; the optional On icon is
// shown while a checkable action is checked.
QAction* makeAction(QMainWindow* window, const char* objectName, const char* icon = nullptr,
                    const char* checkedIcon = nullptr)
{
    auto* action = new QAction(window);
    action->setObjectName(QString::fromLatin1(objectName));
    if (icon) {
        QIcon i;
        i.addFile(QString::fromLatin1(icon), QSize(), QIcon::Normal, QIcon::Off);
        if (checkedIcon)
            i.addFile(QString::fromLatin1(checkedIcon), QSize(), QIcon::Normal, QIcon::On);
        action->setIcon(i);
    }
    return action;
}

} // namespace

void MainWindow::setupUi(QMainWindow* window)
{
    // A name the caller already gave the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(800, 600);

    // The object names are bound names and must keep their exact spelling.
    actionactionNewProject = makeAction(window, "actionactionNewProject", ":/Image/file/New.png");
    actionactionOpenProject = makeAction(window, "actionactionOpenProject", ":/Image/file/Open.png");
    actionactionSaveProject = makeAction(window, "actionactionSaveProject", ":/Image/file/Save.png");
    actionImportDXF = makeAction(window, "actionImportDXF");
    actionExportDXF = makeAction(window, "actionExportDXF");
    actionExportCsv = makeAction(window, "actionExportCsv");
    actionExit = makeAction(window, "actionExit", ":/Image/file/Close.png");
    actionactionZoomIn = makeAction(window, "actionactionZoomIn", ":/Image/geom/Geom_Enlarge.png");
    actionactionZoomOut = makeAction(window, "actionactionZoomOut", ":/Image/geom/Geom_Reduce.png");
    actionactionRestroeZoom = makeAction(window, "actionactionRestroeZoom", ":/Image/geom/Geom_Default.png");
    actionbackPicture = makeAction(window, "actionbackPicture", ":/Image/geom/add-pic.png");
    // The two icons swap as the action is checked and unchecked.
    actionlockBackPicture =
        makeAction(window, "actionlockBackPicture", ":/Image/geom/lock.png", ":/Image/geom/unlock.png");
    actionlockBackPicture->setCheckable(true);
    actionCanvasResize = makeAction(window, "actionCanvasResize");
    actionshowOrHideNum =
        makeAction(window, "actionshowOrHideNum", ":/Image/geom/NUM_SHOW.png", ":/Image/geom/NUM_HIDE.png");
    actionshowOrHideNum->setCheckable(true);
    // Number display starts checked; every other checkable action starts unchecked.
    actionshowOrHideNum->setChecked(true);
    actionshow_only_select =
        makeAction(window, "actionshow_only_select", ":/Image/geom/led-on.png", ":/Image/geom/led-off.png");
    actionshow_only_select->setCheckable(true);
    actionactionactionCopySelected =
        makeAction(window, "actionactionactionCopySelected", ":/Image/geom/copy.png");
    actionactionactionRotate90 =
        makeAction(window, "actionactionactionRotate90", ":/Image/geom/rotate-90.png");
    actionactionactionMirrorH = makeAction(window, "actionactionactionMirrorH", ":/Image/geom/mirror-h.png");
    actionactionactionMirrorV = makeAction(window, "actionactionactionMirrorV", ":/Image/geom/mirror-v.png");
    actionlightSetting = makeAction(window, "actionlightSetting");
    actionframerateSetting = makeAction(window, "actionframerateSetting");
    actionsoftware_setting = makeAction(window, "actionsoftware_setting");
    actionactionExportDot = makeAction(window, "actionactionExportDot");
    actionactionAbout = makeAction(window, "actionactionAbout");

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    gridLayout = new QGridLayout(centralwidget);
    // This layout has no parent until it is added to the grid below, which then owns it.
    verticalLayout = new QVBoxLayout();
    graphicsViewPrev = new myGraphicsViewPrev(centralwidget);
    graphicsViewPrev->setObjectName(QStringLiteral("graphicsViewPrev"));
    // Stretch factors 3, 1 and 6 share the column's spare height. E.g. 500 spare pixels go roughly
    // 150 to the preview, 50 to the lamp row and 300 to the tree.
    verticalLayout->addWidget(graphicsViewPrev, 3);
    horizontalLayout = new QHBoxLayout();
    label = new QLabel(centralwidget);
    label->setObjectName(QStringLiteral("label"));
    // The label and the combo box share the row's width 1 to 3.
    horizontalLayout->addWidget(label, 1);
    comboBoxLamp = new QComboBox(centralwidget);
    comboBoxLamp->setObjectName(QStringLiteral("comboBoxLamp"));
    horizontalLayout->addWidget(comboBoxLamp, 3);
    verticalLayout->addLayout(horizontalLayout, 1);
    treeView = new myTreeView(centralwidget);
    treeView->setObjectName(QStringLiteral("treeView"));
    // Keeps the left column from collapsing when the main view takes the width.
    treeView->setMinimumWidth(170);
    verticalLayout->addWidget(treeView, 6);
    gridLayout->addLayout(verticalLayout, 0, 0);
    graphicsView = new myGraphicsView(centralwidget);
    graphicsView->setObjectName(QStringLiteral("graphicsView"));
    // The main editing view sits to the right of the left column, in row 0 of the grid.
    gridLayout->addWidget(graphicsView, 0, 1);
    window->setCentralWidget(centralwidget);

    menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    // The initial geometry matches the window width; setMenuBar lays it out from then on.
    menubar->setGeometry(QRect(0, 0, 800, 22));
    // The menus get no object names. Their titles come from retranslateUi, and the submenus are
    // owned by the File menu.
    menuFile = new QMenu(menubar);
    menuImport = new QMenu(menuFile);
    menuExport = new QMenu(menuFile);
    menuView = new QMenu(menubar);
    menuSettings = new QMenu(menubar);
    menuOutput = new QMenu(menubar);
    menuHelp = new QMenu(menubar);
    window->setMenuBar(menubar);
    statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);
    toolBar = new QToolBar(window);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    // The order of these calls is the left-to-right order of the menu bar.
    menubar->addAction(menuFile->menuAction());
    menubar->addAction(menuView->menuAction());
    menubar->addAction(menuSettings->menuAction());
    menubar->addAction(menuOutput->menuAction());
    menubar->addAction(menuHelp->menuAction());

    menuFile->addAction(actionactionNewProject);
    menuFile->addAction(actionactionOpenProject);
    menuFile->addAction(actionactionSaveProject);
    menuFile->addSeparator();
    // A submenu is inserted through its menuAction, which opens it on hover.
    menuFile->addAction(menuImport->menuAction());
    menuFile->addAction(menuExport->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionExit);
    menuImport->addAction(actionImportDXF);
    menuExport->addAction(actionExportDXF);
    menuExport->addAction(actionExportCsv);

    menuView->addAction(actionactionZoomIn);
    menuView->addAction(actionactionZoomOut);
    menuView->addAction(actionactionRestroeZoom);
    menuView->addSeparator();
    menuView->addAction(actionbackPicture);
    menuView->addAction(actionlockBackPicture);
    menuView->addAction(actionCanvasResize);
    menuView->addAction(actionshowOrHideNum);
    menuView->addAction(actionshow_only_select);
    menuView->addSeparator();
    menuView->addAction(actionactionactionCopySelected);
    menuView->addAction(actionactionactionRotate90);
    menuView->addAction(actionactionactionMirrorH);
    menuView->addAction(actionactionactionMirrorV);

    menuSettings->addAction(actionlightSetting);
    menuSettings->addAction(actionframerateSetting);
    menuSettings->addAction(actionsoftware_setting);
    menuOutput->addAction(actionactionExportDot);
    menuHelp->addAction(actionactionAbout);

    // The tool bar carries a subset of the actions. Import, export, exit, canvas resize, settings,
    // dot export and about appear only in menus.
    toolBar->addAction(actionactionNewProject);
    toolBar->addAction(actionactionOpenProject);
    toolBar->addAction(actionactionSaveProject);
    toolBar->addSeparator();
    toolBar->addAction(actionactionZoomIn);
    toolBar->addAction(actionactionZoomOut);
    toolBar->addAction(actionactionRestroeZoom);
    toolBar->addSeparator();
    toolBar->addAction(actionactionactionCopySelected);
    toolBar->addAction(actionactionactionRotate90);
    toolBar->addAction(actionactionactionMirrorH);
    toolBar->addAction(actionactionactionMirrorV);
    toolBar->addSeparator();
    toolBar->addAction(actionshowOrHideNum);
    toolBar->addAction(actionshow_only_select);
    toolBar->addSeparator();
    toolBar->addAction(actionbackPicture);
    toolBar->addAction(actionlockBackPicture);

    // Called last, once every widget and menu it labels exists.
    retranslateUi(window);
}

// tr uses the MainWindow context declared in the header, so translations for this form are looked
// up under that context.
void MainWindow::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(tr("MainWindow"));
    actionactionNewProject->setText(tr("新建工程"));
    actionactionOpenProject->setText(tr("打开工程"));
    actionactionSaveProject->setText(tr("保存工程"));
    actionImportDXF->setText(tr("DXF"));
    actionExportDXF->setText(tr("DXF文件"));
    actionExportCsv->setText(tr("Csv文件"));
    actionExit->setText(tr("退出"));
    actionactionZoomIn->setText(tr("放大"));
    actionactionZoomOut->setText(tr("缩小"));
    actionactionRestroeZoom->setText(tr("恢复"));
    actionbackPicture->setText(tr("增加背景图"));
    actionlockBackPicture->setText(tr("编辑/锁定 背景图"));
    actionCanvasResize->setText(tr("画布调整"));
    actionshowOrHideNum->setText(tr("编号显示/隐藏"));
    actionshow_only_select->setText(tr("点亮端口选择点/所有点"));
    actionactionactionCopySelected->setText(tr("复制"));
    actionactionactionRotate90->setText(tr("旋转90度"));
    actionactionactionMirrorH->setText(tr("水平镜像"));
    actionactionactionMirrorV->setText(tr("垂直镜像"));
    actionlightSetting->setText(tr("灯具设置"));
    actionframerateSetting->setText(tr("网络设置"));
    // The only action given a tool tip distinct from its text.
    actionframerateSetting->setToolTip(tr("发送ip及帧率"));
    actionsoftware_setting->setText(tr("软件设置"));
    actionactionExportDot->setText(tr("导出Dot文件"));
    actionactionAbout->setText(tr("关于"));
    label->setText(tr("灯具类型:"));
    menuFile->setTitle(tr("文件"));
    menuImport->setTitle(tr("导入"));
    menuExport->setTitle(tr("导出"));
    menuView->setTitle(tr("视图"));
    menuSettings->setTitle(tr("设置"));
    menuOutput->setTitle(tr("输出"));
    menuHelp->setTitle(tr("帮助"));
    // This title names the tool bar in the window's tool bar context menu.
    toolBar->setWindowTitle(tr("toolBar"));
}

} // namespace Ui
