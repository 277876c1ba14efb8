#include "CMainFrame.h"

#include "CMyStatusBar.h"
#include "CMyToolBar.h"
#include "CSetTimerDlg.h"
#include "PlayTestDriver.h"
#include "ProgramTreeWidget.h"
#include "TaviscoDoc.h"
#include "FrameController.h"
#include "FrameOutput.h"
#include "FramePlacement.h"
#include "LanguageCatalog.h"
#include "ProgramFileCommands.h"
#include "Prompter.h"
#include "RWRegistry.h"
#include "TaviscoApp.h"
#include "TerminationSignal.h"
#include "X11Desktop.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

struct MenuItem
{
    int id;
    const char* key;
};

// The File menu, with its keys in the language files.
constexpr MenuItem kFileMenu[] = {
    {CMainFrame::ID_PROGREM_NEW, "ID_PROGREM_NEW"}, {CMainFrame::ID_PROGREM_OPEN, "ID_PROGREM_OPEN"},
    {CMainFrame::ID_PROGREM_SAVE, "ID_PROGREM_SAVE"}, {CMainFrame::IDM_WIZARD, "IDM_WIZARD"},
    {CMainFrame::IDM_BACKUP, "IDM_BACKUP"},         {CMainFrame::IDM_RESTORE, "IDM_RESTORE"},
    {CMainFrame::ID_APP_EXIT, "ID_APP_EXIT"},
};

} // namespace

CMainFrame::CMainFrame(CTaviscoApp& app, CTaviscoDoc& document, Prompter& prompter)
    : m_prompter(prompter), m_output(std::make_unique<CChildWnd>()), m_view(*m_output, m_viewFrame),
      m_controller(std::make_unique<FrameController>(app, document, *this, m_view, m_power, prompter))
{
    // No maximise button and no sizing border; the title is the company name.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(GetLanguageString(QStringLiteral("COMPANYNAME_TEXT")));
    setCentralWidget(new ProgramTreeWidget(m_view, this));

    m_viewFrame.programStart = [this](std::int32_t start) { m_controller->sending().SetProgramStart(start); };
    m_viewFrame.channelList = [this](std::int32_t mode) { m_controller->sending().CopyChlList(mode); };
    m_viewFrame.layout = [this](int layout) { m_controller->ShowFullFrame(layout != 0); };
    m_viewFrame.aside = [this](int) { MoveBesideOutputWindow(true); };
    m_viewFrame.playLists = [&document] { return int(document.m_VPlayListData.size()); };

    ViewSchedule::Hooks schedule;
    schedule.loadProgramFile = [this](const QString& path) { return m_controller->files().LoadProgramFile(path); };
    schedule.showFullFrame = [this](bool full) { m_controller->ShowFullFrame(full); };
    schedule.repaintOutput = [this] { m_output->refresh(); };
    schedule.runListDialog = [this, &document] {
        CSetTimerDlg dialog(document, m_prompter, this);
        return dialog.exec() == QDialog::Accepted;
    };
    m_schedule = std::make_unique<ViewSchedule>(m_view, document, prompter, std::move(schedule));
    m_controller->files().m_timersOpened = [this] { m_schedule->OnEntriesOpened(); };
}

CMainFrame::~CMainFrame()
{
    // The tree shows the view's model: it goes before the view.
    delete takeCentralWidget();
}

void CMainFrame::createOutputWindow()
{
    CChildWnd::Hooks hooks;
    hooks.setProgramStart = [this](std::int32_t start) { m_controller->sending().SetProgramStart(start); };
    hooks.areaRectChanged = [this] { m_controller->OnAreaRectChanged(); };
    hooks.position = [this](const QString& text) {
        m_controller->setPositionText(text);
        setPaneText(0, text);
    };
    hooks.closeRequested = [this] { m_output->hide(); };
    m_output->setHooks(std::move(hooks));
    m_output->setView(&m_view);
    m_output->setTestState(&m_controller->testState());
    m_output->create();
    m_controller->setOutput(m_output.get());
    m_view.OnInitialUpdate();
}

