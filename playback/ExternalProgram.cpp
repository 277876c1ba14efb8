#include "ExternalProgram.h"

#include "ChildProcess.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "PlaybackLog.h"
#include "TextWindowShell.h"
#include "TrustedProgram.h"
#include "WindowHost.h"
#include "X11ProgramEmbedder.h"

#include <atomic>
#include <optional>

namespace {

constexpr int kSearchPeriodMs = 25;
// A program that has shown no window by then is left running unshown until the next
// start or stop ends it.
constexpr auto kSearchLimit = std::chrono::seconds(10);
// How long a program may take to end when asked before it is ended at once.
constexpr auto kEndGrace = std::chrono::seconds(1);

// Why external windows stay empty is said once per process, like the hot keys.
std::atomic<bool> g_unavailableTold{false};

} // namespace

ExternalProgram::ExternalProgram(HWND parent, TextWindowShell& shell, int searchTimer)
    : m_parent(parent), m_shell(shell), m_searchTimer(searchTimer)
{
}

ExternalProgram::~ExternalProgram()
{
    end();
    if (m_hostUser)
        m_host->nativeWindow().removeUser(m_hostUser);
}

qint64 ExternalProgram::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void ExternalProgram::setCheckedHook(std::function<void()> hook)
{
    checkedHook() = std::move(hook);
}

std::function<void()>& ExternalProgram::checkedHook()
{
    static std::function<void()> hook;
    return hook;
}

bool ExternalProgram::canEmbed()
{
    if (!m_host)
        m_host = WindowHost::find(m_parent);
    QString why = QStringLiteral("the output window has no X11 window (offscreen or Wayland)");
    if (m_host) {
        NativeWindowSlot& slot = m_host->nativeWindow();
        if (!m_embedder && (slot.window() != 0 || slot.isChanging()) &&
            (m_embedder = X11ProgramEmbedder::connect(&why)))
            watchHost();
        const auto hold = slot.hold();
        const std::uint64_t native = slot.window();
        // While the output window's X11 window is made anew there is none to ask about; the
        // toolkit makes the new one on its own display.
        if (m_embedder && (native != 0 || slot.isChanging()) &&
            (native == 0 || m_embedder->isOnDisplay(native, &why)))
            return true;
    }
    if (!g_unavailableTold.exchange(true))
        qCInfo(lcPlayback).noquote() << "external program windows stay empty and start nothing:" << why;
    return false;
}

void ExternalProgram::watchHost()
{
    X11ProgramEmbedder* embedder = m_embedder.get();
    const HWND window = m_shell.handle();
    const int timer = m_searchTimer;
    NativeWindowSlot::User user;
    user.leaving = [embedder](std::uint64_t old) {
        if (embedder->hostWindow() == old)
            embedder->leave();
    };
    // A tick of the search timer, at once and on this window's thread, to follow the new window.
    user.changed = [window, timer] { postMessage(window, WM_TIMER, WParam(timer), 0); };
    m_hostUser = m_host->nativeWindow().addUser(std::move(user));
}

QRect ExternalProgram::placement() const
{
    const RECT& m = m_rcMargins;
    return QRect(-m.left, -m.top, m.left + m_rect.width() + m.right, m.top + m_rect.height() + m.bottom);
}

void ExternalProgram::start(const QRect& rect)
{
    m_rect = rect;
    if (m_strProgram.isEmpty())
        return;
    if (m_process && m_process->isRunning() && m_strProgram == m_strRunningProgram &&
        (m_programWindow || m_searching)) {
        place(rect);
        return;
    }
    end();
    // Started from the files checked, held since: whatever the path names by the start, the
    // program that runs is the one checked.
    QString why;
    const std::optional<TrustedProgram> program = TrustedProgram::open(m_strProgram, &why);
    if (!program) {
        qCWarning(lcPlayback).noquote() << "external program" << m_strProgram << "refused:" << why;
        return;
    }
    if (!canEmbed())
        return;
    if (checkedHook())
        checkedHook()();
    QString error;
    m_process = ChildProcess::start(program->image(), {}, {}, &error);
    if (!m_process) {
        qCWarning(lcPlayback).noquote() << "external program" << m_strProgram << "not started:" << error;
        return;
    }
    m_strRunningProgram = m_strProgram;
    m_searching = true;
    m_searchDeadline = std::chrono::steady_clock::now() + kSearchLimit;
    searchOnce();
    if (m_searching)
        m_shell.setTimer(m_searchTimer, kSearchPeriodMs);
}

