#pragma once

#include "Engine.h"
#include "FrameView.h"
#include "PagePlacement.h"
#include "PanelView.h"
#include "ProgramData.h"
#include "ViewPreviews.h"
#include "WinTypes.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QStandardItemModel>

#include <cstdint>
#include <vector>

struct Message;
class ViewFrame;
class ViewOutput;

// The program view: the edited program as a tree of pages and their windows, the
// selection, the property-panel state, and Play, Stop and Pause through the play engine.
// It owns the program, the tree model, the engine and the previews; it refers to, and does
// not own, the output window and the frame. GUI thread only.
class CTaviscoView : public QObject, public FrameView, public PanelView
{
    Q_OBJECT
public:
    // Menu command ids.
    enum Command
    {
        ID_PLAY = 32775,
        ID_STOP = 32776,
        ID_PAUSE = 32778,
        ID_ADDPAGE_NORMAL = 32859,
        ID_ADDPAGE_SPECIAL = 32860,
        ID_ADDWINDOW_FIRST = 32861, // kind = command - 32859
        ID_ADDWINDOW_LAST = 32871,
    };

    CTaviscoView(ViewOutput& output, ViewFrame& frame, QObject* parent = nullptr);
    ~CTaviscoView() override;

    // First update: the preview players and the colours of the output window.
    void OnInitialUpdate();

    // The tree: one root item per page, one child per window. The ui shows these.
    QStandardItemModel& tree() { return m_tree; }
    QItemSelectionModel& selection() { return m_selection; }
    // Maps an item to page and window (-1, -1 when it is not in the tree).
    void FindTreeItem(const QModelIndex& item, int& page, int& window) const;
    void SelectTreeItem(int page, int window);

    const CProgramData& program() const override { return m_program; }
    // The program as the property panels edit it.
    CProgramData& editProgram() override { return m_program; }
    ViewOutput& output() { return m_output; }
    int selectedPage() const override { return m_nPage; }
    int selectedWindow() const override { return m_nWindow; }
    // The selected page and window are a window of the program.
    bool hasSelectedWindow() const;
    COLORREF screenBack() const override { return m_crBack; }
    COLORREF trackerFrame() const override { return m_crFrame; }

    // Tree editing. A page is added, moved aside or resized only where a program file holds
    // it and every page it pushes, with the output window grown around them at its place on
    // the screen; otherwise nothing changes and the operator is told which page and the bound
    // (in a box too when the operator asked: not for a resize an outside sender relayed).
    void AddPage(int direction) override;
    void AddWindow(int kind);
    void DeleteSelected();
    void MoveSelectedUp();
    bool ResizePage(int page, int width, int height) override;
    bool MovePagesAside(int page) override;
    void ShrinkOutputWindow();
    bool AddSecondScreenPage();
    void DeletePageForDoubleScreen();
    void SyncTrackerRect() override;
    void SetWindowItemText(const QString& text) override;
    void SetPageItemText(const QString& text) override;
    void setTrackerColor(COLORREF colour) override;
    void clearOutputPicture() override;
    void refreshOutput() override;
    void ApplyBackColor();
    void ApplyFrameColor();
    // Runs a menu command of the view; false for one it does not know.
    bool OnCommand(int id);
    // Whether a command can run now (the command states of Play, Stop and Pause).
    bool IsCommandEnabled(int id) const;
    // The labels of the page (252) and window (255) menus: command id, text, enabled.
    struct MenuEntry
    {
        int id;
        QString text;
        bool enabled;
    };
    static std::vector<MenuEntry> PageMenu();
    static std::vector<MenuEntry> WindowMenu();

    // Program loading.
    // After the automatic program was loaded at start-up: double-screen mode stays only
    // with exactly two pages.
    void AfterAutoProgramLoad();
    void discardProgram() override;
    void loadProgram(CProgramData program, COLORREF screenBack, COLORREF trackerFrame,
                     bool noSelection) override;

    // Panels: 0 none, 1 page, 2..12 window kinds.
    void ShowPropertyPanel(int kind) override;
    // Shows and loads the panel of the selection and previews a selected window; a selection
    // stores nothing.
    void UpdatePropertyPanel();
    int shownPanel() const { return m_nShownPanel; }
    bool noPanel() const { return m_bNoPanel; }
    // The output window's tracker moved or sized the selected window.
    void OnWindowRectChanged(const RECT& rect);
    // The panels the view shows and loads (nullptr: none); not owned.
    void setPanels(PanelSet* panels) override { m_panels = panels; }
    // The selected window's left, top, width and height as the form's position fields hold them.
    const RECT& positionFields() const { return m_positionFields; }

