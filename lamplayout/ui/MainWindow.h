#pragma once

#include "CaptureBackend.h"
#include "LampLayout.h"
#include "LampTypeList.h"
#include "PelmarkConfig.h"
#include "PelmarkPrompter.h"
#include "ProjectFile.h"
#include "RavendoPlugin.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QLabel;
class QModelIndex;
class QTimer;
class LayoutModel;
class LiveOutput;
class myGraphicsView;
class myGraphicsViewPrev;
class myScene;
class myTreeView;

namespace Ui {
class MainWindow;
}

// The lamp layout program's one window: its menus, dialogs and the wiring between the tree,
// the scene (the view of the layout model) and the live output; it keeps config.ini.
// GUI thread only.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Writes the project to a file; false (and why in `error`) when nothing was written.
    using ProjectWriter = std::function<bool(const QString& path, QString& error)>;

    // Uses the real dialogs unless a prompter is given, and libpcap unless a backend is given.
    explicit MainWindow(QWidget* parent = nullptr, std::unique_ptr<PelmarkPrompter> prompter = nullptr,
                        std::unique_ptr<CaptureBackend> captureBackend = nullptr);
    ~MainWindow() override;

    void readConfig();
    void writeConfig();
    // Finds the adapter config.ini names in the list; none (and the operator told) when it
    // is not there, none when none was chosen. A config.ini that names none but holds an index
    // (one that an older Pelmark wrote) chooses the adapter at that index.
    void findChosenAdapter();
    void initMembers();
    void setControlLayout(int controls, int portsPerControl);
    // Fills control and port from the tree's current row; leaves them unchanged when it names neither.
    void portFromTreeSelection(int& control, int& port);
    // A frameless information toast that closes itself after `milliseconds`; returns when it closed.
    void showToast(const QString& text, const QString& toolTip, int milliseconds);
    // Whatever waits for an answer gets none: the open menu closes, and dialogs and boxes are
    // dismissed (which keeps what they would change).
    static void dismissModalDialogs();
    // The current tree row's global port index (0-based), from the last reading of the tree.
    int currentTreePort() const;

    // What writes the project file when closing saves the layout (none: nothing can be saved,
    // and a close that was to save keeps the window open).
    void setProjectWriter(ProjectWriter writer) { m_writeProject = std::move(writer); }

    myScene* scene() const { return m_scene; }
    LiveOutput& liveOutput() const { return *m_live; }
    myGraphicsView* mainView() const;
    myGraphicsViewPrev* previewView() const;
    myTreeView* treeView() const;
    // The layout model's draw mode, ports per control and canvas size (cells).
    int drawMode() const;
    int portsPerControl() const;
    int canvasH() const;
    int canvasV() const;
    QString lampType() const { return m_lampType; }
    bool startupProjectPending() const;
    bool showCursorPos() const { return m_bShowCursorPos; }
    bool flashCurrentDot() const { return m_bFlashCurrentDot; }
    bool sendOneControlData() const { return m_bSendOneControlData; }
    const LampTypeList::LampTypes& lampTypes() const { return m_lampTypes; }
    // Binds the lamp-type plug-in's exports from libRavendo.so in `folder` (absolute path);
    // they stay null when it is missing. The lamp types are read again by readLampTypes.
    void bindLampPlugin(const QString& folder);
    // Fills the lamp types from the plug-in, or with the two built-in ones.
    void readLampTypes();
    bool showOnlySelected() const { return m_bShowOnlySelected; }
    QString defaultPath() const { return m_defaultPath; }

    // The layout as the files see it: every port's lamps in wiring order.
    LayoutPorts takeLayout() const;
    // Writes the project to `path` (temporary file and rename); with `showMessage` the
    // completion or the failure is shown. False when nothing was written, and why in `error`
    // when one is given.
    bool saveProjectFile(const QString& path, bool showMessage, QString* error = nullptr);
    // Whether the layout has lamps and differs from the project last opened or saved.
    bool hasUnsavedChanges() const;
    // Replaces the layout by the file's; a file that cannot be used changes nothing and is
    // reported. False then.
    bool loadProjectFile(const QString& path);
    // Replaces the layout by the lamps of a DXF drawing; a drawing that cannot be used
    // changes nothing and is reported. False then.
    bool loadDxfFile(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    // Controller tree and drawing commands.
    void onDelBkPicTigger(); // bound names: the slots of the scene's signals, spelt so
    void onCopyTigger();
    void onChangeFrameRate(int nFrame);
    void onTreeviewDoubleClick(const QModelIndex& index);
    void onTreeviewMenuRequested(const QPoint& pos);
    void onGraphicsviewMenuRequested(const QPoint& pos);
    void onTreeviewCurrentRowChanged();
    void onShowDrawMenu(const QModelIndex& index);
    void onMenuDrawManual();
    void onMenuDrawAuto();
    void onMenuDrawDelDots();
    void onMenuDrawDelPortDots();
    void onMenuAddControl();
    void onMenuFinish();
    void onMenuPortSelect();
    void onMenuPortCopy();
    void onMenuPaste();
    void onMoveToPort();
    void onMenuControlCopy();
    void onMenuControlPause();
    void onMenuControlPause2();
    void onUpdateDots(int nPortNum, int nDotCount);
    void onCurPosChanged(int nX, int nY);
    void onRecvPressPosition(const QPointF& point);
    void onDelayTriggered();
    void on_actionCanvasResize_triggered();

    // The new-project, edit and view commands.
    void on_actionactionNewProject_triggered();
    void on_actionactionactionCopySelected_triggered();
    void on_actionactionactionRotate90_triggered();
    void on_actionactionactionMirrorH_triggered();
    void on_actionactionactionMirrorV_triggered();
    void on_actionactionZoomIn_triggered();
    void on_actionactionZoomOut_triggered();
    void on_actionactionRestroeZoom_triggered(); // bound to the action's object name
    void on_actionshowOrHideNum_triggered();
    void on_actionbackPicture_triggered();
    void on_actionlockBackPicture_triggered();
    void on_treeView_clicked(const QModelIndex& index);

    // The project and export commands.
    void on_actionactionOpenProject_triggered();
    void on_actionactionSaveProject_triggered();
    void on_actionExit_triggered();
    void on_actionactionExportDot_triggered();
    void on_actionExportCsv_triggered();
    void on_actionImportDXF_triggered();
    void on_actionExportDXF_triggered();
    // A close asked for by the system (SIGTERM, SIGINT): open dialogs are dismissed, nothing is
    // asked, a layout with lamps is written beside the projects (when a project writer is
    // installed), and the window closes. A close that is asking the operator when the signal
    // comes closes so itself, whatever it had asked.
    void closeBySignal();

private slots:
    void on_actionshow_only_select_triggered(bool checked);
    void on_actionframerateSetting_triggered();
    void on_actionsoftware_setting_triggered();
    void on_actionlightSetting_triggered();

private:
    void connectCommands();
    void connectTreeAndScene();
    // The save dialog; a chosen file's folder becomes the default path. Empty when cancelled.
    QString chooseSaveFile(const QString& filter);
    // Writes the .dot file for the measured layout; false (and reported) when it failed.
    bool writeDotFile(const QString& path, const LayoutPorts& layout, int spacing);
    // Asks for the .dot spacing of a layout of w x h cells; 0 when cancelled.
    int askDotSpacing(int w, int h);
    bool treeIndexValid() const;
    bool numbersShown() const;
    void repaintView();
    // Idle again, putting moved lamps back when a move was under way.
    void returnToIdle();
    // Reads the tree's row after a selection or click; when it names another port in idle mode,
    // that port becomes current and is marked.
    void followTreeSelection();
    // A fresh layout of controls x portsPerControl ports on a canvas of h x v cells that starts
    // at (canvasStartFactor x h, canvasStartFactor x v) scene units.
    void startProject(int controls, int portsPerControl, int h, int v, int canvasStartFactor);
    // Rotate and mirror: in idle mode, with lamps selected, the selection goes into the floating
    // group and `drawMode` starts; false when nothing happened.
    bool toastAndMove(const QString& notice, int drawMode);
    void fillLampCombo();
    // Hands live output the flags and the lamp type of the lamp combo box; called whenever
    // one of them changes.
    void updateLiveSettings();
    // Shows in the status bar, while no adapter is chosen, that nothing is sent and where an
    // adapter is chosen; hides it once one is.
    void updateAdapterNotice();
    // Asks whether to save a layout with lamps and saves it where the operator says; false when
    // the close is to be cancelled (Cancel, a cancelled file dialog, a save that failed).
    bool askToSaveOnClose();
    // Moves config.ini aside when it could not be read whole (`partly`: only values in Qt's
    // serialised forms were left out) and tells the operator.
    void keepUnreadableConfigAside(const QString& file, const QString& why, bool partly);
    void keepLayoutWithoutAsking();
    // Chooses the adapter at the index config.ini holds, the first where the list is shorter;
    // with no adapter listed, the index stays for the next start.
    void chooseAdapterByIndex();
    // What a save writes of the layout: canvas, ports per control and lamps.
    ProjectFile::Project currentProject() const;

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<PelmarkPrompter> m_prompter;

    myScene* m_scene = nullptr;     // child of this window
    LayoutModel* m_model = nullptr; // the scene's; owns the layout, the draw mode and the canvas
    // The tree row read last (1-based; 0: none).
    int m_nCurControl = 0;
    int m_nCurPort = 0;

    LampTypeList::LampTypes m_lampTypes;
    QString m_lampType;
    RavendoPlugin::ShowSetLightDlg m_pfnShowSetLightDlg = nullptr;
    RavendoPlugin::GetJsonLights m_pfnGetJsonLights = nullptr;
    RavendoPlugin::FreeJsonLights m_pfnFreeJsonLights = nullptr;

    QString m_defaultPath;
    QByteArray m_exportCodeDigest; // of the DXF export's access code (config.ini)
    QString m_pictureDir;

    LiveOutput* m_live = nullptr; // child of this window

    bool m_bShowCursorPos = false;
    bool m_bFlashCurrentDot = false;
    bool m_bShowOnlySelected = false;
    bool m_bSendOneControlData = false;

    // What the automatic drawing dialog offered last time.
    int m_autoFlags = 6;
    int m_autoPointsAcross = 10;
    int m_autoPointsDown = 10;
    int m_autoGapX = 0;
    int m_autoGapY = 0;

    QTimer* m_delayTimer = nullptr;    // child of this window
    QLabel* m_posLabel = nullptr;      // child of the status bar
    QLabel* m_adapterNotice = nullptr; // child of the status bar

    ProjectWriter m_writeProject;
    // projectDigest() of the project last opened or saved; empty before either.
    QByteArray m_savedProjectDigest;
    bool m_bClosingBySignal = false;
    bool m_closeUnderWay = false;  // while closeEvent runs, with its questions and boxes
    bool m_bConfigWritable = true; // false while a config.ini not read whole could not be moved aside
    // The other keys of a config.ini kept aside at the start, for the close to write back.
    PelmarkConfig::OtherKeys m_configOtherKeys;
    // The index config.ini chooses the adapter by while no adapter is chosen by name; -1: none.
    int m_configIndexChoice = -1;
};
