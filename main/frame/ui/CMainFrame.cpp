/*
 * Builds the main window and its parts (tree form, property panels, output window, menus, tool
 * bar, global hot keys and tray icon) and passes each command to the program file commands, the
 * view, the schedule, the LED test dialogs or the frame controller. The constructor wires hooks
 * from the view, the schedule and the panels back to the controller. OnCreate then adds the bars
 * and menus and, only when the controller's own creation succeeds, the output window, the frame's
 * place and the settings dialog. A close goes through closeEvent, which asks the controller;
 * m_starting, m_closing and m_closeOnSignal decide how a close signal is handled at each stage.
 */
#include "CMainFrame.h"

#include "AboutDlg.h"
#include "CMyStatusBar.h"
#include "CMyToolBar.h"
#include "CProgramFileDlg.h"
#include "CSetDoubleScreenDlg.h"
#include "CSetRecordDlg.h"
#include "CSetTimerDlg.h"
#include "CSoftwareSetDlg.h"
#include "CToolFrm.h"
#include "CloseSignal.h"
#include "FrameCommands.h"
#include "FrameController.h"
#include "FrameLog.h"
#include "FrameMenu.h"
#include "FrameOutput.h"
#include "FramePlacement.h"
#include "FrameTestHost.h"
#include "LanguageCatalog.h"
#include "LedTestCommands.h"
#include "MessageIds.h"
#include "PlayTestDriver.h"
#include "ProgramFileCommands.h"
#include "ProgramTreeWidget.h"
#include "Prompter.h"
#include "PropertyPanelStack.h"
#include "RWRegistry.h"
#include "TaviscoApp.h"
#include "TaviscoDoc.h"
#include "X11Desktop.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

// Each collaborator is built from those before it: the view on the output window, the controller
// on the view and the power commands, the test host on the controller, and the test dialogs on the
// test host. Without a power argument the frame makes a default PowerCommands.
CMainFrame::CMainFrame(CTaviscoApp& app, CTaviscoDoc& document, Prompter& prompter,
                       std::unique_ptr<PowerCommands> power)
    : m_prompter(prompter), m_output(std::make_unique<CChildWnd>()), m_view(*m_output, m_viewFrame),
      m_power(power ? std::move(power) : std::make_unique<PowerCommands>()),
      m_controller(std::make_unique<FrameController>(app, document, *this, m_view, *m_power, prompter)),
      m_testHost(std::make_unique<FrameTestHost>(*m_controller, m_view, [this] { m_view.StopPreviews(); })),
      m_testDialogs(std::make_unique<LedTestDialogs>(*m_testHost, this))
{
    // No maximise button and no sizing border; the title is the company name.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(GetLanguageString(QStringLiteral("COMPANYNAME_TEXT")));
    // The form's dock static makes the view's tool frame; a frame that cannot build its bar
    // is not made.
    const auto makeToolFrame = [this](ProgramTreeWidget& form, QWidget* parent) -> QWidget* {
        auto* frame = new CToolFrm(m_view, form, parent);
        if (frame->OnCreate() == -1) {
            delete frame;
            return nullptr;
        }
        return frame;
    };
    // The form builds its tool frame through makeToolFrame and, as the central widget, is owned by
    // the frame.
    auto* form = new ProgramTreeWidget(m_view, makeToolFrame, this);
    setCentralWidget(form);
    // The view sees the keys of its form first. The property panels come after: their own
    // controls take their keys (Enter starts a new line in a static text).
    centralWidget()->installEventFilter(this);
    // Only the widgets that exist now get the filter: the property panels made below are not
    // filtered, so Enter reaches their own controls.
    for (QWidget* child : centralWidget()->findChildren<QWidget*>())
        child->installEventFilter(this);
    createPropertyPanels(*form);

    // The view reaches the sending library, the controller and the frame only through these hooks.
    m_viewFrame.programStart = [this](std::int32_t start) { m_controller->sending().SetProgramStart(start); };
    m_viewFrame.channelList = [this](std::int32_t mode) { m_controller->sending().CopyChlList(mode); };
    m_viewFrame.layout = [this](int layout) { m_controller->ShowFullFrame(layout != 0); };
    // The argument is ignored: a move asked for by the view always passes true.
    m_viewFrame.aside = [this](int) { MoveBesideOutputWindow(true); };
    m_viewFrame.playLists = [&document] { return int(document.m_VPlayListData.size()); };
    m_viewFrame.pagesMissing = [this](const QStringList& files) { m_controller->OnPageFilesMissing(files); };
    m_viewFrame.placementRefused = [this](const QString& why) { m_controller->setStatusText(why); };

    // The schedule loads through LoadProgramFile, which replaces only the program part and keeps
    // the timed-play list; a modal CSetTimerDlg answers its list dialog, with true when it is
    // accepted.
    ViewSchedule::Hooks schedule;
    schedule.loadProgramFile = [this](const QString& path) {
        return m_controller->files().LoadProgramFile(path);
    };
    schedule.showFullFrame = [this](bool full) { m_controller->ShowFullFrame(full); };
    schedule.repaintOutput = [this] { m_output->refresh(); };
    schedule.runListDialog = [this, &document] {
        CSetTimerDlg dialog(document, m_prompter, this);
        return dialog.exec() == QDialog::Accepted;
    };
    m_schedule = std::make_unique<ViewSchedule>(m_view, document, prompter, std::move(schedule));
    // Set only after m_schedule exists, since the hook dereferences it.
    m_controller->files().m_timersOpened = [this] { m_schedule->OnEntriesOpened(); };
}

