#pragma once

#include "WinTypes.h"

#include <QRect>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class ChildProcess;
class TextWindowShell;
class WindowHost;
class X11ProgramEmbedder;

// The external-program part of a text window: starts the program named for the item (a
// regular executable given by absolute path, no arguments, no shell; TrustedProgram checks it
// and the start runs the very file checked, with standard streams only), finds its top-level
// window and shows it inside the text window's rectangle with the margins cut off. The
// same program played again keeps running; another one replaces it; end() and destruction
// end it through its process handle. Where the output window has no X11 window
// (offscreen, Wayland) nothing is started and the window stays empty. When the output
// window's X11 window is made anew, the program's window follows into the new one; one lost
// with the old window (it went without being withdrawn) is started again.
// The search for the window runs on the text window's timer `searchTimer`, and a change of
// the output window's X11 window is noted as a tick of it; the owner passes its ticks to
// onSearchTimer(). Owner thread of the text window only.
class ExternalProgram
{
public:
    ExternalProgram(HWND parent, TextWindowShell& shell, int searchTimer);
    ~ExternalProgram();

    ExternalProgram(const ExternalProgram&) = delete;
    ExternalProgram& operator=(const ExternalProgram&) = delete;

    void setProgram(const QString& path) { m_strProgram = path; }
    // Left, top, right and bottom margins cut off the program's window.
    void setMargins(const RECT& margins) { m_rcMargins = margins; }
    // Starts the program unless it already runs, and shows its window at `rect` (parent
    // client coordinates) once it is found.
    void start(const QRect& rect);
    // Places the shown window at `rect`.
    void place(const QRect& rect);
    // Ends the running program, if any, and takes its window away.
    void end();
    void onSearchTimer();

    bool isShown() const { return m_bProgramShown; }
    bool isSearching() const { return m_searching; }
    // The running program's process number; 0 when none runs.
    qint64 processId() const;

    // For tests: called between the check of a program and its start, where another user could
    // change what its path names.
    static void setCheckedHook(std::function<void()> hook);

private:
    static std::function<void()>& checkedHook();
    bool canEmbed();
    void watchHost();
    void searchOnce();
    void stopSearch();
    // Shows the found window in the output window's X11 window of now, wherever it is.
    void showInHost();
    QRect placement() const;

    const HWND m_parent;
    TextWindowShell& m_shell;
    const int m_searchTimer;
    QString m_strProgram;
    QString m_strRunningProgram;
    bool m_bProgramShown = false;
    bool m_searching = false;
    RECT m_rcMargins{};
    QRect m_rect;
    std::chrono::steady_clock::time_point m_searchDeadline;
    std::unique_ptr<ChildProcess> m_process;
    std::uint32_t m_programWindow = 0; // found; shown once the output window has an X11 window
    std::shared_ptr<WindowHost> m_host;
    int m_hostUser = 0; // the embedder's registration with the host's X11 window
    std::unique_ptr<X11ProgramEmbedder> m_embedder;
};
