#include "ShowTextDlg.h"

#include "DrawContext.h"
#include "DrawingObjects.h"
#include "EffectSpeed.h"
#include "ExternalProgram.h"
#include "PictureFit.h"
#include "PlaybackPlatform.h"
#include "TextEffectTable.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kEffectFileId = 4200;
constexpr int kTextPageFit = 4;
constexpr int kPerPixelAlphaOption = 9;

QString textOf(const WINDOWEFFECTBLOCK& effect)
{
    int length = 0;
    while (length < kPlayTextLength && effect.szText[length] != 0)
        ++length;
    return QString::fromUtf16(effect.szText, length);
}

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
    m_effect = effect;
    m_rcWindow = rect;
    // A new item starts from the beginning, whatever the previous one had reached when it
    // was stopped; the first step below must not run a stale hold or exit phase.
    m_nPos = 0;
    m_nHoldCount = 0;
    m_bExitPhase = 0;

    if (m_effect.nEffect != kEffectFileId) {
        if (m_bExternalProgram) {
            StartProgram(); // the hosted program keeps its own picture
            return;
        }
        m_bContentChanged = 1;
        m_nFixedTextLen = textOf(m_effect).size();
        m_nStripWidth = 0;
        m_nStripHeight = 0;
        CreateBuffers();
        const QSize extent = measureText();
        m_nStripWidth = std::max(extent.width() + 16, clientWidth());
        m_nStripHeight = std::max(extent.height(), clientHeight());
    }
    CreateBuffers();
    RenderEffectStep(m_effect.nEffect);
    DrawContent(m_effect.nPictureMode);
}

void CShowTextDlg::StartEffect()
{
    m_bExitPhase = 0;
    m_nPos = 0;
    m_nHoldCount = 0;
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
        m_program->start(m_rcWindow);
}

void CShowTextDlg::PlaceProgram(const QRect& rect)
{
    m_rcWindow = rect;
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
    fillFrameWithBackground();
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
    DrawContent(m_effect.nPictureMode);
}

void CShowTextDlg::releaseItemObjects(const WINDOWEFFECTBLOCK* next)
{
    // Objects the next item hands over again stay alive.
    const auto release = [next](std::uint32_t& held, std::uint32_t WINDOWEFFECTBLOCK::*field) {
        if (held != 0 && (!next || held != next->*field))
            DrawingObjects::deleteObject(held);
        held = 0;
    };
    release(m_effect.hPicture, &WINDOWEFFECTBLOCK::hPicture);
    release(m_effect.hFont, &WINDOWEFFECTBLOCK::hFont);
    release(m_effect.hDateFont, &WINDOWEFFECTBLOCK::hDateFont);
    release(m_effect.hWeekFont, &WINDOWEFFECTBLOCK::hWeekFont);
}

void CShowTextDlg::fillFrameWithBackground()
{
    fillFrame(QRect(QPoint(0, 0), m_rcClient.size()));
}

// Row copies from a background row run at memory speed where a pixel-by-pixel fill does
// not; every tick of a move fills most of the frame.
void CShowTextDlg::fillFrame(const QRect& area)
{
    const QRect r = area.intersected(m_dcFrame.rect());
    if (r.isEmpty())
        return;
    if (m_backRow.width() < m_dcFrame.width() || m_backRow.colourAt(0, 0) != (m_effect.crBack & 0xFFFFFF)) {
        m_backRow = Surface(m_dcFrame.width(), 1, m_dcFrame.format());
        m_backRow.fill(m_effect.crBack);
    }
    m_dcFrame.stretchFrom(r, m_backRow, QRect(r.left(), 0, r.width(), 1));
}

Surface::Format CShowTextDlg::bufferFormat() const
{
    return outputMode() == TextWindowShell::Output::PerPixelAlpha ? Surface::Format::PremultipliedArgb
                                                                   : Surface::Format::Opaque;
}

void CShowTextDlg::CreateBuffers()
{
    m_rcClient = QRect(QPoint(0, 0), m_shell->clientSize());
    const Surface::Format format = bufferFormat();
    const int width = std::max(m_rcWindow.width(), 0);
    const int height = std::max(m_rcWindow.height(), 0);
    m_dcFrame = Surface(width, height, format);
    m_dcPage = Surface(width, height, format);
    if (m_nStripWidth == 0 && m_nStripHeight == 0)
        m_dcStrip = Surface(width, height, format);
    else
        m_dcStrip = Surface(m_nStripWidth, m_nStripHeight, format);
}

