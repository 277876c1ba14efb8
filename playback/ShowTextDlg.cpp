#include "ShowTextDlg.h"

#include "DrawingObjects.h"
#include "EffectSpeed.h"
#include "ExitEffects.h"
#include "ExternalProgram.h"
#include "PictureFit.h"
#include "PlaybackCodes.h"
#include "PlaybackPlatform.h"
#include "TextEffectTable.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kTextInterval = 60; // milliseconds per tick of the text effects

} // namespace

std::unique_ptr<CShowTextDlg> CShowTextDlg::create(HWND parent, const QRect& rect)
{
    std::unique_ptr<CShowTextDlg> window(new CShowTextDlg());
    window->m_shell = PlaybackPlatform::instance().createWindow(parent, rect, *window);
    if (!window->m_shell)
        return nullptr;
    window->m_pParent = parent;
    return window;
}

CShowTextDlg::~CShowTextDlg()
{
    m_program.reset(); // ends the program while the shell still runs its timer
    if (m_shell) {
        m_shell->killTimer(kFrameTimer);
        m_shell->killTimer(kNotifyRetryTimer);
    }
    releaseItemObjects();
}

void CShowTextDlg::SetEffect(const QRect& rect, const WINDOWEFFECTBLOCK& effect)
{
    // The window owns the picture and fonts of its item; a replaced item's go with it.
    releaseItemObjects(&effect);
    m_state.m_effect = effect;
    m_state.m_rcWindow = rect;
    // A new item starts from the beginning, whatever the previous one had reached when it
    // was stopped; the first step below must not run a stale hold or exit phase.
    m_state.m_nPos = 0;
    m_state.m_nHoldCount = 0;
    m_state.m_bExitPhase = 0;

    if (m_state.m_effect.nEffect == EffectId::EffectFile) {
        // The file sets the frame rate; one that cannot be played ends the item on its
        // first tick, at the text effects' rate.
        m_nInterval = m_state.m_effectFile.load(m_strFile, rect.size()) ? m_state.m_effectFile.framePeriodMs()
                                                                        : kTextInterval;
    } else {
        // Text effects tick at their own rate, also after an effect file played here.
        m_nInterval = kTextInterval;
        if (m_bExternalProgram) {
            StartProgram(); // the hosted program keeps its own picture
            return;
        }
        m_bContentChanged = 1;
        m_state.m_nFixedTextLen = m_state.text().size();
        m_state.m_nStripWidth = 0;
        m_state.m_nStripHeight = 0;
        // The strip's size follows from the text's: the pictures are made once, below.
        m_state.m_rcClient = QRect(QPoint(0, 0), m_shell->clientSize());
        const QSize extent = m_state.measureText();
        m_state.m_nStripWidth = std::max(extent.width() + 16, m_state.clientWidth());
        m_state.m_nStripHeight = std::max(extent.height(), m_state.clientHeight());
    }
    CreateBuffers();
    RenderEffectStep(m_state.m_effect.nEffect);
    DrawContent(m_state.m_effect.nPictureMode);
}

void CShowTextDlg::StartEffect()
{
    m_state.m_bExitPhase = 0;
    m_state.m_nPos = 0;
    m_state.m_nHoldCount = 0;
    m_bStopped = 0;
    m_notice.cancel(*m_shell);
    m_shell->killTimer(kFrameTimer);
    if (!m_bExternalProgram)
        m_shell->setTimer(kFrameTimer, m_nInterval);
}

void CShowTextDlg::SetExternalProgramMode(bool on)
{
    m_bExternalProgram = on;
    if (on && !m_program)
        m_program = std::make_unique<ExternalProgram>(m_pParent, *m_shell, kProgramSearchTimer);
}

void CShowTextDlg::SetProgram(const QString& path)
{
    if (m_program)
        m_program->setProgram(path);
}

void CShowTextDlg::SetProgramMargins(const RECT& margins)
{
    if (m_program)
        m_program->setMargins(margins);
}

void CShowTextDlg::StartProgram()
{
    if (m_program)
        m_program->start(m_state.m_rcWindow);
}

void CShowTextDlg::PlaceProgram(const QRect& rect)
{
    m_state.m_rcWindow = rect;
    if (m_program)
        m_program->place(rect);
}

void CShowTextDlg::StopEffect()
{
    m_bStopped = 1;
    m_shell->killTimer(kFrameTimer);
    if (m_program)
        m_program->end();
    releaseItemObjects();
    m_state.fillFrameWithBackground();
}

void CShowTextDlg::PauseEffect()
{
    m_shell->killTimer(kFrameTimer);
}

void CShowTextDlg::OnSize()
{
    if (m_bStopped)
        return;
    CreateBuffers();
    // Fresh pictures are blank: compose the content again so the item stays visible.
    DrawContent(m_state.m_effect.nPictureMode);
}