CMainFrame::~CMainFrame()
{
    // The tree shows the view's model: it goes before the view.
    delete takeCentralWidget();
}

void CMainFrame::createPropertyPanels(ProgramTreeWidget& form)
{
    // The panels reach the output window, area.cfg, the sending library and the change mark only
    // through these hooks.
    PanelHooks hooks;
    hooks.setLineType = [this](int type) { m_output->SetLineType(type); };
    hooks.enableTracking = [this](bool on) { m_output->EnableTracking(on); };
    hooks.loadBackImage = [this](const QString& path) { return m_output->LoadBackImage(path); };
    hooks.setPictureMode = [this](bool flag, int mode) { m_output->SetPictureMode(flag, mode); };
    hooks.screenSize = [this] { return m_output->size(); };
    hooks.screenOrigin = [this] { return m_output->geometry().topLeft(); };
    hooks.saveAreaConfig = [this] { m_controller->files().SaveAreaConfig(); };
    hooks.updateAreaRect = [this] { m_controller->sending().UpdateAreaRect(); };
    // A panel edit that the program record does not show still makes isProgramChanged() true.
    hooks.programChanged = [this] { m_controller->files().markProgramChanged(); };
    m_panels = new PropertyPanelStack(m_view, m_view.previews(), std::move(hooks));
    form.setPanelArea(m_panels);
    m_view.setPanels(m_panels);
    // QPointer: once the panel stack is deleted, a save gets an empty list and no editor is asked.
    m_controller->files().m_writeOpenEditors = [panels = QPointer<PropertyPanelStack>(m_panels)] {
        return panels ? panels->writeOpenEditors() : QStringList();
    };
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
    // Closing the output window only hides it, through TogglePlayScreen, so m_bPlayScreenShown
    // stays in step; when the window is already hidden nothing happens.
    hooks.closeRequested = [this] {
        if (m_bPlayScreenShown)
            TogglePlayScreen();
    };
    hooks.playCycleDone = [this] {
        // A recording that started play covers one play cycle.
        if (m_controller->isRecording() && m_record)
            m_record->OnCycleEnd();
    };
    // m_settings is made in OnCreate after this window, so moves before then reach only the
    // controller.
    hooks.geometryChanged = [this](const RECT& rect) {
        m_controller->OnOutputMoved(rect);
        if (m_settings)
            m_settings->SetPlayWindowRect(rect);
    };
    m_output->setHooks(std::move(hooks));
    m_output->setView(&m_view);
    m_output->setTestState(&m_controller->testState());
    m_output->create();
    // From here controller->output() is set, which placeFrame and MoveBesideOutputWindow use to
    // place the frame beside it.
    m_controller->setOutput(m_output.get());
    // The view's first update names the frame by the program's own name, whatever the
    // language: a second start finds the running one by this title.
    setWindowTitle(QStringLiteral("Corvane"));
    if (auto* form = qobject_cast<ProgramTreeWidget*>(centralWidget()))
        form->OnInitialUpdate();
    m_view.OnInitialUpdate();
}