QSize CShowTextDlg::measureText() const
{
    Surface scratch;
    DrawContext context(scratch);
    context.selectFont(DrawingObjects::font(m_effect.hFont));
    return context.textExtent(textOf(m_effect));
}

void CShowTextDlg::drawText(Surface& target)
{
    DrawContext context(target);
    context.selectFont(DrawingObjects::font(m_effect.hFont));
    context.setTextColour(m_effect.crText);
    context.setBackgroundMode(DrawContext::BackgroundMode::Transparent);
    context.drawText(target.rect(), textOf(m_effect),
                     DrawContext::AlignHCenter | DrawContext::AlignVCenter | DrawContext::SingleLine);
}

void CShowTextDlg::placePicture(Surface& target, bool keyed)
{
    const std::shared_ptr<Surface> picture = DrawingObjects::bitmap(m_effect.hPicture);
    if (!picture || picture->isNull())
        return;
    if (m_effect.nPictureFit == kTextPageFit) {
        if (!keyed)
            target.copyFrom(0, 0, picture->width(), picture->height(), *picture, 0, 0);
        return;
    }
    PictureFit::place(target, *picture, m_effect.nPictureFit, m_rcClient.size(), keyed ? &m_effect.crBack : nullptr);
}

void CShowTextDlg::DrawContent(int source)
{
    const bool withPicture = m_effect.bBackPicture != 0;
    switch (source) {
    case 1:
        if (withPicture) {
            m_dcPage.fill(m_effect.crBack);
            placePicture(m_dcPage, false);
        } else if (!m_effect.bTransparent) {
            m_dcPage.fill(m_effect.crBack);
        }
        break;
    case 2:
        m_dcStrip.fill(m_effect.crBack);
        if (withPicture)
            placePicture(m_dcStrip, true);
        drawText(m_dcStrip);
        break;
    case 0:
        if (!withPicture)
            drawText(m_dcFrame);
        break;
    default:
        break;
    }
}

const Surface* CShowTextDlg::sourcePicture() const
{
    switch (m_effect.nPictureMode) {
    case 1:
        return &m_dcPage;
    case 2:
        return &m_dcStrip;
    default:
        return nullptr;
    }
}

void CShowTextDlg::copyToFrame(const QPoint& to, const QSize& size, const Surface& source, const QPoint& from)
{
    const QRect target = QRect(to, size).intersected(QRect(QPoint(0, 0), m_rcClient.size()));
    if (target.isEmpty())
        return;
    // The part of the target that the source picture covers.
    const QRect covered = source.rect().translated(to - from).intersected(target);
    if (covered.isEmpty()) {
        fillFrame(target);
        return;
    }
    // Background above, below, left and right of the covered part.
    fillFrame(QRect(target.left(), target.top(), target.width(), covered.top() - target.top()));
    fillFrame(QRect(target.left(), covered.bottom() + 1, target.width(), target.bottom() - covered.bottom()));
    fillFrame(QRect(target.left(), covered.top(), covered.left() - target.left(), covered.height()));
    fillFrame(QRect(covered.right() + 1, covered.top(), target.right() - covered.right(), covered.height()));
    const QPoint sourcePoint = covered.topLeft() - to + from;
    m_dcFrame.copyFrom(covered.x(), covered.y(), covered.width(), covered.height(), source, sourcePoint.x(),
                       sourcePoint.y());
}

bool CShowTextDlg::holdTick()
{
    ++m_nHoldCount;
    // 64-bit products: a long hold must not wrap round into an early end. A speed of 0 or
    // less counts as 1, so that such an item still ends.
    const long long elapsed = (long long)std::max(m_effect.nSpeed, 1) * m_nHoldCount;
    const long long wanted = (long long)m_nHoldScale * m_effect.nStay;
    if (elapsed < wanted)
        return false;
    m_nPos = 0;
    return true;
}

void CShowTextDlg::enterExitPhase()
{
    m_bExitPhase = 1;
    m_nHoldCount = 0;
}

void CShowTextDlg::finishItem()
{
    m_bExitPhase = 0;
    m_nHoldCount = 0;
    StopEffect();
    notifyItemDone();
}

void CShowTextDlg::RenderEffectStep(int effectId)
{
    if (m_bStopped)
        return;
    if (const std::optional<int> scale = EffectSpeed::holdScaleFor(m_effect.nSpeed))
        m_nHoldScale = *scale;
    if (const TextEffectFunction effect = findTextEffect(effectId)) {
        effect(*this);
        return;
    }
    // No effect of this id: nothing is drawn, but the item still ends after its hold so the
    // caller's list moves on (from the first tick; the preparing call at position 0 waits).
    if (m_nPos > 0 && holdTick())
        finishItem();
}

