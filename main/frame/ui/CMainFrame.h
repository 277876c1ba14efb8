#pragma once

#include "ChildWnd.h"
#include "FrameWindow.h"
#include "MainFrameFactory.h"
#include "PowerCommands.h"
#include "TaviscoView.h"
#include "ViewFrameFunctions.h"
#include "ViewSchedule.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <vector>

class CMyStatusBar;
class CloseSignal;
class CMyToolBar;
class CSetRecordDlg;
class CSoftwareSetDlg;
class QAction;
class QMenu;
class QMessageBox;
class CTaviscoApp;
class CTaviscoDoc;
class FrameController;
class ProgramTreeWidget;
class FrameTestHost;
class PropertyPanelStack;
class LedTestDialogs;
class Prompter;
class QSystemTrayIcon;
class X11Desktop;

// The main window of the program: menu, tool bar, status bar, tray icon and hot keys around
// the frame's logic (FrameController), which it owns. GUI thread only. Its widgets are Qt
// children; the controller and the view are members.
class CMainFrame final : public QMainWindow, public MainFrameWindow, public FrameWindow
{
    Q_OBJECT
public:
    // `power` shuts the computer down and restarts it at the set times (the system's own
    // commands when null).
    CMainFrame(CTaviscoApp& app, CTaviscoDoc& document, Prompter& prompter,
               std::unique_ptr<PowerCommands> power = nullptr);
    ~CMainFrame() override;

    // From now on a close asked for by signal (SIGTERM, SIGINT) closes the frame through its
    // close sequence, asking no question; before the first show() it ends start-up. Called
    // before OnCreate(), so that the welcome box does not keep the program from closing.
    void listenForClose(CloseSignal& signal);
    // Creation in its fixed order; false only when the tool bar or status bar failed.
    bool OnCreate();
    FrameController& controller() { return *m_controller; }
    LedTestDialogs& testDialogs() { return *m_testDialogs; }
    CTaviscoView& view() { return m_view; }
    ViewSchedule& schedule() { return *m_schedule; }
    // Moves the frame beside the output window when there is one (at creation and at Play).
    void MoveBesideOutputWindow(bool refreshDesktop);
    // Runs a command of the menus, the tool bar or the tray menu (FrameMenu's ids).
    void runCommand(int id);
    // The menu item or tool bar button of `id` (null: none), with its state brought up to date.
    QAction* action(int id);
    // Every command id that a menu, the tool bar or the tray menu offers.
    std::vector<int> commandIds() const;

    // Shows the output window when it is hidden, hides it when it is shown.
    void TogglePlayScreen();
    bool isPlayScreenShown() const { return m_bPlayScreenShown; }
    // The menus' texts from the language file.
    void LocalizeMenu();
    // After the double-screen dialog's OK: the second screen's page is added or removed, the
    // colour order stored, and network sending restarted when it was stopped for it.
    void ApplyDoubleScreen(int mode, const int (&orders)[4]);
    CSoftwareSetDlg* softwareSettings() const { return m_settings; }
    CSetRecordDlg* recording() const { return m_record; }
    CChildWnd& output() { return *m_output; }

    // MainFrameWindow
    void show() override;
    void setInstanceMark(const char* name, int value) override;
    void restoreNormal() override;
    bool closeRequested() const override { return m_closeRequestedWhileStarting; }

    // FrameWindow
    void setPaneText(int pane, const QString& text) override;
    void showWelcome(const QString& text, const QString& caption) override;
    void showNotice(const QString& text, const QString& caption) override;
    void closeWindowTitled(const QString& title) override;
    bool addTrayIcon(const QString& tip) override;
    void removeTrayIcon() override;
    void showNormalFrame() override;
    void showFullFrame(bool full) override;
    void postClose() override;
    RECT frameRect() const override;
    RECT desktopRect() const override;
    bool simulateClick(int x, int y) override;
    bool clipCursor(const RECT* rect) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

public:
    // The form's key presses reach the view first (its PreTranslateMessage).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenu();
    QAction* addCommand(QMenu* menu, int id);
    void updateCommandState(QAction* action);
    void registerHotKeys();
    void placeFrame();
    void createOutputWindow();
    void onTerminationRequested();
    // Ends every open dialog and message box (their answer: cancel).
    void closeOpenDialogs();
    // The property panels beside the tree of `form`, driven by the view.
    void createPropertyPanels(ProgramTreeWidget& form);
    // While a program plays or timed play may start one, the software settings stay closed.
    bool settingsLocked() const;
    void OnSoftwareSet();
    void OnRecord();
    void OnDoubleScreen();
    void OnAbout();
    // The file panel's play-list export of the view's selected window.
    void OnExportMovies();

    Prompter& m_prompter;
    // The output window is a top-level window of its own; the view refers to it.
    std::unique_ptr<CChildWnd> m_output;
    ViewFrameFunctions m_viewFrame;
    CTaviscoView m_view;
    std::unique_ptr<PowerCommands> m_power;
    std::unique_ptr<FrameController> m_controller; // after the view it refers to
    // The LED test dialogs are children of this window; these only open them.
    std::unique_ptr<FrameTestHost> m_testHost;
    std::unique_ptr<LedTestDialogs> m_testDialogs;
    std::unique_ptr<ViewSchedule> m_schedule; // after the view and the controller
    CMyToolBar* m_toolBar = nullptr;
    CMyStatusBar* m_statusBar = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    X11Desktop* m_desktop = nullptr;
    bool m_destroyed = false;
    // Until the first show() start-up is still running (the welcome box, auto.pro).
    bool m_starting = true;
    bool m_closeRequestedWhileStarting = false;
    bool m_closeOnSignal = false;
    bool m_closing = false; // inside the close handler, which may be asking the operator
    bool m_bPlayScreenShown = false;
    std::map<int, QAction*> m_actions;                   // menu items and tool bar buttons, by command
    std::vector<std::pair<QMenu*, const char*>> m_menus; // menus and popups with their keys
    CSoftwareSetDlg* m_settings = nullptr;               // Qt child, created with the frame
    CSetRecordDlg* m_record = nullptr;                   // Qt child, created on first use
    QMessageBox* m_notice = nullptr;                     // Qt child, created on first use
    PropertyPanelStack* m_panels = nullptr;              // Qt child of the program tree's form
};