bool CMainFrame::OnCreate()
{
    // Bars and menus come first: createMenu fills the tool bar, and LocalizeMenu later reads the
    // actions it made.
    m_toolBar = new CMyToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("MainToolBar"));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_statusBar = new CMyStatusBar(this);
    setStatusBar(m_statusBar);
    createMenu();
    registerHotKeys();

    // A controller that fails to create leaves the frame without an output window, a placement or
    // a settings dialog; OnCreate returns true either way.
    if (m_controller->OnCreate()) {
        createOutputWindow();
        // Read from the window itself, so the flag starts as create() left the window.
        m_bPlayScreenShown = m_output->isVisible();
        // At start the output window is shown unless the options hide it.
        if (m_controller->autoHidePlayWindow() && m_bPlayScreenShown)
            TogglePlayScreen();
        placeFrame();
        // The settings dialog is made once, hidden, and reused by OnSoftwareSet; its lock is asked
        // anew each time.
        m_settings = new CSoftwareSetDlg(
            *m_controller, m_controller->app(), *m_output, m_prompter, [this] { return settingsLocked(); },
            this);
        LocalizeMenu();
        // The play test starts only when requested, and it closes the frame through close(), as
        // the operator would.
        PlayTestDriver::startIfRequested(
            m_view, *m_output, [this] { close(); }, this);
    }
    return true;
}

void CMainFrame::createMenu()
{
    // Top-level menus are keyed by their position; an item whose menu position is not listed makes
    // at() throw std::out_of_range.
    std::map<int, QMenu*> menus;
    for (const FrameMenu::Menu& menu : FrameMenu::menus()) {
        QMenu* popup = menuBar()->addMenu(QString());
        menus[menu.position] = popup;
        m_menus.emplace_back(popup, menu.key);
    }
    std::map<QString, QMenu*> popups;
    for (const FrameMenu::Item& item : FrameMenu::items()) {
        QMenu* menu = menus.at(item.menu);
        // A popup is keyed by its key text and made on its first item, so items naming the same
        // popup land in one submenu.
        if (item.popup) {
            QMenu*& popup = popups[QLatin1String(item.popup)];
            if (!popup) {
                popup = menu->addMenu(QString());
                m_menus.emplace_back(popup, item.popup);
            }
            menu = popup;
        }
        // No menu starts with a separator: one is added only after something is already in the
        // menu.
        if (item.separatorBefore && !menu->isEmpty())
            menu->addSeparator();
        // A command offered in two menus is one action.
        const auto existing = m_actions.find(item.id);
        if (existing != m_actions.end())
            menu->addAction(existing->second);
        else
            addCommand(menu, item.id);
    }
    // Submenus are in m_menus too, so each one refreshes its own actions when it opens; the parent
    // skips them and its separators.
    for (const auto& entry : m_menus) {
        QMenu* menu = entry.first;
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* item : menu->actions())
                if (!item->isSeparator() && !item->menu())
                    updateCommandState(item);
        });
    }

    // Tool bar: New, Open and Save, then the sending, compact and output-window buttons.
    const struct
    {
        int id;
        QStyle::StandardPixmap icon;
    } icons[] = {
        {FrameMenu::ID_PROGREM_NEW, QStyle::SP_FileIcon},
        {FrameMenu::ID_PROGREM_OPEN, QStyle::SP_DialogOpenButton},
        {FrameMenu::ID_PROGREM_SAVE, QStyle::SP_DialogSaveButton},
        {FrameMenu::ID_START_NET_SEND, QStyle::SP_MediaPlay},
        {FrameMenu::IDM_SHOW_CTRL, QStyle::SP_TitleBarShadeButton},
        {FrameMenu::ID_PLAYSCENE, QStyle::SP_DesktopIcon},
    };
    for (const auto& icon : icons) {
        // A separator splits New, Open and Save from the rest.
        if (icon.id == FrameMenu::ID_START_NET_SEND)
            m_toolBar->addSeparator();
        // A button whose command is in no menu gets an action of its own that belongs to no menu.
        QAction* button = m_actions.count(icon.id) ? m_actions[icon.id] : addCommand(nullptr, icon.id);
        button->setIcon(style()->standardIcon(icon.icon));
        m_toolBar->addAction(button);
    }
    // The tool bar's states follow the frame as the menus' do when they open.
    auto* states = new QTimer(this);
    connect(states, &QTimer::timeout, this, [this] {
        for (QAction* button : m_toolBar->actions())
            if (!button->isSeparator())
                updateCommandState(button);
    });
    states->start(500);
    // The menus' own captions, before the frame translates them once it is created.
    LocalizeMenu();
}