void CMainFrame::createControlMenu()
{
    // Item texts are the language files' texts of the command names.
    const struct
    {
        int id;
        const char* key;
    } entries[] = {{CTaviscoView::ID_PLAY, "ID_STARTPLAY"},
                   {CTaviscoView::ID_PAUSE, "ID_PAUSEPLAY"},
                   {CTaviscoView::ID_STOP, "ID_STOPPLAYER"},
                   {ViewSchedule::ID_SETTIMERON, "ID_SETTIMERON"}};
    QMenu* control = menuBar()->addMenu(GetLanguageString(QStringLiteral("CONTROL")));
    for (const auto& entry : entries) {
        QAction* action = control->addAction(GetLanguageString(QLatin1String(entry.key)));
        const int id = entry.id;
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] {
            if (id == ViewSchedule::ID_SETTIMERON)
                m_schedule->OnTimerList();
            else
                m_view.OnCommand(id);
        });
    }
    connect(control, &QMenu::aboutToShow, this, [this, control] {
        for (QAction* action : control->actions())
            action->setEnabled(m_view.IsCommandEnabled(action->data().toInt()));
    });
}

bool CMainFrame::OnCreate()
{
    m_toolBar = new CMyToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("MainToolBar"));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_statusBar = new CMyStatusBar(this);
    setStatusBar(m_statusBar);
    createMenu();
    registerHotKeys();
    auto* termination = new TerminationSignal(this);
    connect(termination, &TerminationSignal::requested, this, [this] { close(); });

    createControlMenu();
    if (m_controller->OnCreate()) {
        createOutputWindow();
        placeFrame();
        PlayTestDriver::startIfRequested(m_view, *m_output, [this] { close(); }, this);
    }
    return true;
}

void CMainFrame::createMenu()
{
    QMenu* file = menuBar()->addMenu(GetLanguageString(QStringLiteral("FILE")));
    for (const MenuItem& item : kFileMenu) {
        if (item.id == ID_APP_EXIT)
            file->addSeparator();
        QAction* action = file->addAction(GetLanguageString(QLatin1String(item.key)));
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        if (id == ID_PROGREM_NEW || id == ID_PROGREM_OPEN || id == ID_PROGREM_SAVE) {
            m_toolBar->addAction(action);
            const QStyle::StandardPixmap icon = id == ID_PROGREM_NEW    ? QStyle::SP_FileIcon
                                                : id == ID_PROGREM_OPEN ? QStyle::SP_DialogOpenButton
                                                                        : QStyle::SP_DialogSaveButton;
            action->setIcon(style()->standardIcon(icon));
        }
    }
}

void CMainFrame::runCommand(int id)
{
    ProgramFileCommands& files = m_controller->files();
    switch (id) {
    case ID_PROGREM_NEW:
        files.OnProgremNew();
        break;
    case ID_PROGREM_OPEN:
        files.OnProgremOpen();
        break;
    case ID_PROGREM_SAVE:
        files.OnProgremSave();
        break;
    case IDM_WIZARD:
        files.OnWizard();
        break;
    case IDM_BACKUP:
        m_controller->OnOneKeyBackup();
        break;
    case IDM_RESTORE:
        m_controller->OnOneKeyRestore();
        break;
    case ID_APP_EXIT:
    case ID_TRAY_EXIT:
        close();
        break;
    default:
        break;
    }
}

void CMainFrame::registerHotKeys()
{
    m_desktop = new X11Desktop(this);
    if (!m_desktop->isAvailable()) {
        qCInfo(lcFrame) << "global hot keys unavailable on the" << QGuiApplication::platformName() << "platform";
        return;
    }
    connect(m_desktop, &X11Desktop::hotKey, this, [this](int id) { m_controller->OnHotKey(id); });
    const struct
    {
        int id;
        X11Desktop::Modifier modifier;
        X11Desktop::Key key;
    } keys[] = {
        {FrameController::HotKeyInteractive, X11Desktop::NoModifier, X11Desktop::KeyF11},
        {FrameController::HotKeyClipCursor, X11Desktop::Alt, X11Desktop::KeyF7},
        {FrameController::HotKeyFreeCursor, X11Desktop::Alt, X11Desktop::KeyF8},
    };
    for (const auto& key : keys) {
        if (!m_desktop->registerHotKey(key.id, key.modifier, key.key))
            qCInfo(lcFrame) << "hot key" << key.id << "is held by another program";
    }
}