    // Play. A program is stopped, playing, or paused (Pause keeps the workers going).
    enum class PlayState
    {
        Stopped,
        Playing,
        Paused,
    };
    void OnPlay();
    // The Stop command; the other stops below differ from it by their StopOptions.
    void OnStop();
    void OnPause();
    void StopForTest() override;
    void RestartPlay() override;
    void StopOnClose() override;
    void StopForExit() override;
    void InsertPlay(const QString& file);
    // Every worker goes back to its own items after an insert play.
    void EndInsertPlay();
    // The output window cannot be dragged while a schedule runs; a stop gives the drag back.
    void SuspendMouseDrag();
    void StopPreviews();
    void CreatePreviewControls();
    PlayState playState() const { return m_playState; }
    // The output window's end of a play cycle: ignored unless a program plays.
    bool isPlaying() const override { return m_playState != PlayState::Stopped; }
    bool isRunning() const { return m_playState == PlayState::Playing; }
    // The timed-play schedule runs.
    bool isTimedPlay() const { return m_bTimerPlay != 0; }
    // The schedule is armed; it stays so for the life of the view.
    void SetTimedPlay() { m_bTimerPlay = 1; }
    // While clear the output window leaves the pages out.
    bool drawPages() const { return m_drawPages; }
    CEngine& engine() { return m_engine; }
    // The preview players with their records and the file preview's media graph.
    ViewPreviews& previews() { return m_previews; }
    // A message for the view before it is dispatched: the preview graph's notification
    // (WM_GRAPHNOTIFY) is handled and goes on; Enter and Escape key-downs end a full-screen
    // preview and are consumed. True when the message is consumed.
    bool PreTranslateMessage(const Message& message);

private:
    // UpdatePropertyPanel; with `storeWindow` a selected window also takes what its panel shows.
    void updatePanel(bool storeWindow);
    // How a stop differs by its caller; the defaults are the Stop command's.
    struct StopOptions
    {
        // Tell the sending library that the program stopped (not as the frame closes).
        bool tellLibrary = true;
        // Tell it before the workers stop too: a test pattern takes the output next.
        bool tellLibraryFirst = false;
        // The output window leaves the pages out while the workers stop (closing, exiting).
        bool hidePages = false;
        // The frame's stopped layout comes back only when a program played (closing).
        bool layoutOnlyWhenPlaying = false;
    };
    // The one stop sequence: the workers end, the output window and the frame show the
    // stopped state, and the mouse drag that play suspended comes back.
    void stopPlay(const StopOptions& options);
    void onSelectionChanged(const QModelIndex& current);
    QString pageLabel(int number) const;
    // The label the tree shows for a page (window -1) or a window: its name, else the default.
    QString treeLabel(int page, int window) const;
    void onItemRenamed(QStandardItem* item);
    void rebuildTree();
    // The pages and the output window as they are now, for a placement to work on.
    PagePlacement placement() const;
    // Takes the pages and the output window's size from `placement`; refuses it, changing
    // nothing, when a program file could not hold what it placed.
    bool applyPlacement(const PagePlacement& placement, bool operatorAsked);
    void refusePlacement(const PagePlacement::Refusal& refusal, bool operatorAsked);
    // Appends a page at `rect` and moves the others aside; false when that was refused.
    bool addPlacedPage(const RECT& rect, COLORREF colour);
    // After pages moved: the output window and the page panel show where they are now.
    void pagesPlaced();
    void refreshSelectionDisplay();
    void restoreMouseDrag();

    ViewOutput& m_output;
    ViewFrame& m_frame;
    CProgramData m_program;
    QStandardItemModel m_tree;
    QItemSelectionModel m_selection;
    int m_nPage = -1;
    int m_nWindow = -1;
    CEngine m_engine;
    ViewPreviews m_previews;
    COLORREF m_crBack = 0x000000;
    COLORREF m_crFrame = 0xFF0000;
    PlayState m_playState = PlayState::Stopped;
    BOOL m_bTimerPlay = 0;
    BOOL m_bSavedMouseDrag = 0;
    bool m_drawPages = true;
    BOOL m_bNoPanel = 1;
    int m_nShownPanel = 0;
    PanelSet* m_panels = nullptr;
    RECT m_positionFields{};
};