void ExternalProgram::onSearchTimer()
{
    if (m_searching) {
        searchOnce();
        return;
    }
    m_shell.killTimer(m_searchTimer);
    if (m_programWindow)
        showInHost();
}

void ExternalProgram::searchOnce()
{
    if (!m_process || !m_process->isRunning()) {
        qCInfo(lcPlayback).noquote() << "external program" << m_strRunningProgram
                                     << "ended before it showed a window";
        stopSearch();
        return;
    }
    if (!m_programWindow) {
        m_programWindow = m_embedder->findWindow(m_process->processId());
        if (m_programWindow)
            m_embedder->withdraw(m_programWindow);
    }
    // A window manager that manages the window lets go of it first; it would take it back.
    if (m_programWindow && m_embedder->isWithdrawn(m_programWindow)) {
        stopSearch();
        showInHost();
        return;
    }
    if (std::chrono::steady_clock::now() >= m_searchDeadline) {
        // Unshown only where no window of it is shown: a window the window manager keeps, or
        // one that a display without X-Resource cannot tell as its, stays on the desktop.
        QString outcome;
        if (m_programWindow)
            outcome = QStringLiteral("had its window kept by the window manager; the window stays outside "
                                     "the output window until the program is stopped");
        else if (m_embedder->knowsWindowMakers())
            outcome = QStringLiteral("showed no window in time; it runs unshown until it is stopped");
        else
            outcome = QStringLiteral("showed no window that names its process (_NET_WM_PID) in time; it runs "
                                     "until it is stopped, any window it shows outside the output window");
        qCInfo(lcPlayback).noquote() << "external program" << m_strRunningProgram << outcome;
        m_programWindow = 0;
        stopSearch();
    }
}

void ExternalProgram::stopSearch()
{
    m_searching = false;
    m_shell.killTimer(m_searchTimer);
}

void ExternalProgram::showInHost()
{
    NativeWindowSlot& slot = m_host->nativeWindow();
    bool lost = false;
    {
        const auto hold = slot.hold();
        const std::uint64_t native = slot.window();
        // None while the output window's X11 window is made anew: the new one's note comes back.
        if (native == 0 || native == m_embedder->hostWindow())
            return;
        if (!m_embedder->frameWindow()) {
            m_bProgramShown = m_embedder->embed(std::uint32_t(native), m_programWindow, m_rect, placement());
            if (!m_bProgramShown) {
                qCInfo(lcPlayback).noquote()
                    << "the window of" << m_strRunningProgram << "went away before it was placed";
                m_programWindow = 0;
            }
            return;
        }
        lost = !m_embedder->enter(std::uint32_t(native), m_rect, placement());
    }
    if (lost) {
        qCInfo(lcPlayback).noquote()
            << "the window of" << m_strRunningProgram
            << "went with the output window's old X11 window; the program starts again";
        const QRect rect = m_rect;
        end();
        start(rect);
    }
}

void ExternalProgram::place(const QRect& rect)
{
    m_rect = rect;
    if (!m_embedder || !m_embedder->frameWindow())
        return;
    const auto hold = m_host->nativeWindow().hold();
    m_embedder->place(m_rect, placement());
}

void ExternalProgram::end()
{
    stopSearch();
    if (m_process) {
        // Asked first, so that the program can leave in order; ended at once if it does not.
        if (m_process->terminate() && !m_process->waitForExit(kEndGrace)) {
            m_process->kill();
            m_process->waitForExit(kEndGrace);
        }
        m_process.reset();
    }
    if (m_embedder) {
        const auto hold = m_host->nativeWindow().hold();
        m_embedder->release();
    }
    m_bProgramShown = false;
    m_programWindow = 0;
    m_strRunningProgram.clear();
}
