/*
 * Holds the main frame's logic apart from its window: startup, a table of numbered timers, status
 * polling, timed daily actions, messages relayed from other instances, hot keys, the pointer lock,
 * channel tests, the tray and the close. OnCreate binds the sending library, shows the welcome
 * box, starts the timers and reads the options; OnTimer then polls the library each second into
 * the three status panes. Closing runs OnClose, which may refuse, then OnDestroy, which stops the
 * timers and removes page files no program refers to. The application's m_bSelfClose, m_afterExit,
 * bDaliyMode and m_resume carry each close's outcome to it.
 */
#include "FrameController.h"

#include "AreaConfig.h"
#include "CInputPasswordDlg.h"
#include "ChannelConfig.h"
#include "Clock.h"
#include "ConfigBackup.h"
#include "FrameCommands.h"
#include "FrameLog.h"
#include "FrameOutput.h"
#include "FrameView.h"
#include "FrameWindow.h"
#include "InstanceServer.h"
#include "LanguageCatalog.h"
#include "OptionStore.h"
#include "PageFileCleanup.h"
#include "PowerCommands.h"
#include "ProgramFile.h"
#include "ProgramFileCommands.h"
#include "ProgramRestart.h"
#include "Prompter.h"
#include "RWRegistry.h"
#include "RelayGuard.h"
#include "TaviscoApp.h"
#include "TaviscoDoc.h"

#include <QTimer>

// The pane strings start from language texts that OnCreate partly replaces; the file and command
// helpers are owned here and each gets a reference to this controller.
FrameController::FrameController(CTaviscoApp& app, CTaviscoDoc& document, FrameWindow& window,
                                 FrameView& view, PowerCommands& power, Prompter& prompter, QObject* parent)
    : QObject(parent), m_app(app), m_document(document), m_window(window), m_view(view), m_power(power),
      m_prompter(prompter)
{
    m_strPosition = GetLanguageString(QStringLiteral("IS_POSITION"));
    m_strSendMode = GetLanguageString(QStringLiteral("IS_VIDEO_CARD_MODE"));
    m_strSendState = GetLanguageString(QStringLiteral("IS_NETSTARTNETSEND"));
    m_files = std::make_unique<ProgramFileCommands>(*this, app, document, view, prompter);
    m_commands = std::make_unique<FrameCommands>(*this, app, prompter);
}

FrameController::~FrameController()
{
    // The application's socket outlives the frame: no message may reach it afterwards.
    if (InstanceServer* server = m_app.instanceServer())
        server->setRelay({}, {});
}

// Returns false, after an error box, only when the sending library cannot be bound; missing
// exports are only logged and startup goes on.
bool FrameController::OnCreate()
{
    m_window.setPaneText(0, m_strPosition);
    createRelay();

    if (!m_sending.bind(m_app.sendingLibrary())) {
        m_prompter.message(QStringLiteral("Hextrane.DLL Load Faild"), QString(), MessageButtons::Ok,
                           MessageIcon::Error);
        return false;
    }
    if (!m_sending.missingExports().isEmpty())
        qCWarning(lcFrame) << "sending library lacks" << m_sending.missingExports();

    m_window.setPaneText(1, GetLanguageString(QStringLiteral("IS_NET_CARD_MODE")));
    m_strSendState = GetLanguageString(QStringLiteral("IS_USBNOTCONNECTED"));
    m_window.setPaneText(2, m_strSendState);

    // Timer 10 closes the welcome box from inside its modal loop.
    SetTimer(TimerWelcome, 3000);
    qCInfo(lcFrame) << "welcome box shown";
    m_window.showWelcome(GetLanguageString(QStringLiteral("IS_WELCOME")),
                         GetLanguageString(QStringLiteral("IS_TITLE_STATUS")));
    // The box is closed now, by the timer or by the operator: a timer left running would close
    // the next box of the same title (the close's own question among them).
    KillTimer(TimerWelcome);

    // Mode 1 is set both here and in the library, so the first status poll finds the modes equal
    // unless the library reports another.
    m_nSendMode = 1;
    m_sending.SetSendMode(1);

    // Auto start, status and time of day tick each second and the tray check after three seconds;
    // auto start and tray kill themselves on their first tick, so each runs once.
    SetTimer(TimerAutoStart, 1000);
    SetTimer(TimerStatus, 1000);
    SetTimer(TimerTimeOfDay, 1000);
    SetTimer(TimerTray, 3000);

    readOptions();
    // With the compact option stored, the frame turns compact 100 ms after the event loop resumes.
    if (m_bShowCtrl)
        SetTimer(TimerCompact, 100);
    return true;
}

