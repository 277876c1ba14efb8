#pragma once

#include "ChannelConfigCache.h"
#include "Message.h"
#include "SendingLibrary.h"
#include "TESTPARAM.h"
#include "TestState.h"
#include "TimeOfDayActions.h"
#include "WinTypes.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class CTaviscoApp;
class CTaviscoDoc;
class FrameCommands;
class FrameOutput;
class FrameView;
class FrameWindow;
class PowerCommands;
class ProgramFileCommands;
class Prompter;
class QTimer;

// The main frame's logic without its window: creation after the bars, the frame's timers,
// the status texts, the time-of-day actions, hot keys, the relay of outside senders, the
// tray, the close and destroy sequences, the file commands and the one-key backup and
// restore. GUI thread only. It refers to, and does not own, the application, the document,
// the window, the view, the output window and the power commands; it owns its timers
// (Qt children) and the file commands.
class FrameController : public QObject
{
    Q_OBJECT
public:
    // Timer ids and hot-key ids of the frame.
    enum TimerId
    {
        TimerAutoStart = 1,
        TimerStatus = 3,
        TimerTimeOfDay = 4,
        TimerCompact = 5,
        TimerTray = 6,
        TimerWelcome = 10,
        TimerCopyChannels = 20,
    };
    enum HotKeyId
    {
        HotKeyInteractive = 9999, // F11
        HotKeyClipCursor = 7777,  // Alt+F7
        HotKeyFreeCursor = 8888,  // Alt+F8
    };
    static constexpr int TrayIconId = 128;

    FrameController(CTaviscoApp& app, CTaviscoDoc& document, FrameWindow& window, FrameView& view,
                    PowerCommands& power, Prompter& prompter, QObject* parent = nullptr);
    ~FrameController() override;

    // Creation after the window's bars and hot keys: the relay, the library binding, the
    // status texts, the welcome box, the send mode, the timers, the output window and the
    // options. False when the sending library is missing ("Hextrane.DLL Load Faild" was
    // shown): the window then stays without any of it.
    bool OnCreate();
    // The output window, once the window has created it (null: none).
    void setOutput(FrameOutput* output) { m_output = output; }
    FrameOutput* output() const { return m_output; }

    void OnTimer(int id);
    bool isTimerSet(int id) const;
    void SetTimer(int id, int periodMs);
    void KillTimer(int id);

    // F11 switches the interactive mode; Alt+F7 keeps the pointer inside the output window
    // (pressed again it frees it) and stops the window following the mouse; Alt+F8 frees it.
    void OnHotKey(int id);
    bool isCursorConfined() const { return m_cursorConfined; }
    // The output window moved or was sized (its screen rectangle now): a confined pointer is
    // kept inside its new place.
    void OnOutputMoved(const RECT& rect);
    // A message relayed by an outside sender; refused (-1) unless the guard lets it through.
    std::int32_t OnRelayedMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    void OnAreaRectChanged();
    // A double click on the tray icon: the frame comes back.
    void OnTrayRestore();
    // Full frame with its status bar, or compact mode (menu and tool bar only).
    void ShowFullFrame(bool full);
    // The window was minimised, or is to start minimised: into the tray, and daily mode on,
    // when the desktop has a tray; else nothing changes.
    void AddTrayIcon();
    // Play found text pages whose files are missing or unreadable (those pages show nothing):
    // the operator is told which files, and why (one line each in `files`).
    void OnPageFilesMissing(const QStringList& files);

    // True when the window may close now (WM_CLOSE).
    // A close the operator asked for may be refused at a question; one a signal asked for asks
    // nothing (nobody may be there to answer). Outside daily mode every close keeps the program
    // in auto.pro; in daily mode none writes it.
    enum class CloseCause
    {
        Operator,
        Signal
    };
    bool OnClose(CloseCause cause = CloseCause::Operator);
    // A close signal came while OnClose was asking the operator (a question, the save dialog or a
    // box saying where the program went): that close goes on as a signal's, asking nothing more.
    // The caller ends the open boxes.
    void OnCloseSignal();
    void OnDestroy();
    // Closes the program without questions; it starts again once it has ended.
    void CloseAndStartAgain();

