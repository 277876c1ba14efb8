#include "ChildWnd.h"

#include "LanguageCatalog.h"
#include "MessageIds.h"
#include "OutputPainter.h"
#include "PlaybackCodes.h"
#include "RWRegistry.h"
#include "TaviscoView.h"
#include "ThreadHandOff.h"
#include "ViewLog.h"
#include "WindowHost.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

CChildWnd::CChildWnd(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), m_windowTracker(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("LED"));
    m_tracker.m_nStyle = CResizeRect::solidLine | CResizeRect::resizeInside;
    m_tracker.SetResizeCursor(Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                              Qt::SizeAllCursor);
    m_backImage = defaultBackground();

    m_host = WindowHost::create(QSize(std::max(1, width()), std::max(1, height())),
                                [this](const Message& message) { return handleHostMessage(message); });
    // Playback windows of the workers present frames on their threads: many presents
    // between two paints queue one repaint of what they changed.
    m_host->setRepaintListener([this] {
        if (!m_hostRepaintQueued.exchange(true))
            ThreadHandOff::queue(this, [this] { repaintHostDamage(); });
    });

    m_timerTracking.setInterval(50);
    connect(&m_timerTracking, &QTimer::timeout, this, [this] { positionUpdate(); });
    m_timerProgramStart.setSingleShot(true);
    m_timerProgramStart.setInterval(500);
    connect(&m_timerProgramStart, &QTimer::timeout, this, [this] { onProgramStartTimer(); });
}

CChildWnd::~CChildWnd()
{
    // Other programs' windows placed in this one leave it before Qt destroys it.
    m_host->nativeWindow().withdraw();
    m_host->setRepaintListener({});
    m_host->close();
}

QImage CChildWnd::defaultBackground()
{
    // The built-in background picture: a dark grid cell, tiled.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(16, 16, 16));
    QPainter painter(&image);
    painter.setPen(QColor(48, 48, 48));
    painter.drawLine(0, 31, 31, 31);
    painter.drawLine(31, 0, 31, 31);
    return image;
}

void CChildWnd::create()
{
    m_rcRestore = CRWRegistry::LoadOutputRect();
    CRWRegistry::GetChildTop(m_bChildTop);
    if (!CRWRegistry::GetChildMouseMove(m_bChildMouseMove))
        m_bChildMouseMove = 1;
    hide();
    setGeometry(m_rcRestore.left, m_rcRestore.top, m_rcRestore.right - m_rcRestore.left,
                m_rcRestore.bottom - m_rcRestore.top);
    setTopMost(m_bChildTop != 0);
    show();
    m_bFollowMouse = m_bChildMouseMove != 0;
    m_windowTracker.ResetToClient();
    resetBackground();
}

void CChildWnd::publishNativeWindow()
{
    // The platform window's own id: the widget's winId() goes on naming a window that Qt made
    // anew (below), and asking it for one mid-change makes one.
    const QWindow* window = windowHandle();
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    m_host->nativeWindow().publish(x11 && window && window->handle() ? std::uint64_t(window->winId()) : 0);
}

void CChildWnd::setVisible(bool visible)
{
    if (!visible || isVisible()) {
        QWidget::setVisible(visible);
        return;
    }
    // Qt's X11 window is destroyed and made anew when it is shown after its stacking flags
    // changed (setTopMost), and the window system destroys what other programs placed in it
    // along with it: they leave it first, and follow once the new one is published.
    m_host->nativeWindow().withdraw();
    m_showing = true;
    QWidget::setVisible(true);
    m_showing = false;
    publishNativeWindow();
}

bool CChildWnd::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange && m_host && !m_showing)
        publishNativeWindow();
    return QWidget::event(event);
}

Handle CChildWnd::hostHandle() const
{
    return m_host->handle();
}

void CChildWnd::SetLineType(int type)
{
    m_tracker.SetLineType(type);
}

void CChildWnd::SetRectColor(COLORREF colour)
{
    m_tracker.SetRectColor(colour);
}

bool CChildWnd::LoadBackImage(const QString& path)
{
    // Measured before it is decoded, only from a regular file, and read off this thread: a
    // large picture (an SVG bomb among them) would hold the window and its close.
    m_backLoader.request(path);
    return !path.isEmpty();
}

void CChildWnd::showBackPicture(const PictureCache::Picture& picture)
{
    if (!picture.held) {
        if (!picture.note.isEmpty())
            qCWarning(lcView).noquote() << "page picture not shown:" << picture.note;
        return;
    }
    if (!picture.note.isEmpty())
        qCInfo(lcView).noquote() << picture.note;
    // The copy the windows play: its transparent parts black, as on the LED screen.
    m_backPicture = picture;
    m_backImage = picture.image();
    refresh();
}

