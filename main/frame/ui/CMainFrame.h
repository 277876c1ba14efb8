#pragma once

#include "FrameWindow.h"
#include "MainFrameFactory.h"
#include "PowerCommands.h"
#include "ChildWnd.h"
#include "TaviscoView.h"
#include "ViewFrameFunctions.h"
#include "ViewSchedule.h"

#include <QMainWindow>

#include <memory>

class CMyStatusBar;
class CMyToolBar;
class CTaviscoApp;
class CTaviscoDoc;
class FrameController;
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
    // Menu command ids of the commands this window offers.
    enum Command
    {
        ID_PROGREM_NEW = 32821,
        ID_PROGREM_OPEN = 32807,
        ID_PROGREM_SAVE = 32806,
        IDM_WIZARD = 32904,
        IDM_BACKUP = 32891,
        IDM_RESTORE = 32892,
        ID_APP_EXIT = 57665,
        ID_TRAY_EXIT = 32923,
    };

    CMainFrame(CTaviscoApp& app, CTaviscoDoc& document, Prompter& prompter);
    ~CMainFrame() override;

    // Creation in its fixed order; false only when the tool bar or status bar failed.
    bool OnCreate();
    FrameController& controller() { return *m_controller; }
    CTaviscoView& view() { return m_view; }
    ViewSchedule& schedule() { return *m_schedule; }
    // Moves the frame beside the output window when there is one (at creation and at Play).
    void MoveBesideOutputWindow(bool refreshDesktop);
    void runCommand(int id);

    // MainFrameWindow
    void show() override;
    void setInstanceMark(const char* name, int value) override;
    void restoreNormal() override;

    // FrameWindow
    void setPaneText(int pane, const QString& text) override;
    void showWelcome(const QString& text, const QString& caption) override;
    void closeWindowTitled(const QString& title) override;
    void addTrayIcon(const QString& tip) override;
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

private:
    void createMenu();
    void registerHotKeys();
    void placeFrame();
    void createOutputWindow();
    void createControlMenu();

    Prompter& m_prompter;
    // The output window is a top-level window of its own; the view refers to it.
    std::unique_ptr<CChildWnd> m_output;
    ViewFrameFunctions m_viewFrame;
    CTaviscoView m_view;
    PowerCommands m_power;
    std::unique_ptr<FrameController> m_controller; // after the view it refers to
    std::unique_ptr<ViewSchedule> m_schedule;      // after the view and the controller
    CMyToolBar* m_toolBar = nullptr;
    CMyStatusBar* m_statusBar = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    X11Desktop* m_desktop = nullptr;
    bool m_destroyed = false;
};