void CShowTextDlg::RenderExitStep(int exitEffectId)
{
    const int W = clientWidth();
    const int H = clientHeight();
    const int P = m_nPos;
    const Surface* source = sourcePicture();
    const QSize area(W, H);

    bool ends = false;
    switch (exitEffectId) {
    case 4000:
        ends = P > W;
        if (!ends)
            copyToFrame({0, 0}, area, m_dcPage, {0, 0});
        break;
    case 4001:
        ends = P > m_nStripWidth;
        if (!ends && source)
            copyToFrame({0, 0}, area, *source, {P, 0});
        break;
    case 4002:
        ends = P > 2 * m_nStripWidth;
        if (!ends && source)
            copyToFrame({0, 0}, area, *source, {-P, 0});
        break;
    case 4003:
        ends = P > H;
        if (!ends && source)
            copyToFrame({0, P}, area, *source, {0, 0});
        break;
    case 4004:
        ends = P > H;
        if (!ends && source)
            copyToFrame({0, 0}, area, *source, {0, P});
        break;
    case 4005:
        ends = P > W + 10;
        if (!ends && source)
            copyToFrame({0, 0}, {W - P, H}, *source, {0, 0});
        break;
    case 4006:
        ends = P > W + 10;
        if (!ends && m_effect.nPictureMode == 1)
            copyToFrame({P, 0}, {W - P, H}, m_dcPage, {P, 0});
        else if (!ends && m_effect.nPictureMode == 2)
            copyToFrame({0, P}, m_dcStrip.rect().size(), m_dcStrip, {0, 0});
        break;
    case 4007:
        ends = P > H + 10;
        if (!ends && source)
            copyToFrame({0, P}, {W, H - P}, *source, {0, P});
        break;
    case 4008:
        ends = P > H + 10;
        if (!ends && source)
            copyToFrame({0, 0}, {W, H - P}, *source, {0, 0});
        break;
    case 4009:
    case 4010:
        ends = P > 255;
        if (!ends && source) {
            const QRect whole(0, 0, W, H);
            const auto alpha = std::uint8_t(std::clamp(P, 0, 255));
            if (exitEffectId == 4009)
                m_dcFrame.blendFrom(whole, *source, whole, BlendFunction{alpha, false});
            copyToFrame({0, 0}, area, *source, {0, 0});
            m_dcFrame.blendFrom(whole, m_dcStrip, whole, BlendFunction{alpha, false});
        }
        break;
    default:
        // An exit effect this window does not know ends the item at once rather than
        // holding the caller's list forever.
        ends = true;
        break;
    }
    if (ends)
        endItemAfterExit();
}

void CShowTextDlg::endItemAfterExit()
{
    m_nHoldCount = 0;
    StopEffect();
    m_bExitPhase = 0;
    notifyItemDone();
    m_nPos = 0;
    DrawContent(m_effect.nPictureMode);
}

void CShowTextDlg::notifyItemDone()
{
    m_notice.post(*m_shell, m_dwThreadId);
}

TextWindowShell::Output CShowTextDlg::outputMode() const
{
    if (!m_effect.bTransparent)
        return TextWindowShell::Output::Opaque;
    if (m_effect.nPictureFit != kTextPageFit)
        return TextWindowShell::Output::ColourKey;
    return m_effect.anClockOptions[kPerPixelAlphaOption] == 1 ? TextWindowShell::Output::PerPixelAlpha
                                                               : TextWindowShell::Output::Opaque;
}

void CShowTextDlg::PresentFrame()
{
    RenderEffectStep(m_effect.nEffect);
    const TextWindowShell::Output output = outputMode();
    if (output == TextWindowShell::Output::Opaque && m_bStopped)
        return;
    m_shell->present(m_dcFrame, output, 0);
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
    m_nStep = EffectSpeed::stepFor(m_effect.nSpeed);
    // A static item may tick for months; its progress stops short of overflowing.
    if (m_nPos <= std::numeric_limits<int>::max() - m_nStep)
        m_nPos += m_nStep;
    PresentFrame();
}

void CShowTextDlg::onLeftButtonDown(const QPoint& clientPoint)
{
    const QPoint inParent = m_shell->clientToParent(clientPoint);
    m_shell->postToParent(WM_PLAYWNDCLICK, std::uintptr_t(inParent.x()), inParent.y());
}