void FrameController::createRelay()
{
    // Without an instance server nothing is relayed; only the four listed messages reach
    // OnRelayedMessage, and the lambda captures this, which is why the destructor clears the
    // relay.
    InstanceServer* server = m_app.instanceServer();
    if (!server)
        return;
    server->setRelay({RelayGuard::WM_PAGE_RESIZE, RelayGuard::WM_TEST_SELECTCHANNEL,
                      RelayGuard::WM_SIMULATECLICK, RelayGuard::WM_AREARECT_CHANGED},
                     [this](std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
                         return OnRelayedMessage(message, wParam, lParam);
                     });
}

void FrameController::readOptions()
{
    // A missing value counts as 0.
    const auto read = [](BOOL (*get)(BOOL&), BOOL& into) {
        // A getter's non-zero return means its argument was filled; the no-single mode is read the
        // same way into a DWORD.
        BOOL value = 0;
        into = get(value) ? value : 0;
    };
    read(&CRWRegistry::GetAutoHidePlayWindow, m_bAutoHidePlayWindow);
    read(&CRWRegistry::GetShowCtrl, m_bShowCtrl);
    read(&CRWRegistry::GetAutoPlayProgram, m_bAutoPlayProgram);
    read(&CRWRegistry::GetAutoStartNetModeSend, m_bAutoStartNetModeSend);
    read(&CRWRegistry::GetAutoRun, m_bAutoRun);
    read(&CRWRegistry::GetInteractiveMode, m_bInteractiveMode);
    DWORD noSingleMode = 0;
    m_noSingleMode = CRWRegistry::GetNoSingelMode(noSingleMode) ? noSingleMode : 0;
}

void FrameController::SetTimer(int id, int periodMs)
{
    // One QTimer per id, created on first use and parented to the controller; setting a running
    // timer again restarts it with the new period instead of adding a second one.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(periodMs);
}

void FrameController::KillTimer(int id)
{
    // Stops but keeps the timer, so a later SetTimer with the same id reuses it; an id never set
    // is ignored.
    const auto it = m_timers.find(id);
    if (it != m_timers.end() && it->second)
        it->second->stop();
}

bool FrameController::isTimerSet(int id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second && it->second->isActive();
}

void FrameController::OnTimer(int id)
{
    switch (id) {
    case TimerAutoStart:
        // Net sending starts only in mode 1 with its option on and the library loaded; play
        // restarts only when auto play is set.
        if (m_nSendMode == 1 && m_bAutoStartNetModeSend && m_sending.isLoaded())
            m_sending.StartNetSend();
        KillTimer(TimerAutoStart);
        if (m_bAutoPlayProgram)
            m_view.RestartPlay();
        break;
    case TimerWelcome:
        KillTimer(TimerWelcome);
        // The welcome box is found by its title, the same title the other status boxes use.
        m_window.closeWindowTitled(GetLanguageString(QStringLiteral("IS_TITLE_STATUS")));
        break;
    case TimerTray:
        KillTimer(TimerTray);
        // The tray icon is added only when the application asked to start minimised.
        if (m_app.bAutoMini)
            AddTrayIcon();
        break;
    case TimerStatus:
        updateStatus();
        break;
    case TimerTimeOfDay:
        runTimeOfDayActions();
        break;
    case TimerCompact:
        KillTimer(TimerCompact);
        // Runs once; ShowFullFrame then sets m_bCompact again from the same option.
        m_bCompact = m_bShowCtrl;
        ShowFullFrame(!m_bShowCtrl);
        break;
    case TimerCopyChannels:
        KillTimer(TimerCopyChannels);
        // Runs once and asks the library to copy its channel list with argument 1.
        m_sending.CopyChlList(1);
        break;
    default:
        break;
    }
}