void CChildWnd::SetPictureMode(bool flag, int mode)
{
    m_bPicture = flag;
    m_nPictureMode = std::clamp(mode, int(PictureFit::Centre), int(PictureFit::Tile));
}

void CChildWnd::resetBackground()
{
    m_backLoader.cancel();
    m_backPicture = PictureCache::Picture();
    m_backImage = defaultBackground();
}

void CChildWnd::setBackColor(COLORREF colour)
{
    m_crBack = colour;
    m_host->setBackground(colour);
}

void CChildWnd::setTrackerRect(const RECT& rect)
{
    m_tracker.m_rect = rect;
}

void CChildWnd::setTopMost(bool on)
{
    const bool visible = isVisible();
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show(); // changing the flags hides a window
}

RECT CChildWnd::screenRect() const
{
    const QRect g = geometry();
    return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void CChildWnd::killTimers()
{
    m_timerTracking.stop();
    m_timerProgramStart.stop();
}

void CChildWnd::resetAfterDiscard()
{
    m_tracker.m_rect = RECT{};
    m_bPicture = false;
    refresh();
}

bool CChildWnd::isTimerActive(int id) const
{
    switch (id) {
    case TimerTracking:
        return m_timerTracking.isActive();
    case TimerProgramStart:
        return m_timerProgramStart.isActive();
    default:
        return false;
    }
}

void CChildWnd::playStopped()
{
    // A cycle that ended just before the stop must not announce the program again.
    m_timerProgramStart.stop();
}

// ---- messages from the workers and the playback windows ----

LResult CChildWnd::handleHostMessage(const Message& message)
{
    switch (message.message) {
    case WM_PLAYCYCLEDONE:
        onPlayCycleDone();
        return 0;
    case WM_PLAYWNDCLICK:
        // Only while the button that made the click is still held can a drag follow.
        if (m_bButtonDown)
            trackPress(QPoint(int(message.wParam), int(message.lParam)), true);
        return 0;
    default:
        return 0;
    }
}

void CChildWnd::onPlayCycleDone()
{
    // A worker's cycle that ended as play stopped is stale: the library was already told.
    if (m_view && !m_view->isPlaying())
        return;
    if (m_hooks.setProgramStart)
        m_hooks.setProgramStart(0);
    m_timerProgramStart.start();
    if (m_hooks.playCycleDone)
        m_hooks.playCycleDone();
}

void CChildWnd::onProgramStartTimer()
{
    m_timerProgramStart.stop();
    if (m_view && !m_view->isPlaying())
        return;
    if (m_hooks.setProgramStart)
        m_hooks.setProgramStart(1);
}

// ---- tracking ----

void CChildWnd::trackPress(QPoint point, bool fromPlayWindow)
{
    m_bTracking = false;
    const int hit = m_tracker.HitTest(point);
    if (!m_bEnableTracking)
        return;
    if (hit < 0) {
        refresh();
        return;
    }
    m_nHit = hit;
    RECT area{0, 0, width(), height()};
    if (fromPlayWindow && m_view && m_view->selectedPage() >= 0 &&
        m_view->selectedPage() < m_view->program().GetPageCount()) {
        PAGEINFO page;
        m_view->program().GetPage(page, m_view->selectedPage());
        area = page.rcPage;
    }
    const RECT& t = m_tracker.m_rect;
    if (hit == CResizeRect::hitMiddle) {
        // The pointer stays where the rectangle stays inside the area.
        m_tracker.SetPointLimit(RECT{area.left - t.left + point.x(), area.top - t.top + point.y(),
                                     area.right - t.right + 1 + point.x(),
                                     area.bottom - t.bottom + 1 + point.y()});
    } else {
        m_bTracking = true;
        m_tracker.SetPointLimit(RECT{0, 0, width(), height()});
    }
    m_timerTracking.start();
    positionUpdate();
    m_tracker.Track(point, false);
}

void CChildWnd::endTrack(bool cancelled, QPoint point)
{
    if (cancelled)
        m_tracker.TrackCancel();
    else
        m_tracker.TrackEnd(point);
    m_timerTracking.stop();
    m_bTracking = false;
    positionUpdate();
}

void CChildWnd::positionUpdate()
{
    if (m_view && m_view->program().GetPageCount() > 0 && m_view->selectedPage() >= 0 &&
        m_view->selectedWindow() >= 0)
        m_view->OnWindowRectChanged(m_tracker.m_rect);
    refresh();
}

bool CChildWnd::trusts(const QEvent* geometryEvent) const
{
    // The program's own moves are not spontaneous; the window system's are.
    return !m_placing || !geometryEvent->spontaneous();
}

void CChildWnd::afterGeometryChange()
{
    m_rcWindow = screenRect();
    // Kept for the next start: where the window is now, not where it was created.
    m_rcRestore = m_rcWindow;
    // Moving or sizing the window moves no play window: the tracker only shows them, so the
    // program keeps every window's rectangle (a smaller window shows them cut).
    refresh();
    if (m_hooks.geometryChanged)
        m_hooks.geometryChanged(m_rcWindow);
}

void CChildWnd::setChildTop(BOOL on)
{
    m_bChildTop = on ? 1 : 0;
    setTopMost(m_bChildTop != 0);
}

void CChildWnd::setChildMouseMove(BOOL on)
{
    m_bChildMouseMove = on ? 1 : 0;
    m_bFollowMouse = m_bChildMouseMove != 0;
}

void CChildWnd::placeWindow(const RECT& rect)
{
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // A hidden window hears of its new geometry only when shown; the rectangle is kept now.
    m_rcWindow = m_rcRestore = screenRect();
    refresh();
}

// ---- Qt events ----

void CChildWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_host->resize(size());
    m_composed = Surface(width(), height());
    m_sceneKept = false;
    clipTrackerToClient();
    if (trusts(event))
        afterGeometryChange();
}