void CShowTextDlg::releaseItemObjects(const WINDOWEFFECTBLOCK* next)
{
    // Objects the next item hands over again stay alive.
    const auto release = [next](std::uint32_t& held, std::uint32_t WINDOWEFFECTBLOCK::*field) {
        if (held != 0 && (!next || held != next->*field))
            DrawingObjects::deleteObject(held);
        held = 0;
    };
    release(m_state.m_effect.hPicture, &WINDOWEFFECTBLOCK::hPicture);
    release(m_state.m_effect.hFont, &WINDOWEFFECTBLOCK::hFont);
    release(m_state.m_effect.hDateFont, &WINDOWEFFECTBLOCK::hDateFont);
    release(m_state.m_effect.hWeekFont, &WINDOWEFFECTBLOCK::hWeekFont);
}

Surface::Format CShowTextDlg::bufferFormat() const
{
    return outputMode() == TextWindowShell::Output::PerPixelAlpha ? Surface::Format::PremultipliedArgb
                                                                  : Surface::Format::Opaque;
}

void CShowTextDlg::CreateBuffers()
{
    m_state.CreateBuffers(m_shell->clientSize(), bufferFormat());
}

void CShowTextDlg::DrawContent(int source)
{
    m_state.DrawContent(source);
}

void CShowTextDlg::finishItem()
{
    m_state.m_bExitPhase = 0;
    m_state.m_nHoldCount = 0;
    StopEffect();
    notifyItemDone();
}

void CShowTextDlg::RenderEffectStep(int effectId)
{
    if (m_bStopped)
        return;
    if (const std::optional<int> scale = EffectSpeed::holdScaleFor(m_state.m_effect.nSpeed))
        m_state.m_nHoldScale = *scale;
    EffectNext next = EffectNext::Hold;
    if (const TextEffectFunction effect = findTextEffect(effectId))
        next = effect(m_state);
    else if (m_state.m_nPos > 0 && m_state.holdTick())
        // No effect of this id: nothing is drawn, but the item still ends after its hold so
        // the caller's list moves on (from the first tick; the preparing call at position 0
        // waits).
        next = EffectNext::Finish;
    switch (next) {
    case EffectNext::GoOn:
    case EffectNext::Hold:
        break;
    case EffectNext::Exit:
        RenderExitStep(m_state.m_effect.nExitEffect);
        break;
    case EffectNext::Finish:
        finishItem();
        break;
    }
}

void CShowTextDlg::RenderExitStep(int exitEffectId)
{
    if (ExitEffects::step(exitEffectId, m_state))
        endItemAfterExit();
}

void CShowTextDlg::endItemAfterExit()
{
    m_state.m_nHoldCount = 0;
    StopEffect();
    m_state.m_bExitPhase = 0;
    notifyItemDone();
    m_state.m_nPos = 0;
    DrawContent(m_state.m_effect.nPictureMode);
}

void CShowTextDlg::notifyItemDone()
{
    m_notice.post(*m_shell, m_dwThreadId);
}

TextWindowShell::Output CShowTextDlg::outputMode() const
{
    if (!m_state.m_effect.bTransparent)
        return TextWindowShell::Output::Opaque;
    if (m_state.m_effect.nPictureFit != PictureFit::TextPage)
        return TextWindowShell::Output::ColourKey;
    return m_state.m_effect.anClockOptions[kPerPixelAlphaOption] == 1 ? TextWindowShell::Output::PerPixelAlpha
                                                                      : TextWindowShell::Output::Opaque;
}

void CShowTextDlg::PresentFrame()
{
    RenderEffectStep(m_state.m_effect.nEffect);
    const TextWindowShell::Output output = outputMode();
    if (output == TextWindowShell::Output::Opaque && m_bStopped)
        return;
    m_shell->present(m_state.m_dcFrame, output, 0);
}

void CShowTextDlg::onTimer(int timerId)
{
    if (timerId == kNotifyRetryTimer) {
        m_notice.retry(*m_shell);
        return;
    }
    if (timerId == kProgramSearchTimer) {
        if (m_program)
            m_program->onSearchTimer();
        return;
    }
    if (timerId != kFrameTimer || m_bStopped)
        return;
    m_state.m_nStep = EffectSpeed::stepFor(m_state.m_effect.nSpeed);
    // A static item may tick for months; its progress stops short of overflowing.
    if (m_state.m_nPos <= std::numeric_limits<int>::max() - m_state.m_nStep)
        m_state.m_nPos += m_state.m_nStep;
    PresentFrame();
}

void CShowTextDlg::onLeftButtonDown(const QPoint& clientPoint)
{
    const QPoint inParent = m_shell->clientToParent(clientPoint);
    m_shell->postToParent(WM_PLAYWNDCLICK, std::uintptr_t(inParent.x()), inParent.y());
}