void FrameController::setSendState(const QString& text)
{
    m_strSendState = text;
    m_window.setPaneText(2, m_strSendState);
}

void FrameController::setStatusText(const QString& text)
{
    m_window.setPaneText(0, text);
}

void FrameController::setAutoHidePlayWindow(BOOL on)
{
    m_bAutoHidePlayWindow = on;
    CRWRegistry::SetAutoHidePlayWindow(on);
}

void FrameController::setAutoPlayProgram(BOOL on)
{
    m_bAutoPlayProgram = on;
    CRWRegistry::SetAutoPlayProgram(on);
}

void FrameController::setAutoStartNetModeSend(BOOL on)
{
    m_bAutoStartNetModeSend = on;
    CRWRegistry::SetAutoStartNetModeSend(on);
}

void FrameController::setAutoRun(BOOL on)
{
    m_bAutoRun = on;
    CRWRegistry::SetAutoRun(on);
}

void FrameController::setInteractiveMode(BOOL on)
{
    m_bInteractiveMode = on;
    CRWRegistry::SetInteractiveMode(on);
    // Turning on passes the frame count after the mode; turning off passes only the mode.
    if (!on) {
        m_sending.SetInteractiveMode(0);
        return;
    }
    m_sending.SetInteractiveMode(1);
    m_sending.SetInteractiveFrame(m_nInteractiveFrame);
}

void FrameController::setInteractiveFrame(int frames)
{
    m_nInteractiveFrame = frames;
    m_sending.SetInteractiveFrame(frames);
    CRWRegistry::SetInteractiveFrame(static_cast<DWORD>(frames));
}

void FrameController::readInteractiveFrame()
{
    // Falls back to 2 frames when the registry holds no value; unlike setInteractiveFrame, it does
    // not pass the count to the library.
    DWORD frames = 2;
    if (!CRWRegistry::GetInteractiveFrame(frames))
        frames = 2;
    m_nInteractiveFrame = static_cast<int>(frames);
}

void FrameController::setSendingPane()
{
    // While sending, the pane shows the library's frame rate between two language texts: a rate of
    // 25 gives the first text, 25, then the second.
    if (m_bNetSending)
        m_strSendState = GetLanguageString(QStringLiteral("IS_NETSENDINGANDRATE")) +
                         QString::number(m_sending.GetNetSendFrameRate()) +
                         GetLanguageString(QStringLiteral("IS_NETSENDFRAMEPERSECOND"));
    else
        m_strSendState = GetLanguageString(QStringLiteral("IS_NETSTARTNETSEND"));
    m_window.setPaneText(2, m_strSendState);
}

void FrameController::updateStatus()
{
    // With the mode unchanged, only a change of the sending flag repaints pane 2. A mode change
    // repaints panes 1 and 2: mode 1 with the sending text, mode 0 with the USB result. Any other
    // mode is stored and leaves the panes as they were.
    const int mode = m_sending.GetSendMode();
    if (mode == m_nSendMode) {
        const BOOL sending = m_sending.GetNetIsSending();
        if (sending == m_bNetSending)
            return;
        m_bNetSending = sending;
        setSendingPane();
        return;
    }
    m_nSendMode = mode;
    if (mode == 1) {
        m_strSendMode = GetLanguageString(QStringLiteral("IS_NET_CARD_MODE"));
        m_window.setPaneText(1, m_strSendMode);
        m_bNetSending = m_sending.GetNetIsSending();
        setSendingPane();
    } else if (mode == 0) {
        m_strSendMode = GetLanguageString(QStringLiteral("IS_VIDEO_CARD_MODE"));
        m_window.setPaneText(1, m_strSendMode);
        // The library's own USB test: 0 means a card is connected.
        m_strSendState = m_sending.TestUSBConnect() == 0
                             ? GetLanguageString(QStringLiteral("IS_USBCONNECTED"))
                             : GetLanguageString(QStringLiteral("IS_USBNOTCONNECTED"));
        m_window.setPaneText(2, m_strSendState);
    }
}

