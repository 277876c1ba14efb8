#pragma once

#include "MessageIds.h"
#include "TextEffectState.h"
#include "TextWindowShell.h"
#include "WindowAttribute.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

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
    static constexpr int kNotifyRetryMs = 50;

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
    void SetProgram(const QString& commandLine) { m_strProgram = commandLine; }
    void SetExternalProgramMode(bool on) { m_bExternalProgram = on; }
    bool IsExternalProgramMode() const { return m_bExternalProgram; }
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
    void retryNotify();
    Surface::Format bufferFormat() const;
    TextWindowShell::Output outputMode() const;

    std::unique_ptr<TextWindowShell> m_shell;
    TextEffectState m_state;
    int m_bContentChanged = 1;
    std::uint32_t m_dwThreadId = 0;
    int m_bStopped = 0;
    QString m_strFile;
    int m_nInterval = 60;
    bool m_bExternalProgram = false;
    QString m_strProgram;
    bool m_notifyPending = false;
};