void CMainFrame::placeFrame()
{
    int x = 0;
    int y = 0;
    if (!CRWRegistry::GetMainRect(x, y)) {
        // Right of the output window and level with its bottom; the top-left corner without one.
        const FrameOutput* output = m_controller->output();
        const RECT rect = output ? output->screenRect() : RECT{};
        x = output ? rect.right + 50 : 0;
        y = output ? rect.bottom : 0;
    }
    move(x, y);
    setFixedSize(FramePlacement::kFullWidth, FramePlacement::kFullHeight);
    MoveBesideOutputWindow(false);
    m_controller->setFrameRect(frameRect());
}

void CMainFrame::MoveBesideOutputWindow(bool refreshDesktop)
{
    // The desktop's icon view needs no refresh here: it is not drawn by this program.
    Q_UNUSED(refreshDesktop)
    const FrameOutput* output = m_controller->output();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!output || !screen)
        return;
    const QSize size = screen->size();
    const auto target =
        FramePlacement::besideOutput(frameRect(), output->screenRect(), size.width(), size.height());
    if (!target)
        return;
    move(target->x, target->y);
    setFixedSize(FramePlacement::kFullWidth, FramePlacement::kFullHeight);
    update();
}

void CMainFrame::show()
{
    QMainWindow::show();
}

void CMainFrame::setInstanceMark(const char* name, int value)
{
    setProperty(name, value);
}

void CMainFrame::restoreNormal()
{
    if (windowFlags() & Qt::WindowStaysOnTopHint)
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
    showNormal();
}

void CMainFrame::setPaneText(int pane, const QString& text)
{
    m_statusBar->SetPaneText(pane, text);
}

void CMainFrame::showWelcome(const QString& text, const QString& caption)
{
    m_prompter.message(text, caption, MessageButtons::Ok, MessageIcon::Information);
}

void CMainFrame::closeWindowTitled(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->windowTitle() == title) {
            dialog->reject();
            return;
        }
    }
}

void CMainFrame::addTrayIcon(const QString& tip)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Hidden without an icon, the frame could not be brought back.
        qCInfo(lcFrame) << "no system tray: the frame stays shown";
        return;
    }
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
        auto* menu = new QMenu(this);
        QAction* exit = menu->addAction(GetLanguageString(QStringLiteral("ID_APP_EXIT")));
        connect(exit, &QAction::triggered, this, [this] { runCommand(ID_TRAY_EXIT); });
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                m_controller->OnTrayRestore();
        });
    }
    m_tray->setToolTip(tip);
    m_tray->show();
    hide();
}

void CMainFrame::removeTrayIcon()
{
    if (m_tray)
        m_tray->hide();
}

void CMainFrame::showNormalFrame()
{
    showNormal();
}

void CMainFrame::showFullFrame(bool full)
{
    m_statusBar->setVisible(full);
    const QPoint corner = pos();
    if (full)
        setFixedSize(FramePlacement::kFullWidth, FramePlacement::kFullHeight);
    else
        setFixedSize(FramePlacement::kCompactWidth, FramePlacement::kCompactHeight);
    move(corner);
}

void CMainFrame::postClose()
{
    QTimer::singleShot(0, this, [this] { close(); });
}

RECT CMainFrame::frameRect() const
{
    const QRect frame = frameGeometry();
    return RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

RECT CMainFrame::desktopRect() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return RECT{};
    const QRect desktop = screen->virtualGeometry();
    return RECT{desktop.left(), desktop.top(), desktop.left() + desktop.width(), desktop.top() + desktop.height()};
}

bool CMainFrame::simulateClick(int x, int y)
{
    return m_desktop && m_desktop->click(x, y);
}

bool CMainFrame::clipCursor(const RECT* rect)
{
    return m_desktop && m_desktop->confinePointer(rect);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_destroyed) {
        event->accept();
        return;
    }
    if (!m_controller->OnClose()) {
        event->ignore();
        return;
    }
    m_destroyed = true;
    m_controller->OnDestroy();
    m_output->hide();
    removeTrayIcon();
    event->accept();
    qCInfo(lcFrame) << "closed";
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] { m_controller->AddTrayIcon(); });
}