TimeOfDayActions::Options FrameController::timeOfDayOptions() const
{
    // Copies the application's four timed actions and their times; TimeOfDayActions::due picks
    // which of them, if any, is due now.
    TimeOfDayActions::Options options;
    options.shutdownComputer = m_app.bAutoShutdownComputer;
    options.shutdownTime = m_app.timeShutdownComputer;
    options.restartComputer = m_app.bAutoRestartComputer;
    options.restartComputerTime = m_app.timeRestartComputer;
    options.closeSoftware = m_app.bAutoOpenAndCloseSoftware;
    options.closeSoftwareTime = m_app.timeCloseSoftware;
    options.restartSoftware = m_app.bAutoRestartSoftware;
    options.restartSoftwareTime = m_app.timeRestartSoftware;
    return options;
}

void FrameController::runTimeOfDayActions()
{
    using Action = TimeOfDayActions::Action;
    const Action action = TimeOfDayActions::due(timeOfDayOptions(), Clock::instance().now());
    if (action == Action::None)
        return;
    // Once an action fired, no other runs in this session.
    KillTimer(TimerTimeOfDay);
    QString error;
    switch (action) {
    case Action::ShutdownComputer:
        qCInfo(lcFrame) << "shutting the computer down at the set time";
        if (!m_power.shutdown(&error))
            qCWarning(lcFrame) << "shutdown did not start:" << error;
        break;
    case Action::RestartComputer:
        qCInfo(lcFrame) << "restarting the computer at the set time";
        if (!m_power.restart(&error))
            qCWarning(lcFrame) << "restart did not start:" << error;
        break;
    case Action::CloseSoftware:
        qCInfo(lcFrame) << "closing at the set time";
        // Clearing m_bNetSending keeps OnClose from asking about stopping net sending; with
        // m_bSelfClose 0 it still asks about unsaved changes.
        m_sending.StopNetSend();
        m_bNetSending = 0;
        m_view.StopForExit();
        m_app.m_bSelfClose = 0;
        // The other half of the daily opening and closing: the program opens again at its time.
        m_app.m_afterExit = CTaviscoApp::AfterExit::StartAtOpenTime;
        m_window.postClose();
        break;
    case Action::RestartSoftware:
        qCInfo(lcFrame) << "closing for the set restart";
        m_sending.StopNetSend();
        m_view.StopForExit();
        // CloseAndStartAgain marks the close as self-made, so OnClose skips its questions about
        // sending and unsaved changes.
        CloseAndStartAgain();
        break;
    case Action::None:
        break;
    }
}

void FrameController::OnHotKey(int id)
{
    switch (id) {
    case HotKeyInteractive: {
        // Toggles interactive mode; turning it on first passes the registry's frame count to the
        // library, 0 when none is stored, and m_nInteractiveFrame is left as it was.
        const BOOL on = m_bInteractiveMode ? 0 : 1;
        if (on) {
            DWORD frame = 0;
            CRWRegistry::GetInteractiveFrame(frame);
            m_sending.SetInteractiveFrame(static_cast<std::int32_t>(frame));
        }
        m_sending.SetInteractiveMode(on);
        m_bInteractiveMode = on;
        CRWRegistry::SetInteractiveMode(on);
        break;
    }
    case HotKeyClipCursor:
        // Pressed again, it frees the pointer as Alt+F8 does.
        if (m_cursorConfined) {
            freeCursor();
        } else if (m_output) {
            confineCursor();
            m_output->setFollowMouse(false);
        }
        break;
    case HotKeyFreeCursor:
        freeCursor();
        break;
    default:
        break;
    }
}

void FrameController::confineCursor()
{
    const RECT rect = m_output->screenRect();
    // clipCursor returns whether the desktop honoured the request, and m_cursorConfined mirrors
    // that, so on a desktop that cannot confine each press tries again.
    m_cursorConfined = m_window.clipCursor(&rect);
    if (!m_cursorConfined)
        qCInfo(lcFrame) << "keeping the pointer inside the output window is unavailable on this desktop";
}