    void OnOneKeyBackup();
    void OnOneKeyRestore();
    void LoadChannelConfig();
    // Shows or hides every lamp point of chl.cfg on the output window; showing reloads the file
    // and ends the single-dot test.
    void ToggleShowDots();
    enum class ChannelTest
    {
        SingleDot,
        Automatic,
        LampCount,
    };
    // Shows one channel test, ending the others.
    void SetChannelTest(ChannelTest test);

    // A test-pattern request of the test dialogs or the effect designer (WM_TEST_SINGLECOLOR,
    // WM_TEST_POSITION, WM_TEST_GRAY, WM_TEST_GRID, WM_TEST_GRAYSCALE, WM_EFFECT_PREVIEW). The
    // record behind a pointer is copied before use, so the sender may reuse it at once.
    // -1 for another message or a null record.
    std::int32_t OnTestMessage(MessageId message, WParam wParam);
    // Runs a test pattern on the output window's test control; a first colour of
    // TESTPARAM::kStopColour stops the test and hides the control.
    void StartTestPattern(TESTPARAM param);

    SendingLibrary& sending() { return m_sending; }
    ProgramFileCommands& files() { return *m_files; }
    FrameCommands& commands() { return *m_commands; }
    CTaviscoApp& app() { return m_app; }

    // Status pane 2 and the tray tip.
    void setSendState(const QString& text);
    // Status pane 0, the frame's message pane, until the next message or pointer position.
    void setStatusText(const QString& text);

    // Output recording runs (the recording dialog sets it while a recording started play).
    bool isRecording() const { return m_bRecording != 0; }
    void setRecording(bool on) { m_bRecording = on ? 1 : 0; }

    // The start-up options that the software settings change at once; each setter stores
    // the value in the option store too.
    BOOL autoHidePlayWindow() const { return m_bAutoHidePlayWindow; }
    void setAutoHidePlayWindow(BOOL on);
    BOOL autoPlayProgram() const { return m_bAutoPlayProgram; }
    void setAutoPlayProgram(BOOL on);
    BOOL autoStartNetModeSend() const { return m_bAutoStartNetModeSend; }
    void setAutoStartNetModeSend(BOOL on);
    BOOL autoRun() const { return m_bAutoRun; }
    void setAutoRun(BOOL on);
    BOOL interactiveMode() const { return m_bInteractiveMode; }
    // The stored "dnNoSingelMode" as creation read it (0 when missing); nothing uses it further.
    DWORD noSingleMode() const { return m_noSingleMode; }
    // Tells the sending library: off, or on with the interactive frame count.
    void setInteractiveMode(BOOL on);
    int interactiveFrame() const { return m_nInteractiveFrame; }
    // Tells the library the count and stores it.
    void setInteractiveFrame(int frames);
    // The stored interactive frame count, 2 when none is stored.
    void readInteractiveFrame();

