#pragma once

#include "BackgroundPictureLoader.h"
#include "CLedTestStc.h"
#include "ControlTracker.h"
#include "FrameOutput.h"
#include "ResizeRect.h"
#include "Surface.h"
#include "ViewOutput.h"

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class CTaviscoView;
class WindowHost;
#include "Message.h"
struct TESTSTATE;

// The borderless LED output window over the LED screen's part of the desktop. It shows the
// program's pages (or the test points, or the background picture), hosts the playback
// windows of the play workers and the previews (a WindowHost: their frames are composed
// here), and lets the operator move and size the selected play window with its tracker
// and drag the window itself. GUI thread only. The frame owns it; the view and the hooks
// it is given must outlive it or be cleared.
class CChildWnd : public QWidget, public ViewOutput, public FrameOutput
{
    Q_OBJECT
public:
    enum Command
    {
        ID_CHILD_TOP = 32825,
        ID_CHILD_MOUSEMOVE = 32826,
        ID_FULLSCREEN = 32872,
    };
    enum TimerId
    {
        TimerTracking = 1,
        TimerProgramStart = 3,
    };

    // What the window tells the frame; every hook may be empty.
    struct Hooks
    {
        std::function<void(std::int32_t)> setProgramStart; // the sending library
        std::function<void()> areaRectChanged;             // the window was dragged (WM_AREARECT_CHANGED)
        std::function<void(const QString&)> position;      // status pane 0
        std::function<void()> closeRequested;              // the frame's TogglePlayScreen
        std::function<void()> playCycleDone;               // after the library was told
        std::function<void(const RECT&)> geometryChanged;  // moved or sized: the screen rectangle
    };

    explicit CChildWnd(QWidget* parent = nullptr);
    ~CChildWnd() override;

    // Creation: the stored rectangle and options, placed and shown.
    void create();
    void setView(CTaviscoView* view) { m_view = view; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void setTestState(const TESTSTATE* test) { m_test = test; }

    void Refresh() { refresh(); }
    void SetLineType(int type);
    void SetRectColor(COLORREF colour);
    void EnableTracking(bool on) { m_bEnableTracking = on; }
    // Shows the page's picture as the background once it has been read, on a background job;
    // one that cannot be read leaves the background as it is (the log says why).
    bool LoadBackImage(const QString& path);
    void SetPictureMode(bool flag, int mode);
    void runCommand(int id);

    // The composed picture as the screen shows it now.
    QImage grabOutput();
    // The same into a surface of the client size (the painter's own path); `keepScene`,
    // where given, receives what lies under the playback windows.
    void composeInto(Surface& surface, Surface* keepScene = nullptr);
    WindowHost& host() { return *m_host; }
    CResizeRect& tracker() { return m_tracker; }
    bool isTracking() const { return m_bTracking; }
    bool isTimerActive(int id) const;

    // A press at a point of the client area; from a playback window the drag keeps the
    // play window inside the selected page.
    void trackPress(QPoint point, bool fromPlayWindow);
    void onPlayCycleDone();
    void onProgramStartTimer();

    // ViewOutput
    Handle hostHandle() const override;
    void setTrackerRect(const RECT& rect) override;
    RECT trackerRect() const override { return m_tracker.m_rect; }
    void setTrackerColor(COLORREF colour) override { SetRectColor(colour); }
    void setBackColor(COLORREF colour) override;
    void clearPictureFlag() override { m_bPicture = false; }
    void resetBackground() override;
    void refresh() override
    {
        m_sceneKept = false;
        update();
    }
    void setTopMost(bool on) override;
    bool followMouse() const override { return m_bFollowMouse; }
    void setFollowMouse(bool on) override { m_bFollowMouse = on; }
    QSize clientSize() const override { return size(); }
    QPoint screenOrigin() const override { return geometry().topLeft(); }
    void setClientSize(const QSize& size) override { resize(size); }
    void playStopped() override;

    // What the frame keeps: the window's rectangle now and the one kept for the next start.
    RECT screenRect() const override;
    RECT storedRect() const override { return m_rcRestore; }
    BOOL childTop() const override { return m_bChildTop; }
    BOOL childMouseMove() const override { return m_bChildMouseMove; }
    void setChildTop(BOOL on) override;
    void setChildMouseMove(BOOL on) override;
    void placeWindow(const RECT& rect) override;
    void killTimers() override;
    void resetAfterDiscard() override;
    CLedTestStc* testControl() override { return &m_testStc; }
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LResult handleHostMessage(const Message& message);
    // Queues a repaint of what the playback windows changed.
    void repaintHostDamage();
    // True when a paint of `area` needs only the playback windows recomposed.
    bool sceneKeptFor(const QRegion& area) const;
    // Tells the host the X11 window that shows it, where playback windows place the
    // windows of external programs (none off X11).
    void publishNativeWindow();
    void positionUpdate();
    // Whether a move or size the window system reports is where the window is: not while a
    // window manager is still placing the window just shown.
    bool trusts(const QEvent* geometryEvent) const;
    void afterGeometryChange();
    // Shown and drawn: the window goes back where it was kept if a report was not taken.
    void onExposed();
    // The tracker as the window's client area shows it after a size change.
    void clipTrackerToClient();
    void endTrack(bool cancelled, QPoint point);
    static QImage defaultBackground();
    void showBackPicture(const PictureCache::Picture& picture);

    std::shared_ptr<WindowHost> m_host;
    CResizeRect m_tracker;
    CControlTracker m_windowTracker;
    CTaviscoView* m_view = nullptr;    // not owned
    const TESTSTATE* m_test = nullptr; // the frame's, not owned
    Hooks m_hooks;
    RECT m_rcRestore{}; // read at creation, then the window's rectangle after each move or size
    RECT m_rcWindow{};
    COLORREF m_crBack = 0;
    QImage m_backImage;
    PictureCache::Picture m_backPicture; // holds the page's picture m_backImage shares
    BackgroundPictureLoader m_backLoader{
        [this](const PictureCache::Picture& picture) { showBackPicture(picture); }};
    bool m_bPicture = false;
    int m_nPictureMode = 0;
    int m_nHit = -2;
    bool m_bTracking = false;
    bool m_bFollowMouse = true;
    bool m_bEnableTracking = true;
    bool m_bButtonDown = false;
    // Shown and not yet exposed: a reparenting window manager may report the window's place
    // while its new frame is not yet where it puts it.
    bool m_placing = false;
    bool m_showing = false; // within setVisible(true): the X11 window is not yet final
    BOOL m_bChildTop = 0;
    BOOL m_bChildMouseMove = 1;
    Surface m_composed;
    Surface m_scene;          // pages and background of the last whole paint
    bool m_sceneKept = false; // m_scene matches the window's size
    QRegion m_hostDamage;     // asked for by the playback windows since the last paint
    std::atomic<bool> m_hostRepaintQueued{false};
    CLedTestStc m_testStc; // covers the window while a test pattern runs
    QTimer m_timerTracking;
    QTimer m_timerProgramStart;
};