void FrameController::freeCursor()
{
    m_window.clipCursor(nullptr);
    m_cursorConfined = false;
}

void FrameController::OnOutputMoved(const RECT& rect)
{
    // The LED screen is where the output window is: area.cfg and saved programs say so.
    m_rcScreen = rect;
    // A confined pointer is confined again to the window's new rectangle.
    if (m_cursorConfined && m_output)
        confineCursor();
}

std::int32_t FrameController::OnRelayedMessage(std::uint32_t message, std::uint32_t wParam,
                                               std::uint32_t lParam)
{
    // The limits are rebuilt on each message from the program's page rectangles, the channel count
    // of each test zone and the desktop, so they follow pages and zones as they change. RelayGuard
    // rejects out-of-range arguments before any is used; -1 tells the sender it was refused, 0
    // that it was handled.
    RelayGuard::Limits limits;
    for (int p = 0; p < m_view.program().GetPageCount(); ++p) {
        PAGEINFO page;
        m_view.program().GetPage(page, p);
        limits.pages.push_back(page.rcPage);
    }
    for (const ZONEINFO& zone : m_test.m_vecZones)
        limits.channelsPerZone.push_back(static_cast<int>(zone.vecChannels.size()));
    limits.desktop = m_window.desktopRect();
    if (!RelayGuard::accepts(message, wParam, lParam, limits)) {
        qCWarning(lcFrame).nospace() << "relayed message 0x" << Qt::hex << message << " refused: arguments "
                                     << Qt::dec << wParam << ", " << lParam << " out of range";
        return -1;
    }
    switch (message) {
    // lParam packs the page size, the high 16 bits as the first value and the low 16 as the
    // second: 0x01900064 gives 400 and 100.
    case RelayGuard::WM_PAGE_RESIZE:
        // Refused, with the program as it was, where a program file could not hold the pages
        // it would move (the view says which page); the sender learns it from the result.
        if (!m_view.ResizePage(static_cast<int>(wParam), static_cast<int>(lParam >> 16),
                               static_cast<int>(lParam & 0xFFFF)))
            return -1;
        // After a resize the channel configuration is read again and the output redrawn.
        LoadChannelConfig();
        if (m_output)
            m_output->refresh();
        break;
    case RelayGuard::WM_TEST_SELECTCHANNEL:
        m_test.m_nTestZone = static_cast<int>(wParam);
        m_test.m_nTestChannel = static_cast<int>(lParam);
        // The output is redrawn only while lamp points are shown.
        if (m_test.m_bShowDots && m_output)
            m_output->refresh();
        break;
    case RelayGuard::WM_SIMULATECLICK:
        if (!m_window.simulateClick(static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam)))
            qCInfo(lcFrame) << "the desktop cannot simulate a click";
        break;
    case RelayGuard::WM_AREARECT_CHANGED:
        OnAreaRectChanged();
        break;
    default:
        break;
    }
    return 0;
}

void FrameController::OnAreaRectChanged()
{
    if (!m_output)
        return;
    const RECT rect = m_output->screenRect();
    // Repeated notices for the same rectangle rewrite nothing; m_rcOutput is updated before the
    // save, so a failed save is not tried again for the same rectangle.
    if (rect == m_rcOutput)
        return;
    m_rcOutput = rect;
    // The file is replaced whole before the library is told to read it.
    if (!m_files->SaveAreaConfig())
        return;
    m_sending.UpdateAreaRect();
}

void FrameController::LoadChannelConfig()
{
    QString error;
    // Reads chl.cfg from the program folder into the test zones through the cache; only the Failed
    // status is logged.
    if (m_channelConfig.load(m_app.programFolder(), m_test.m_vecZones, &error) ==
        ChannelConfigCache::Status::Failed)
        qCWarning(lcFrame) << "chl.cfg not read:" << error;
}

void FrameController::ShowFullFrame(bool full)
{
    // The frame rectangle is recorded before the change; m_bCompact is 1 exactly when the frame is
    // not full.
    m_rcFrame = m_window.frameRect();
    m_bCompact = full ? 0 : 1;
    m_window.showFullFrame(full);
}