// The id rides in the action's data, which updateCommandState reads back; a trigger runs
// runCommand with it.
QAction* CMainFrame::addCommand(QMenu* menu, int id)
{
    auto* action = new QAction(this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    if (menu)
        menu->addAction(action);
    m_actions[id] = action;
    return action;
}

std::vector<int> CMainFrame::commandIds() const
{
    // Every command that has an action, plus ID_TRAY_EXIT, whose action lives only in the tray
    // menu.
    std::vector<int> ids;
    for (const auto& entry : m_actions)
        ids.push_back(entry.first);
    ids.push_back(FrameMenu::ID_TRAY_EXIT);
    return ids;
}

QAction* CMainFrame::action(int id)
{
    // Null for an id with no action; otherwise the action is refreshed before it is returned, so
    // the caller sees its current state.
    const auto it = m_actions.find(id);
    if (it == m_actions.end())
        return nullptr;
    updateCommandState(it->second);
    return it->second;
}

void CMainFrame::LocalizeMenu()
{
    // Menu titles come from their keys. An action's text comes from its menu item's key, else from
    // the tool bar item with the same id; an action with neither keeps its text.
    for (const auto& entry : m_menus)
        entry.first->setTitle(GetLanguageString(QLatin1String(entry.second)));
    for (const auto& entry : m_actions) {
        const FrameMenu::Item* item = FrameMenu::find(entry.first);
        const char* key = item ? item->key : nullptr;
        for (const FrameMenu::Item& button : FrameMenu::toolBarItems())
            if (!key && button.id == entry.first)
                key = button.key;
        if (key)
            entry.second->setText(GetLanguageString(QLatin1String(key)));
    }
    // The refresh rewrites the output-window command's text, which depends on whether the window
    // is shown.
    for (const auto& entry : m_actions)
        updateCommandState(entry.second);
}

void CMainFrame::updateCommandState(QAction* action)
{
    const int id = action->data().toInt();
    // Play commands ask the view, the output-window command shows its state and its show or hide
    // text, the settings follow the lock, and the rest follow FrameCommands when it handles them;
    // any other id keeps its state.
    switch (id) {
    case FrameMenu::ID_STARTPLAY:
    case FrameMenu::ID_STOPPLAYER:
    case FrameMenu::ID_PAUSEPLAY:
        action->setEnabled(m_view.IsCommandEnabled(id));
        return;
    case FrameMenu::ID_PLAYSCENE:
        action->setCheckable(true);
        action->setChecked(m_bPlayScreenShown);
        action->setText(GetLanguageString(m_bPlayScreenShown ? QStringLiteral("IS_HIDEPLAYCHILD")
                                                             : QStringLiteral("IS_SHOWPLAYCHILD")));
        return;
    case FrameMenu::ID_MENU_SOFTWARE_SET:
        action->setEnabled(!settingsLocked());
        return;
    default:
        break;
    }
    if (FrameCommands::handles(id)) {
        const FrameCommands::State state = m_controller->commands().state(id);
        action->setEnabled(state.enabled);
        action->setCheckable(state.checkable);
        action->setChecked(state.checked);
    }
}

void CMainFrame::runCommand(int id)
{
    // Program file, backup, exit, play, schedule and frame dialog commands are handled here; the
    // tray's exit closes the frame just as the menu's does.
    ProgramFileCommands& files = m_controller->files();
    switch (id) {
    case FrameMenu::ID_PROGREM_NEW:
        files.OnProgremNew();
        break;
    case FrameMenu::ID_PROGREM_OPEN:
        files.OnProgremOpen();
        break;
    case FrameMenu::ID_PROGREM_SAVE:
        files.OnProgremSave();
        break;
    case FrameMenu::IDM_WIZARD:
        files.OnWizard();
        break;
    case FrameMenu::IDM_BACKUP:
        m_controller->OnOneKeyBackup();
        break;
    case FrameMenu::IDM_RESTORE:
        m_controller->OnOneKeyRestore();
        break;
    case FrameMenu::ID_APP_EXIT:
    case FrameMenu::ID_TRAY_EXIT:
        close();
        break;
    case FrameMenu::ID_STARTPLAY:
    case FrameMenu::ID_STOPPLAYER:
    case FrameMenu::ID_PAUSEPLAY:
        m_view.OnCommand(id);
        break;
    case FrameMenu::ID_SETTIMERON:
        m_schedule->OnTimerList();
        break;
    case FrameMenu::ID_PLAYSCENE:
        TogglePlayScreen();
        break;
    case FrameMenu::ID_MENU_SOFTWARE_SET:
        OnSoftwareSet();
        break;
    case FrameMenu::IDM_RECORD:
        OnRecord();
        break;
    case FrameMenu::IDM_DOUBLE_SCREEN:
        OnDoubleScreen();
        break;
    case FrameMenu::ID_APP_ABOUT:
        OnAbout();
        break;
    case FrameMenu::IDM_EXPORT_MOVIES:
        OnExportMovies();
        break;
    default:
        // The LED test commands open their dialogs; the frame's commands run the rest.
        if (!m_testDialogs->runCommand(id))
            m_controller->commands().run(id);
        break;
    }
}

void CMainFrame::OnExportMovies()
{
    // Runs only when the panel stack exists and its file panel is a CProgramFileDlg.
    if (auto* files = m_panels ? qobject_cast<CProgramFileDlg*>(m_panels->windowPanel(KindFile)) : nullptr)
        files->ExportPlayList();
}

void CMainFrame::TogglePlayScreen()
{
    // The playback windows are drawn inside the output window, so they follow it.
    m_bPlayScreenShown = !m_bPlayScreenShown;
    // Only the visibility changes; the window keeps its place.
    m_output->setVisible(m_bPlayScreenShown);
}

bool CMainFrame::settingsLocked() const
{
    // The settings would move the output window under a program that plays or may start.
    return m_view.isPlaying() || m_schedule->isActive();
}

void CMainFrame::OnSoftwareSet()
{
    // Without the dialog (a controller that failed to create) or while locked, nothing opens.
    if (!m_settings || settingsLocked())
        return;
    // The dialog's window rectangle is refreshed from the output window each time, and the dialog
    // is centred on the frame and left non-modal.
    m_settings->SetPlayWindowRect(m_output->screenRect());
    m_settings->adjustSize();
    m_settings->move(geometry().center() - m_settings->rect().center());
    m_settings->show();
    m_settings->raise();
}

void CMainFrame::OnRecord()
{
    // Made on first use and kept: later calls only show it again where it was left.
    if (!m_record) {
        CSetRecordDlg::Hooks hooks;
        hooks.play = [this] { m_view.OnPlay(); };
        hooks.stopForTest = [this] { m_view.StopForTest(); };
        m_record = new CSetRecordDlg(*m_controller, m_prompter, m_controller->app().programFolder(),
                                     std::move(hooks), this);
        m_record->adjustSize();
        m_record->move(geometry().center() - m_record->rect().center());
    }
    m_record->show();
    m_record->raise();
}

void CMainFrame::OnDoubleScreen()
{
    CSetDoubleScreenDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog's four orders, in slot order, become the colour sequence.
    const int orders[4] = {dialog.order(0), dialog.order(1), dialog.order(2), dialog.order(3)};
    ApplyDoubleScreen(dialog.mode(), orders);
}

void CMainFrame::ApplyDoubleScreen(int mode, const int (&orders)[4])
{
    DWORD old = 0;
    CRWRegistry::GetDoubleScreenMode(old);
    SendingLibrary& library = m_controller->sending();
    const bool restartSending = m_controller->isNetSending();
    // Sending stops around the change and restarts only if it was running before.
    if (restartSending)
        library.StopNetSend();
    const int pages = m_view.program().GetPageCount();
    // With one page and a stored mode other than 1, the second page is added; only when that
    // succeeds are area.cfg written, the channel list copied 200 ms later and mode 1 stored. With
    // two or more pages, or mode 1 already stored, nothing changes here.
    if (mode == 1 && pages == 1 && old != 1) {
        m_view.StopPreviews();
        if (m_view.AddSecondScreenPage()) {
            m_controller->files().SaveAreaConfig();
            // The library reads area.cfg before it copies the channel list.
            m_controller->SetTimer(FrameController::TimerCopyChannels, 200);
            CRWRegistry::SetDoubleScreenMode(1);
        }
    } else if (mode == 0 && pages > 1 && old != 0) {
        m_view.StopPreviews();
        m_view.SelectTreeItem(1, -1);
        m_view.UpdatePropertyPanel();
        m_view.DeletePageForDoubleScreen();
        m_controller->files().SaveAreaConfig();
        library.CopyChlList(0);
        CRWRegistry::SetDoubleScreenMode(0);
    }
    int c1 = orders[0];
    int c2 = orders[1];
    int c3 = orders[2];
    int c4 = orders[3];
    // The colour sequence is written whichever branch ran, even when the mode did not change.
    CRWRegistry::SetColorSeq(c1, c2, c3, c4);
    if (restartSending)
        library.StartNetSend();
}

void CMainFrame::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::registerHotKeys()
{
    m_desktop = new X11Desktop(this);
    // Where the platform offers no global keys, the frame runs without them and only logs it.
    if (!m_desktop->isAvailable()) {
        qCInfo(lcFrame) << "global hot keys unavailable on the" << QGuiApplication::platformName()
                        << "platform";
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
        // A key that another program holds is logged and skipped; the others are still registered.
        if (!m_desktop->registerHotKey(key.id, key.modifier, key.key))
            qCInfo(lcFrame) << "hot key" << key.id << "is held by another program";
    }
}

void CMainFrame::placeFrame()
{
    int x = 0;
    int y = 0;
    // The stored position comes first; else the frame goes beside the output window: with the
    // window's rectangle ending at right 800 and bottom 600, the frame goes to 850, 600.
    if (!CRWRegistry::GetMainRect(x, y)) {
        // Right of the output window and level with its bottom; the top-left corner without one.
        const FrameOutput* output = m_controller->output();
        const RECT rect = output ? output->screenRect() : RECT{};
        x = output ? rect.right + 50 : 0;
        y = output ? rect.bottom : 0;
    }
    move(x, y);
    setFixedSize(FramePlacement::kFullWidth, FramePlacement::kFullHeight);
    // May move the frame again so that it lies beside the output window; the controller gets the
    // final rectangle.
    MoveBesideOutputWindow(false);
    m_controller->setFrameRect(frameRect());
}

void CMainFrame::MoveBesideOutputWindow(bool refreshDesktop)
{
    // The desktop's icon view needs no refresh here: it is not drawn by this program.
    Q_UNUSED(refreshDesktop)
    const FrameOutput* output = m_controller->output();
    // Uses the primary screen's size; without an output window, a screen, or a place from
    // besideOutput, the frame stays where it is.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!output || !screen)
        return;
    const QSize size = screen->size();
    const auto target =
        FramePlacement::besideOutput(frameRect(), output->screenRect(), size.width(), size.height());
    if (!target)
        return;
    move(target->x, target->y);
    // The fixed size here is the full one, even when the frame was compact.
    setFixedSize(FramePlacement::kFullWidth, FramePlacement::kFullHeight);
    update();
}

void CMainFrame::show()
{
    // From now on a close signal closes the frame instead of ending start-up.
    m_starting = false;
    QMainWindow::show();
}

void CMainFrame::listenForClose(CloseSignal& signal)
{
    connect(&signal, &CloseSignal::requested, this, [this] { onTerminationRequested(); });
}

void CMainFrame::onTerminationRequested()
{
    if (m_starting) {
        // Start-up is running inside a modal box's loop (the welcome box, a message): the box is
        // ended so start-up returns, and start-up then stops instead of showing the frame.
        m_closeRequestedWhileStarting = true;
        qCInfo(lcFrame) << "close requested during start-up";
        closeOpenDialogs();
        return;
    }
    // Set before close() so that closeEvent passes CloseCause::Signal and quits the application
    // afterwards.
    m_closeOnSignal = true;
    if (m_closing) {
        // The close itself is asking (its question, the save dialog, a box saying where the
        // program went): a close() now would do nothing. That close goes on as a signal's once
        // its box is ended, and ends the application (closeEvent).
        qCInfo(lcFrame) << "the close that is asking goes on as a close by signal";
        m_controller->OnCloseSignal();
        closeOpenDialogs();
        return;
    }
    close();
    // A box may be open (a relayed request's error, a question): its own event loop would
    // keep the program running after the close, and nobody may be there to answer it.
    // It is ended, and the application with it.
    closeOpenDialogs();
    QCoreApplication::quit();
}

void CMainFrame::closeOpenDialogs()
{
    // Every visible top-level dialog is rejected, message boxes and the notice included.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
}

void CMainFrame::setInstanceMark(const char* name, int value)
{
    setProperty(name, value);
}

void CMainFrame::restoreNormal()
{
    // A frame kept on top is released first.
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

void CMainFrame::showNotice(const QString& text, const QString& caption)
{
    // One notice at a time: a newer one replaces the text of the one still open.
    if (!m_notice) {
        // Non-modal: the frame stays usable while the notice is open.
        m_notice = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, this);
        m_notice->setModal(false);
    }
    m_notice->setWindowTitle(caption);
    m_notice->setText(text);
    m_notice->show();
    m_notice->raise();
}

void CMainFrame::closeWindowTitled(const QString& title)
{
    // Only the first visible dialog with exactly this title is rejected.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        // A notice of play shares the caption but stays until it is read.
        if (dialog && dialog != m_notice && dialog->isVisible() && dialog->windowTitle() == title) {
            dialog->reject();
            return;
        }
    }
}