    // The frame's state, read by its window, the file commands and the tests; each changes
    // only through the operations above and the setters below.
    const RECT& frameRect() const { return m_rcFrame; }
    // The window's rectangle before it turned compact or full.
    void setFrameRect(const RECT& rect) { m_rcFrame = rect; }
    bool isCompact() const { return m_bCompact != 0; }
    bool programSaved() const { return m_bProgramSaved != 0; }
    void setProgramSaved(bool saved) { m_bProgramSaved = saved ? 1 : 0; }
    // The status bar's position pane: the cursor position over the output window.
    const QString& positionText() const { return m_strPosition; }
    void setPositionText(const QString& text) { m_strPosition = text; }
    const QString& sendModeText() const { return m_strSendMode; }
    const QString& sendStateText() const { return m_strSendState; }
    // The sending library's mode and network sending as the status timer last saw them.
    int sendMode() const { return m_nSendMode; }
    bool isNetSending() const { return m_bNetSending != 0; }
    // The channel tests, the lamp points and the test pattern; the output window draws them.
    const TESTSTATE& testState() const { return m_test; }
    // The channel test dialogs write it.
    TESTSTATE& testState() { return m_test; }
    // The fade cycle also sends each colour step to the library (the test dialog's choice).
    void setSendTestFrame(bool send) { m_bSendTestFrame = send ? 1 : 0; }
    bool sendTestFrame() const { return m_bSendTestFrame != 0; }
    // Network sending ran when the grey test paused it; closing a fade test restarts it.
    bool netWasSending() const { return m_bNetWasSending != 0; }
    void setNetWasSending(bool was) { m_bNetWasSending = was ? 1 : 0; }
    // The effect designer's frame period, in ms.
    void setEffectPeriod(int ms) { m_nEffectPeriod = ms; }
    // The LED screen rectangle that program files and area.cfg keep.
    const RECT& screenRect() const { return m_rcScreen; }
    void setScreenRect(const RECT& rect) { m_rcScreen = rect; }

private:
    void createRelay();
    void readOptions();
    void updateStatus();
    void setSendingPane();
    void runTimeOfDayActions();
    TimeOfDayActions::Options timeOfDayOptions() const;
    void storeWindowOptions();
    void confineCursor();
    void freeCursor();
    // The close's questions (sending runs, the program changed); false when one was answered so
    // that the close stops, or a signal ended it.
    bool operatorLetsClose();
    bool closingOnSignal() const { return m_closeCause == CloseCause::Signal; }
    // The names of the program folder's page files that the open program, a program written in
    // this run, auto.pro or a timed entry's program refers to; nothing when one of them cannot
    // be read.
    std::optional<QSet<QString>> pageFilesInUse() const;

    CTaviscoApp& m_app;
    CTaviscoDoc& m_document;
    FrameWindow& m_window;
    FrameView& m_view;
    PowerCommands& m_power;
    Prompter& m_prompter;
    FrameOutput* m_output = nullptr;
    SendingLibrary m_sending;
    std::unique_ptr<ProgramFileCommands> m_files;
    std::unique_ptr<FrameCommands> m_commands;
    std::map<int, QTimer*> m_timers; // children of this object

    RECT m_rcFrame{};
    BOOL m_bCompact = 0;
    BOOL m_bProgramSaved = 0;
    QString m_strPosition;
    QString m_strSendMode;
    QString m_strSendState;
    int m_nSendMode = 0;
    BOOL m_bNetSending = 0;
    RECT m_rcOutput{};
    TESTSTATE m_test;
    ChannelConfigCache m_channelConfig; // m_test.m_vecZones as chl.cfg last gave them
    BOOL m_bShowCtrl = 0;
    BOOL m_bSendTestFrame = 0; // the fade cycle also sends each colour step to the library
    BOOL m_bNetWasSending = 0; // network sending ran when the grey test paused it
    int m_nEffectPeriod = 0;   // ms, written by the effect designer
    RECT m_rcScreen{};

    // Option copies read at creation.
    BOOL m_bAutoHidePlayWindow = 0;
    BOOL m_bAutoPlayProgram = 0;
    BOOL m_bAutoStartNetModeSend = 0;
    BOOL m_bAutoRun = 0;
    BOOL m_bInteractiveMode = 0;
    int m_nInteractiveFrame = 2;
    DWORD m_noSingleMode = 0;
    BOOL m_bRecording = 0;
    bool m_cursorConfined = false; // Alt+F7 keeps the pointer inside the output window
    // What asked for the close that runs; a signal may come while its question is open.
    CloseCause m_closeCause = CloseCause::Operator;
};
