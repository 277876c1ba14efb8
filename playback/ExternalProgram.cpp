#include "ExternalProgram.h"

#include "ChildProcess.h"
#include "OwnerRule.h"
#include "PlaybackLog.h"
#include "TextWindowShell.h"
#include "WindowHost.h"
#include "X11ProgramEmbedder.h"

#include <QFileInfo>

#include <atomic>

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
}

qint64 ExternalProgram::processId() const
{
    return m_process ? m_process->processId() : 0;
}

QString ExternalProgram::refusal(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isAbsolute())
        return QStringLiteral("it is not an absolute path");
    if (!file.exists())
        return QStringLiteral("it does not exist");
    // Follows links: a link to a regular file is that file.
    if (!file.isFile())
        return QStringLiteral("it is not a regular file");
    if (!file.isExecutable())
        return QStringLiteral("it is not executable");
    // It runs as the user the window runs as (root included): whoever else could change it, or
    // a folder or link on the way to it, would choose what that user does.
    const QString changeable = OwnerRule::othersMayChangeAlongPath(path);
    if (!changeable.isEmpty())
        return QStringLiteral("another user may change it: %1").arg(changeable);
    return QString();
}

bool ExternalProgram::canEmbed()
{
    const std::shared_ptr<WindowHost> host = WindowHost::find(m_parent);
    const std::uint64_t native = host ? host->nativeWindow() : 0;
    // The output window may have been given a new X11 window since the last program.
    if (m_embedder && m_embedder->hostWindow() == native)
        return true;
    QString why;
    m_embedder = X11ProgramEmbedder::connect(native, &why);
    if (m_embedder)
        return true;
    if (!g_unavailableTold.exchange(true))
        qCInfo(lcPlayback).noquote() << "external program windows stay empty and start nothing:" << why;
    return false;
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
        (m_bProgramShown || m_searching)) {
        place(rect);
        return;
    }
    end();
    const QString why = refusal(m_strProgram);
    if (!why.isEmpty()) {
        qCWarning(lcPlayback).noquote() << "external program" << m_strProgram << "refused:" << why;
        return;
    }
    if (!canEmbed())
        return;
    QString error;
    m_process = ChildProcess::start(m_strProgram, {}, &error);
    if (!m_process) {
        qCWarning(lcPlayback).noquote() << "external program not started:" << error;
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
    if (m_searching)
        searchOnce();
    else
        m_shell.killTimer(m_searchTimer);
}

void ExternalProgram::searchOnce()
{
    if (!m_process || !m_process->isRunning()) {
        qCInfo(lcPlayback).noquote() << "external program" << m_strRunningProgram
                                     << "ended before it showed a window";
        stopSearch();
        return;
    }
    if (const std::uint32_t window = m_embedder->findWindow(m_process->processId())) {
        stopSearch();
        m_bProgramShown = m_embedder->embed(window, m_rect, placement());
        if (!m_bProgramShown)
            qCInfo(lcPlayback).noquote()
                << "the window of" << m_strRunningProgram << "went away before it was placed";
        return;
    }
    if (std::chrono::steady_clock::now() >= m_searchDeadline) {
        qCInfo(lcPlayback).noquote() << "external program" << m_strRunningProgram
                                     << "showed no window in time; it runs unshown until it is stopped";
        stopSearch();
    }
}

void ExternalProgram::stopSearch()
{
    m_searching = false;
    m_shell.killTimer(m_searchTimer);
}

void ExternalProgram::place(const QRect& rect)
{
    m_rect = rect;
    if (m_bProgramShown)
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
    if (m_embedder)
        m_embedder->release();
    m_bProgramShown = false;
    m_strRunningProgram.clear();
}
