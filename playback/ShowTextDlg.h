#pragma once

#include "ItemDoneNotice.h"
#include "MessageIds.h"
#include "TextEffectState.h"
#include "TextWindowShell.h"
#include "WindowAttribute.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class ExternalProgram;

// The text window: plays one text or picture item at a time with a transition effect.
// Each tick of its frame timer advances the effect, draws one step into the frame picture
// and presents it; when the effect (and its exit step) is over it posts the item-finished
// message to the caller's thread. Lives on the thread that created it; every member is
// called there. It owns the picture and font handles of the item it was given.
class CShowTextDlg final : public TextWindowShell::Listener
{
public:
    static constexpr int kFrameTimer = 1;
    static constexpr int kNotifyRetryTimer = 2;
    static constexpr int kProgramSearchTimer = 3;

    // Creates the hidden window inside `parent` at `rect` (parent client coordinates);
    // null when the platform gives no window there.
    static std::unique_ptr<CShowTextDlg> create(HWND parent, const QRect& rect);
    ~CShowTextDlg() override;

    CShowTextDlg(const CShowTextDlg&) = delete;
    CShowTextDlg& operator=(const CShowTextDlg&) = delete;

    HWND GetSafeHwnd() const { return m_shell->handle(); }
    TextWindowShell& shell() { return *m_shell; }

    // Takes a new item: `rect` is where it shows (parent client coordinates).
    void SetEffect(const QRect& rect, const WINDOWEFFECTBLOCK& effect);
    void SetFileName(const QString& file) { m_strFile = file; }
    // External-program mode (fixed once set): the window shows another program's window
    // instead of an item (ExternalProgram), and runs no frame timer.
    void SetExternalProgramMode(bool on);
    bool IsExternalProgramMode() const { return m_bExternalProgram; }
    // The program (an absolute path) and the margins cut off its window.
    void SetProgram(const QString& path);
    void SetProgramMargins(const RECT& margins);
    // Starts the program, or keeps it when it already runs, and places its window at the
    // window's rectangle.
    void StartProgram();
    // The window moved or changed size: the program's window follows.
    void PlaceProgram(const QRect& rect);
    // Null outside external-program mode.
    const ExternalProgram* program() const { return m_program.get(); }
    void SetThreadId(std::uint32_t threadId) { m_dwThreadId = threadId; }
    void SetStopped(int stopped) { m_bStopped = stopped; }
    void StartEffect();
    void StopEffect();
    // Suspends the frame timer without other changes.
    void PauseEffect();
    // The window's size changed: unless stopped, the pictures are built and composed anew.
    void OnSize();

    // One step of effect `effectId` into the frame (the dispatch of the effect table).
    void RenderEffectStep(int effectId);
    // One step of exit effect `exitEffectId`; ends the item when it is done.
    void RenderExitStep(int exitEffectId);
    void DrawContent(int source);
    void CreateBuffers();
    void PresentFrame();

    // TextWindowShell::Listener
    void onTimer(int timerId) override;
    void onLeftButtonDown(const QPoint& clientPoint) override;

    // The state the effects share (owner thread only).
    TextEffectState& state() { return m_state; }
    const TextEffectState& state() const { return m_state; }

private:
    CShowTextDlg() = default;

    // Deletes the item's picture and fonts, except those `next` hands over again.
    void releaseItemObjects(const WINDOWEFFECTBLOCK* next = nullptr);
    // Ends the item without an exit effect.
    void finishItem();
    void endItemAfterExit();
    void notifyItemDone();
    Surface::Format bufferFormat() const;
    TextWindowShell::Output outputMode() const;

    std::unique_ptr<TextWindowShell> m_shell;
    TextEffectState m_state;
    int m_bContentChanged = 1;
    std::uint32_t m_dwThreadId = 0;
    int m_bStopped = 0;
    QString m_strFile;
    int m_nInterval = 60; // frame timer period in milliseconds
    HWND m_pParent = 0;
    bool m_bExternalProgram = false;
    ItemDoneNotice m_notice{kNotifyRetryTimer};
    std::unique_ptr<ExternalProgram> m_program; // after the shell: it goes first
};