void FrameController::ToggleShowDots()
{
    m_test.m_bShowDots = m_test.m_bShowDots ? 0 : 1;
    if (m_test.m_bShowDots) {
        // Showing the points ends the single-dot test.
        m_test.m_bDotTest = 0;
        LoadChannelConfig();
        // Nothing would be drawn: the operator learns why, and the points stay off.
        if (!ChannelConfig::HasLampPoints(m_test.m_vecZones)) {
            m_test.m_bShowDots = 0;
            m_prompter.message(GetLanguageString(QStringLiteral("IS_CHLCFG_NOPOINTS")),
                               GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok,
                               MessageIcon::Information);
        }
    }
    if (m_output)
        m_output->refresh();
}

void FrameController::SetChannelTest(ChannelTest test)
{
    // The lamp points go off for every choice and exactly one test flag follows it; the lamp-count
    // test starts from channel 0, not cumulative.
    m_test.m_bShowDots = 0;
    m_test.m_bDotTest = test == ChannelTest::SingleDot;
    m_test.m_bAutoTest = test == ChannelTest::Automatic;
    m_test.m_bLightCountTest = test == ChannelTest::LampCount;
    if (test == ChannelTest::LampCount) {
        m_test.m_nTestChannel = 0;
        m_test.m_bDotsCumulative = 0;
    }
    if (m_output)
        m_output->refresh();
}

void FrameController::AddTrayIcon()
{
    // Daily mode keeps auto.pro as it is at the close. It comes with the frame hidden in the
    // tray; where no tray can hold the icon, the frame stays shown and editable, and its
    // edits must reach auto.pro.
    if (!m_window.addTrayIcon(m_strSendState.left(127)))
        return;
    m_app.bDaliyMode = 1;
}

void FrameController::OnPageFilesMissing(const QStringList& files)
{
    // An empty list shows nothing; otherwise the names fill the notice one per line.
    if (files.isEmpty())
        return;
    qCWarning(lcFrame) << "text pages shown empty:" << files;
    m_window.showNotice(
        GetLanguageString(QStringLiteral("IS_TEXTPAGE_MISSING_PLAY")).arg(files.join(QLatin1Char('\n'))),
        GetLanguageString(QStringLiteral("IS_TITLE_STATUS")));
}

void FrameController::OnTrayRestore()
{
    m_window.removeTrayIcon();
    // Daily mode is left only when the registry holds 0; with no stored value it stays as it was,
    // since the default read here is 1.
    BOOL daily = 1;
    CRWRegistry::GetDaliyMode(daily);
    if (daily == 0)
        m_app.bDaliyMode = 0;
    m_window.showNormalFrame();
}

void FrameController::storeWindowOptions()
{
    // Only with an output window are its rectangle and child options stored. An empty rectangle
    // becomes 300 by 200 at the origin; a negative width or height, a width above 1500 or a height
    // above 1300 keeps the position but stores 300 by 200: left 10, top 20, width 1600 stores 10,
    // 20, 300, 200. The compact flag is stored either way.
    if (m_output) {
        const RECT stored = m_output->storedRect();
        int x = stored.left;
        int y = stored.top;
        int w = stored.right - stored.left;
        int h = stored.bottom - stored.top;
        if (w == 0 && h == 0) {
            x = 0;
            y = 0;
            w = 300;
            h = 200;
        } else if (w < 0 || w > 1500 || h < 0 || h > 1300) {
            w = 300;
            h = 200;
        }
        CRWRegistry::SetWndRect(x, y, w, h);
        CRWRegistry::SetChildTop(m_output->childTop());
        CRWRegistry::SetChildMouseMove(m_output->childMouseMove());
    }
    CRWRegistry::SetShowCtrl(m_bCompact);
}

void FrameController::CloseAndStartAgain()
{
    // The close is posted, so OnClose runs later with the self-made flag and the new start already
    // set.
    m_app.m_bSelfClose = 1;
    m_app.m_afterExit = CTaviscoApp::AfterExit::StartAgain;
    m_window.postClose();
}

