#pragma once

#include "ItemDoneNotice.h"
#include "MessageIds.h"
#include "Surface.h"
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

    // --- State shared with the effect functions (owner thread only) ---

    // Width and height of the effect area.
    int clientWidth() const { return m_rcClient.width(); }
    int clientHeight() const { return m_rcClient.height(); }
    // The effect's source picture: the page for picture mode 1, the strip for 2, else null.
    const Surface* sourcePicture() const;
    // Copies `size` of `source` at `from` to `to` of the frame; the part of the target whose
    // source lies outside the source picture is filled with the background colour.
    void copyToFrame(const QPoint& to, const QSize& size, const Surface& source, const QPoint& from);
    // One call of the hold of a finished picture; true when the hold has just ended
    // (m_nPos is 0 again and the effect chooses how the item goes on).
    bool holdTick();
    void enterExitPhase();
    // Ends the item without an exit effect.
    void finishItem();
    void fillFrameWithBackground();
    // Fills `area` of the frame with the background colour.
    void fillFrame(const QRect& area);

    int m_bExitPhase = 1;
    int m_nStep = 1;
    WINDOWEFFECTBLOCK m_effect{};
    QRect m_rcClient;
    int m_nStripWidth = 0;
    int m_nStripHeight = 0;
    Surface m_dcPage;
    Surface m_dcFrame;
    Surface m_dcStrip;
    int m_nPos = 0;
    int m_bContentChanged = 1;
    int m_nFixedTextLen = 0;
    std::uint32_t m_dwThreadId = 0;
    int m_nHoldCount = 0;
    int m_bStopped = 0;
    QRect m_rcWindow;
    QString m_strFile;
    int m_nInterval = 60;
    int m_nHoldScale = 200;

private:
    CShowTextDlg() = default;

    // Deletes the item's picture and fonts, except those `next` hands over again.
    void releaseItemObjects(const WINDOWEFFECTBLOCK* next = nullptr);
    void endItemAfterExit();
    void notifyItemDone();
    void placePicture(Surface& target, bool keyed);
    void drawText(Surface& target);
    QSize measureText() const;
    Surface::Format bufferFormat() const;
    TextWindowShell::Output outputMode() const;

    std::unique_ptr<TextWindowShell> m_shell;
    Surface m_backRow; // one row of the background colour, the source of background fills
    HWND m_pParent = 0;
    bool m_bExternalProgram = false;
    ItemDoneNotice m_notice{kNotifyRetryTimer};
    std::unique_ptr<ExternalProgram> m_program; // after the shell: it goes first
};