bool CMainFrame::addTrayIcon(const QString& tip)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Hidden without an icon, the frame could not be brought back.
        qCInfo(lcFrame) << "no system tray: the frame stays shown";
        return false;
    }
    // The icon and its menu are made once; later calls only update the tip and show them.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
        auto* menu = new QMenu(this);
        QAction* exit = menu->addAction(GetLanguageString(QStringLiteral("ID_APP_EXIT")));
        // Its data matches the menu's exit, so both reach the close in runCommand.
        exit->setData(int(FrameMenu::ID_TRAY_EXIT));
        connect(exit, &QAction::triggered, this, [this] { runCommand(FrameMenu::ID_TRAY_EXIT); });
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                m_controller->OnTrayRestore();
        });
    }
    m_tray->setToolTip(tip);
    m_tray->show();
    // The frame is hidden only after the icon is shown, so a hidden frame always has an icon to
    // restore it from.
    hide();
    return true;
}

void CMainFrame::removeTrayIcon()
{
    // The icon is hidden, not deleted, so addTrayIcon reuses it.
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
    // The top-left corner is kept across the resize.
    const QPoint corner = pos();
    if (full)
        setFixedSize(FramePlacement::kFullWidth, FramePlacement::kFullHeight);
    else
        setFixedSize(FramePlacement::kCompactWidth, FramePlacement::kCompactHeight);
    move(corner);
}