bool FrameController::OnClose(CloseCause cause)
{
    // The cause and the quiet flag are reset on each call, so only a signal's close, through
    // OnCloseSignal, turns them back.
    m_closeCause = CloseCause::Operator;
    m_files->setQuiet(false);
    if (cause == CloseCause::Signal)
        OnCloseSignal();
    // Window options are stored and the USB port closed before the operator is asked, so both
    // happen even when the close is refused.
    storeWindowOptions();
    m_sending.CloseUsbPort();

    // A close the operator keeps refused also drops what was to follow it. One that a signal
    // took over while its question was open goes on.
    if (!m_app.m_bSelfClose && !operatorLetsClose() && !closingOnSignal()) {
        m_app.m_afterExit = CTaviscoApp::AfterExit::End;
        return false;
    }

    // Outside daily mode every close keeps the program for the next run. A close that could
    // keep it nowhere is refused where the operator can still save it (the box said why); a
    // signal's close goes on, its log saying what was lost.
    ProgramFileCommands::Kept kept = ProgramFileCommands::Kept::Unchanged;
    QString asidePath;
    if (!m_app.bDaliyMode) {
        kept = m_files->KeepProgramAtClose(&asidePath);
        if (kept == ProgramFileCommands::Kept::Nowhere && !closingOnSignal()) {
            m_app.m_bSelfClose = 0;
            m_app.m_afterExit = CTaviscoApp::AfterExit::End;
            return false;
        }
        if (kept == ProgramFileCommands::Kept::Nowhere) {
            const QString path = m_files->programPath();
            qCWarning(lcFrame).noquote()
                << "closing on a signal with the program kept nowhere: its changes since"
                << (path.isEmpty() ? QStringLiteral("it") : path) << "was last loaded or saved are lost";
        }
    }

    const RECT frame = m_window.frameRect();
    // Each coordinate outside 0 to 1500 is stored as 100: left -8 stores 100.
    int x = frame.left < 0 || frame.left > 1500 ? 100 : frame.left;
    int y = frame.top < 0 || frame.top > 1500 ? 100 : frame.top;
    CRWRegistry::SetMainRect(x, y);

    // The manual-close flag is 1 for an operator's close and set back to 0 for a self-made one; an
    // operator's close ends the companion unless automatic opening and closing is on.
    CRWRegistry::SetManlualColse(1);
    if (!m_app.m_bSelfClose) {
        if (!m_app.bAutoOpenAndCloseSoftware)
            m_app.EndCompanion();
    } else {
        CRWRegistry::SetManlualColse(0);
    }

    const bool startsAgain = m_app.m_afterExit != CTaviscoApp::AfterExit::End;
    if (m_app.bDaliyMode) {
        // Daily mode keeps auto.pro and the library's data as they are, whatever the close: the
        // program shown now may be a timed entry's, and must not take the base program's place.
        // A run that follows starts as this one did, on the program auto.pro holds.
        if (startsAgain)
            m_app.m_resume = ProgramRestart::resumeFrom(m_app.commandLine());
        return true;
    }
    // Outside daily mode the library saves its data on each close that gets this far.
    m_sending.SaveData(1);
    // A close after which the program starts again comes back from auto.pro, or from the file
    // that kept the program in its place.
    if (startsAgain) {
        m_app.m_resume.fromAutoProgram = kept == ProgramFileCommands::Kept::AutoProgram;
        m_app.m_resume.programPath =
            kept == ProgramFileCommands::Kept::Aside ? asidePath : m_files->programPath();
        // unsaved records whether the program still differs from what was last saved or loaded.
        m_app.m_resume.unsaved = m_files->isProgramChanged();
    }
    return true;
}

void FrameController::OnCloseSignal()
{
    // Whoever sent it wants the program gone, not started again, and may not be there to
    // answer anything.
    m_closeCause = CloseCause::Signal;
    m_files->setQuiet(true);
    m_app.m_afterExit = CTaviscoApp::AfterExit::End;
}