void CChildWnd::clipTrackerToClient()
{
    RECT& t = m_tracker.m_rect;
    // The tracker shows the selected window's part inside the window, from its whole
    // rectangle: a window cut by a smaller size shows whole again when the size grows back.
    if (m_view && m_view->hasSelectedWindow() && !m_view->isPlaying()) {
        PLAYWINDOWINFO window;
        m_view->program().GetWindow(window, m_view->selectedPage(), m_view->selectedWindow());
        t = window.rcWindow;
    }
    if (t.right <= t.left || t.bottom <= t.top)
        return;
    t.left = std::clamp(t.left, 0, width());
    t.right = std::clamp(t.right, 0, width());
    t.top = std::clamp(t.top, 0, height());
    t.bottom = std::clamp(t.bottom, 0, height());
    if (t.right - t.left <= 9)
        t.right = width();
    if (t.bottom - t.top <= 9)
        t.bottom = height();
}

void CChildWnd::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (trusts(event))
        afterGeometryChange();
}

void CChildWnd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again after a hide, or re-created to change its stacking: the window manager
    // places it anew, and what it reports meanwhile is not yet where the window is.
    m_placing = true;
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

bool CChildWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        onExposed();
    return QWidget::eventFilter(watched, event);
}

void CChildWnd::onExposed()
{
    if (!m_placing)
        return;
    m_placing = false;
    const QRect kept(m_rcRestore.left, m_rcRestore.top, m_rcRestore.right - m_rcRestore.left,
                     m_rcRestore.bottom - m_rcRestore.top);
    if (!kept.isEmpty() && geometry() != kept)
        setGeometry(kept);
}

void CChildWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->pos();
    if (event->button() == Qt::RightButton) {
        if (m_tracker.IsTracking())
            endTrack(true, point);
        else if (m_windowTracker.IsTracking())
            m_windowTracker.TrackCancel();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_bButtonDown = true;
    if (m_host->windowAt(point) != kNoHandle) {
        // The playback window answers with WM_PLAYWNDCLICK, which starts the drag.
        m_host->routeMouse(WM_LBUTTONDOWN, point);
        return;
    }
    const int hit = m_tracker.HitTest(point);
    if (hit < 0 && m_bFollowMouse && !m_bTracking) {
        m_windowTracker.ResetToClient();
        m_windowTracker.Track(point, false);
        return;
    }
    trackPress(point, false);
}

void CChildWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracker.IsTracking()) {
        m_tracker.TrackMove(event->pos());
        refresh();
    } else if (m_windowTracker.IsTracking()) {
        m_windowTracker.TrackMove(mapFromGlobal(event->globalPos()));
    } else {
        // The tracker's cursor over its handles and inside, the default elsewhere.
        QCursor cursor;
        if (m_tracker.SetCursor(event->pos(), &cursor))
            setCursor(cursor);
        else
            unsetCursor();
    }
    const QString text = GetLanguageString(QStringLiteral("IS_POSITION")) +
                         QStringLiteral("(%1,%2)").arg(event->pos().x()).arg(event->pos().y());
    if (m_hooks.position)
        m_hooks.position(text);
}

void CChildWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bButtonDown = false;
    if (m_tracker.IsTracking()) {
        endTrack(false, event->pos());
    } else if (m_windowTracker.IsTracking()) {
        m_windowTracker.TrackEnd(mapFromGlobal(event->globalPos()));
        if (m_hooks.areaRectChanged)
            m_hooks.areaRectChanged();
    } else if (m_host->windowAt(event->pos()) != kNoHandle) {
        m_host->routeMouse(WM_LBUTTONUP, event->pos());
    }
    m_nHit = -2;
    refresh();
}

void CChildWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_tracker.IsTracking()) {
        endTrack(true, QPoint());
        return;
    }
    if (event->key() == Qt::Key_Escape && m_windowTracker.IsTracking()) {
        m_windowTracker.TrackCancel();
        return;
    }
    // Enter and Escape never close the window.
    event->accept();
}

void CChildWnd::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_hooks.closeRequested)
        m_hooks.closeRequested();
    else
        hide();
}

void CChildWnd::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const QString top =
        GetLanguageString(m_bChildTop ? QStringLiteral("IS_BOTTOMSHOW") : QStringLiteral("IS_TOPSHOW"));
    const QString move = GetLanguageString(m_bChildMouseMove ? QStringLiteral("IS_LOCKSHOW")
                                                             : QStringLiteral("IS_FOLLOWMOUSEMOVE"));
    connect(menu.addAction(top), &QAction::triggered, this, [this] { runCommand(ID_CHILD_TOP); });
    connect(menu.addAction(move), &QAction::triggered, this, [this] { runCommand(ID_CHILD_MOUSEMOVE); });
    connect(menu.addAction(GetLanguageString(QStringLiteral("IS_LEDSCREEN"))), &QAction::triggered, this,
            [this] { runCommand(ID_FULLSCREEN); });
    menu.exec(event->globalPos());
}

void CChildWnd::runCommand(int id)
{
    switch (id) {
    case ID_CHILD_TOP:
        setChildTop(!m_bChildTop);
        break;
    case ID_CHILD_MOUSEMOVE:
        setChildMouseMove(!m_bChildMouseMove);
        break;
    case ID_FULLSCREEN:
        m_tracker.m_rect = RECT{0, 0, width(), height()};
        positionUpdate();
        break;
    default:
        break;
    }
}

// ---- painting ----

void CChildWnd::composeInto(Surface& surface, Surface* keepScene)
{
    OutputScene scene;
    if (m_view) {
        scene.program = &m_view->program();
        scene.playing = m_view->isPlaying();
        scene.drawPages = m_view->drawPages();
        scene.noPanel = m_view->noPanel();
    }
    scene.back = m_crBack;
    scene.backImage = m_backImage;
    scene.pictureFlag = m_bPicture;
    scene.pictureMode = m_nPictureMode;
    scene.test = m_test;
    scene.tracker = &m_tracker;
    scene.screenText = GetLanguageString(QStringLiteral("IS_LEDSCREEN"));
    if (keepScene) {
        // The scene is kept apart so that later paints of the playback windows alone
        // take what lies under them from it.
        if (keepScene->width() != surface.width() || keepScene->height() != surface.height())
            *keepScene = Surface(surface.width(), surface.height());
        OutputPainter::paintScene(keepScene->image(), scene);
        m_host->takeDamage(); // all of it is composed now
        m_host->compose(surface, QRegion(surface.rect()), keepScene);
    } else {
        OutputPainter::paintScene(surface.image(), scene);
        m_host->compose(surface, false);
    }
    OutputPainter::paintTracker(surface.image(), scene);
    // The test-pattern control lies above the pages and the playback windows.
    if (m_testStc.isVisible()) {
        const QRect place = m_testStc.geometry();
        surface.copyFrom(place.x(), place.y(), place.width(), place.height(), m_testStc.backBuffer(), 0, 0);
    }
}

QImage CChildWnd::grabOutput()
{
    Surface surface(std::max(1, width()), std::max(1, height()));
    composeInto(surface);
    return surface.image();
}

void CChildWnd::repaintHostDamage()
{
    m_hostRepaintQueued = false;
    const QRegion damage = m_host->takeDamage();
    if (damage.isEmpty())
        return;
    m_hostDamage += damage;
    update(damage);
}

bool CChildWnd::sceneKeptFor(const QRegion& area) const
{
    // While a program plays no tracker is drawn, so what lies under the playback windows
    // is the scene of the last whole paint until something else asks for a repaint.
    return m_sceneKept && m_view && m_view->isPlaying() && !m_testStc.isVisible() &&
           m_composed.width() == width() && m_composed.height() == height() &&
           (area - m_hostDamage).isEmpty();
}

void CChildWnd::paintEvent(QPaintEvent* event)
{
    const QRegion area = event->region();
    if (sceneKeptFor(area)) {
        // Only the playback windows changed: recompose just their part, layer by layer.
        m_host->compose(m_composed, area, &m_scene);
    } else {
        if (m_composed.width() != width() || m_composed.height() != height())
            m_composed = Surface(width(), height());
        composeInto(m_composed, &m_scene);
        m_sceneKept = true;
    }
    m_hostDamage = QRegion();
    QPainter painter(this);
    for (const QRect& rect : area)
        painter.drawImage(rect.topLeft(), m_composed.image(), rect);
}