void CMainFrame::postClose()
{
    // Queued with a zero timer: the caller returns before closeEvent runs.
    QTimer::singleShot(0, this, [this] { close(); });
}

RECT CMainFrame::frameRect() const
{
    const QRect frame = frameGeometry();
    // Right and bottom exclude the last pixel: a frame at 10, 20 of 300 by 200 gives 10, 20, 310,
    // 220.
    return RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

RECT CMainFrame::desktopRect() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return RECT{};
    // The virtual geometry spans every screen; with no primary screen the rectangle is empty.
    const QRect desktop = screen->virtualGeometry();
    return RECT{desktop.left(), desktop.top(), desktop.left() + desktop.width(),
                desktop.top() + desktop.height()};
}

bool CMainFrame::simulateClick(int x, int y)
{
    // False when no desktop helper exists.
    return m_desktop && m_desktop->click(x, y);
}

bool CMainFrame::clipCursor(const RECT* rect)
{
    return m_desktop && m_desktop->confinePointer(rect);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A close after the frame was torn down is accepted without asking again.
    if (m_destroyed) {
        event->accept();
        return;
    }
    // A close signal may come while the close asks (onTerminationRequested).
    m_closing = true;
    const bool closes = m_controller->OnClose(m_closeOnSignal ? FrameController::CloseCause::Signal
                                                              : FrameController::CloseCause::Operator);
    m_closing = false;
    // The controller refused: the frame stays open and nothing is torn down.
    if (!closes) {
        event->ignore();
        return;
    }
    // Teardown runs once: the controller first, then the output window, then the tray icon.
    m_destroyed = true;
    m_controller->OnDestroy();
    m_output->hide();
    removeTrayIcon();
    event->accept();
    qCInfo(lcFrame) << "closed";
    // Whatever else is shown (a dialog of the operator's), a signal's close ends the program.
    if (m_closeOnSignal)
        QCoreApplication::quit();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are turned into a WM_KEYDOWN for the view; every other event goes on
    // unchanged.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Message message;
        message.message = WM_KEYDOWN;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return and Enter both become 13 and Escape becomes 27, the Windows virtual-key
            // codes; other keys pass their native code.
            message.wParam = 13;
            break;
        case Qt::Key_Escape:
            message.wParam = 27;
            break;
        default:
            message.wParam = key->nativeVirtualKey();
            break;
        }
        // A key the view takes stops here and reaches no widget.
        if (m_view.PreTranslateMessage(message))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] { m_controller->AddTrayIcon(); });
}