bool FrameController::operatorLetsClose()
{
    // After a signal nothing is asked; while net sending, No keeps the program open before any
    // save question.
    if (closingOnSignal())
        return true;
    if (m_bNetSending &&
        m_prompter.message(GetLanguageString(QStringLiteral("IS_NETSENDISEXIT")),
                           GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::YesNo,
                           MessageIcon::Question) != MessageAnswer::Yes)
        return false;
    // Asked when the program changed since it was saved or loaded; a save that was cancelled
    // or failed keeps the program open. After a signal nothing more is asked.
    return !closingOnSignal() && m_files->askSaveIfChanged();
}

void FrameController::OnDestroy()
{
    if (m_cursorConfined)
        freeCursor();
    for (auto& timer : m_timers)
        timer.second->stop();
    // The page files in use are gathered before the play list and timers are cleared, since
    // pageFilesInUse reads the timed entries' program files from m_ledTimer.
    const std::optional<QSet<QString>> pages = pageFilesInUse();
    m_document.m_VPlayListData.clear();
    m_document.m_ledTimer.clear();
    m_view.StopOnClose();
    // Only the ".rtf" files that surely belong to no program go (PageFileCleanup).
    if (pages)
        PageFileCleanup::removeDropped(m_app.programFolder(), *pages);
}

std::optional<QSet<QString>> FrameController::pageFilesInUse() const
{
    // Names come from the program shown, the files saved in this session, auto.pro and each timed
    // entry's program file; a file whose status is neither Loaded nor Failed adds nothing.
    const QString folder = m_app.programFolder();
    QSet<QString> names = PageFileCleanup::referencedNames(m_view.program(), folder);
    names += m_files->savedPageFiles();
    // The programs that are opened later: auto.pro at the next start and the timed entries' files.
    QStringList programs{folder + QLatin1String(ProgramFileCommands::AutoProgramFile)};
    for (const auto& timer : m_document.m_ledTimer) {
        if (timer && !timer->strFile.isEmpty())
            programs << timer->strFile;
    }
    for (const QString& path : programs) {
        int form = 0;
        const ProgramFile::Load load = ProgramFile::Open(path, TimerSection::None, form);
        if (load.status == ProgramFile::Status::Failed) {
            // Which pages it refers to is not known: none is removed.
            qCWarning(lcFrame) << "no page file removed:" << load.error;
            return std::nullopt;
        }
        if (load.status == ProgramFile::Status::Loaded)
            names += PageFileCleanup::referencedNames(load.data.program, folder);
    }
    return names;
}

void FrameController::OnOneKeyBackup()
{
    // The backup runs only after the password prompt returns IDOK; a failure's reason goes to the
    // log and into the box.
    CInputPasswordDlg lock(m_prompter, OptionStore::instance());
    if (lock.DoModal() != CInputPasswordDlg::IDOK)
        return;
    QString error;
    const bool ok = ConfigBackup::backup(m_app.programFolder(), &error);
    if (!ok)
        qCWarning(lcFrame) << "backup failed:" << error;
    m_prompter.message(ok ? GetLanguageString(QStringLiteral("IS_BACKUP_OK"))
                          : GetLanguageString(QStringLiteral("IS_BACKUP_ERROR_REASON")).arg(error),
                       GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok,
                       ok ? MessageIcon::Information : MessageIcon::Error);
}

void FrameController::OnOneKeyRestore()
{
    CInputPasswordDlg lock(m_prompter, OptionStore::instance());
    if (lock.DoModal() != CInputPasswordDlg::IDOK)
        return;
    if (!ConfigBackup::restoreAvailable(m_app.programFolder())) {
        m_prompter.message(GetLanguageString(QStringLiteral("IS_BACKUP_FILE_NOT_EXIST")),
                           GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok,
                           MessageIcon::Warning);
        return;
    }
    if (m_prompter.message(GetLanguageString(QStringLiteral("IS_RESTORED_ADN_RESTART_SOFTWARE")),
                           GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::YesNo,
                           MessageIcon::Question) != MessageAnswer::Yes)
        return;
    // After the password and a Yes, the registry's restore flag is set and a self-made close is
    // posted, so OnClose asks no questions.
    CRWRegistry::SetRestore(1);
    m_app.m_bSelfClose = 1;
    m_window.postClose();
}
