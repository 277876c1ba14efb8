#pragma once

#include <QCoreApplication>

class QAction;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class QWidget;
class myGraphicsView;
class myGraphicsViewPrev;
class myTreeView;

namespace Ui {

// The main window's form: widgets, menus, tool bar and actions, built in code. It connects
// nothing: the window connects each action to its command.
// Every widget is owned by the window it is set up on (Qt parents).
class MainWindow
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);

    QAction* actionactionNewProject = nullptr;
    QAction* actionactionOpenProject = nullptr;
    QAction* actionactionSaveProject = nullptr;
    QAction* actionImportDXF = nullptr;
    QAction* actionExportDXF = nullptr;
    QAction* actionExportCsv = nullptr;
    QAction* actionExit = nullptr;
    QAction* actionactionZoomIn = nullptr;
    QAction* actionactionZoomOut = nullptr;
    QAction* actionactionRestroeZoom = nullptr; // bound name: the object name its slot is named after
    QAction* actionbackPicture = nullptr;
    QAction* actionlockBackPicture = nullptr;
    QAction* actionCanvasResize = nullptr;
    QAction* actionshowOrHideNum = nullptr;
    QAction* actionshow_only_select = nullptr;
    QAction* actionactionactionCopySelected = nullptr;
    QAction* actionactionactionRotate90 = nullptr;
    QAction* actionactionactionMirrorH = nullptr;
    QAction* actionactionactionMirrorV = nullptr;
    QAction* actionlightSetting = nullptr;
    QAction* actionframerateSetting = nullptr;
    QAction* actionsoftware_setting = nullptr;
    QAction* actionactionExportDot = nullptr;
    QAction* actionactionAbout = nullptr;

    QWidget* centralwidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    myGraphicsViewPrev* graphicsViewPrev = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QComboBox* comboBoxLamp = nullptr;
    myTreeView* treeView = nullptr;
    myGraphicsView* graphicsView = nullptr;
    QMenuBar* menubar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuImport = nullptr;
    QMenu* menuExport = nullptr;
    QMenu* menuView = nullptr;
    QMenu* menuSettings = nullptr;
    QMenu* menuOutput = nullptr;
    QMenu* menuHelp = nullptr;
    QStatusBar* statusbar = nullptr;
    QToolBar* toolBar = nullptr;
};

} // namespace Ui
