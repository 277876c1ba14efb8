/*
 * Plays one effect block inside a control window. SetEffect copies the block and builds the
 * pictures. DrawContent composes background, picture and text into the content surface, and each
 * timer tick copies parts of that surface into the frame surface, which paint hands to the window
 * shell. The timer handler picks the renderer: a transparent control steps renderer A on every
 * tick, while an opaque one presents the whole content for two ticks and then steps renderer B.
 * Renderer B ends a finished move or scan by posting the item-done notice and stopping. The tick
 * count is shared progress: DrawContent, renderClock and StartEffect set it back to zero, so
 * rebuilding the content restarts a move.
 */
#include "ShowTxt.h"

#include "Clock.h"
#include "ClockEffects.h"
#include "ClockText.h"
#include "DrawContext.h"
#include "DrawingObjects.h"
#include "MessageIds.h"
#include "PictureFit.h"
#include "PlaybackCodes.h"
#include "PlaybackPlatform.h"
#include "Prompter.h"
#include "TextCodec.h"
#include "UnaidedObject.h"

#include <QColor>

#include <algorithm>

namespace {

constexpr COLORREF kSpareColour = 0x00FF00;
// The control turns the clock's minute and second hands in double precision.
constexpr double kRadiansPerMinute = 0.1047197551;

// Turns a Qt font into the LogFont the drawing objects take. A pixel size gives a negative height
// directly; otherwise points convert at 96 dots per inch, so 12 points gives -16. Bold maps to
// weight 700 and anything else to 400, so Qt's intermediate weights collapse to one of the two.
LogFont logFontOf(const QFont& font)
{
    LogFont logFont;
    logFont.setFace(font.family());
    logFont.lfHeight = font.pixelSize() > 0 ? -font.pixelSize() : -qRound(font.pointSizeF() * 96.0 / 72.0);
    logFont.lfWeight = font.bold() ? 700 : 400;
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    return logFont;
}

} // namespace

// The shell is made first because CreateBuffers reads the client size from it; the pictures are
// sized before the window is shown.
std::unique_ptr<CShowTxt> CShowTxt::create(HWND parent, const QRect& rect)
{
    std::unique_ptr<CShowTxt> control(new CShowTxt());
    control->m_shell = PlaybackPlatform::instance().createWindow(parent, rect, *control);
    // The half-built control is destroyed here and the caller gets null.
    if (!control->m_shell)
        return nullptr;
    control->CreateBuffers();
    control->m_shell->setVisible(true);
    return control;
}

// Both timers are stopped first, then the picture and font handles the control holds are deleted.
CShowTxt::~CShowTxt()
{
    m_shell->killTimer(kTimer);
    m_shell->killTimer(kNotifyRetryTimer);
    releaseItemObjects();
}

// Deletes whichever of the picture and font handles is set and zeroes both, so a later call, as
// when StopEffect is followed by the destructor, deletes nothing twice.
void CShowTxt::releaseItemObjects()
{
    for (HBITMAP* held : {&m_effect.hPicture, &m_effect.hFont}) {
        if (*held != 0)
            DrawingObjects::deleteObject(*held);
        *held = 0;
    }
}

QString CShowTxt::GetText() const
{
    return TextCodec::fromFixed(m_effect.szText);
}

void CShowTxt::SetEffect(const WINDOWEFFECTBLOCK& effect, const RECT& rect)
{
    // The picture and font of the previous item go, unless this one hands them over again.
    if (m_effect.hPicture != 0 && m_effect.hPicture != effect.hPicture)
        DrawingObjects::deleteObject(m_effect.hPicture);
    if (m_effect.hFont != 0 && m_effect.hFont != effect.hFont)
        DrawingObjects::deleteObject(m_effect.hFont);
    // Marks the content as new so the next DrawContent forgets the last text height.
    m_bContentChanged = 1;
    m_rcEffect = rect;
    m_effect = effect;
    // The copied text field may lack a terminator; its last slot is forced to zero so GetText
    // stops inside it.
    m_effect.szText[kPlayTextLength - 1] = 0;
    // Length of the item's own text; renderClock writes clock text from this position on, so it is
    // taken before any clock step overwrites the field.
    m_nFixedTextLen = GetText().size();
    // Rebuilt after the copy because the picture fills depend on the new block's bTransparent and
    // crBack.
    CreateBuffers();
    // The first step runs against the freshly cleared pictures before DrawContent composes the
    // content, and DrawContent then sets the tick count back to zero.
    RenderStepA(m_effect.nEffect);
    DrawContent(m_effect.nPictureMode);
}

void CShowTxt::SetText(const QString& text)
{
    // Replaces the text and leaves the background picture out of the composition; the picture
    // handle itself stays held.
    TextCodec::toFixed(text, m_effect.szText);
    m_effect.bBackPicture = 0;
    m_bContentChanged = 1;
    DrawContent(m_effect.nPictureMode);
}

HBITMAP CShowTxt::CopyBitmap(HBITMAP picture)
{
    return ::CopyBitmap(picture);
}

void CShowTxt::SetPicture(HBITMAP picture)
{
    if (m_effect.hPicture != 0)
        DrawingObjects::deleteObject(m_effect.hPicture);
    // The old picture is deleted before the copy is taken; the copy becomes the background picture
    // and is composed at once.
    m_effect.hPicture = CopyBitmap(picture);
    m_effect.bBackPicture = 1;
    DrawContent(m_effect.nPictureMode);
}

void CShowTxt::SetBackColor(COLORREF colour)
{
    // Any other value is taken as is. Only the all-ones value opens the chooser, seeded with the
    // current colour, and a cancelled chooser leaves the colour unchanged. Nothing is redrawn
    // here.
    if (colour != 0xFFFFFFFFu) {
        m_effect.crBack = colour;
        return;
    }
    const COLORREF current = m_effect.crBack;
    if (const std::optional<QColor> chosen =
            Prompter::instance().chooseColor(QColor(redOf(current), greenOf(current), blueOf(current))))
        m_effect.crBack = makeColourRef(std::uint8_t(chosen->red()), std::uint8_t(chosen->green()),
                                        std::uint8_t(chosen->blue()));
}

void CShowTxt::ChooseTextFont()
{
    // The chooser starts from the current font when the handle resolves to one, and from the
    // current text colour. On cancel nothing changes. The content is not redrawn here.
    FontChoice initial;
    if (const std::shared_ptr<const Font> font = DrawingObjects::font(m_effect.hFont))
        initial.font = font->qfont();
    const COLORREF text = m_effect.crText;
    initial.color = QColor(redOf(text), greenOf(text), blueOf(text));
    const std::optional<FontChoice> chosen = Prompter::instance().chooseFont(initial);
    if (!chosen)
        return;
    // The control owns its font: the one it replaces goes.
    if (m_effect.hFont != 0)
        DrawingObjects::deleteObject(m_effect.hFont);
    m_effect.hFont = DrawingObjects::createFont(logFontOf(chosen->font));
    m_effect.crText = makeColourRef(std::uint8_t(chosen->color.red()), std::uint8_t(chosen->color.green()),
                                    std::uint8_t(chosen->color.blue()));
}

void CShowTxt::StartEffect()
{
    m_nTick = 0;
    m_nHoldCount = 0;
    m_bStopped = 0;
    m_notice.cancel(*m_shell);
    // Killing before setting restarts the period even when the timer already runs.
    m_shell->killTimer(kTimer);
    // A period below a millisecond cannot be kept; such speeds tick as fast as allowed.
    m_shell->setTimer(kTimer, std::max(1, m_effect.nSpeed));
    m_shell->setVisible(true);
}

// Hides the window, stops stepping and frees the picture and font, leaving the frame filled with
// the background colour. The notice retry timer is not touched, so a notice posted just before, as
// RenderStepB does, keeps its retries.
void CShowTxt::StopEffect()
{
    m_shell->setVisible(false);
    m_bStopped = 1;
    m_shell->killTimer(kTimer);
    releaseItemObjects();
    m_dcFrame.fill(m_effect.crBack);
}

void CShowTxt::OnSize()
{
    // A stopped control keeps its pictures as they are; SetEffect rebuilds them for the next item.
    if (!m_bStopped)
        CreateBuffers();
}

void CShowTxt::CreateBuffers()
{
    m_rcClient = QRect(QPoint(0, 0), m_shell->clientSize());
    // A negative client size becomes an empty picture.
    const int width = std::max(0, m_rcClient.width());
    const int height = std::max(0, m_rcClient.height());
    // A transparent control leaves its pictures unpainted: black, its see-through colour.
    const bool opaque = !m_effect.bTransparent;
    // The control shows item after item at one size: its pictures keep their memory.
    m_dcFrame.reset(width, height);
    m_dcSpare.reset(width, height);
    m_dcContent.reset(width, height);
    if (opaque) {
        m_dcFrame.fill(m_effect.crBack);
        m_dcSpare.fill(kSpareColour);
        m_dcContent.fill(m_effect.crBack);
    }
}

void CShowTxt::DrawContent(int contentType)
{
    // Any rebuild restarts the effect, because moves and scans read the tick count as their
    // progress in pixels.
    m_nTick = 0;
    if (m_bContentChanged) {
        m_nLastTextHeight = 0;
        m_bContentChanged = 0;
    }
    // Every mode but Frame first clears the content to the background colour, or to black when
    // transparent, and lays the picture over it, fitted to the client size.
    if (contentType != PictureMode::Frame) {
        m_dcContent.fill(m_effect.bTransparent ? 0 : m_effect.crBack);
        if (m_effect.bBackPicture)
            if (const std::shared_ptr<Surface> picture = DrawingObjects::bitmap(m_effect.hPicture))
                PictureFit::place(m_dcContent, *picture, m_effect.nPictureFit, m_rcClient.size(),
                                  &m_effect.crBack);
    }
    // Frame and Text go on to draw text over whatever the content holds; any other mode ends with
    // the background alone.
    if (contentType != PictureMode::Frame && contentType != PictureMode::Text)
        return;
    DrawContext context(m_dcContent);
    context.selectFont(DrawingObjects::font(m_effect.hFont));
    context.setTextColour(m_effect.crText);
    context.setBackgroundMode(DrawContext::BackgroundMode::Transparent);
    const QString text = GetText();
    const QSize extent = context.textExtent(text);
    // The measured extent is kept as the content size, while the text is drawn centred in the
    // whole client area with word breaks.
    m_nContentWidth = extent.width();
    m_nContentHeight = extent.height();
    context.drawText(QRect(QPoint(0, 0), m_rcClient.size()), text,
                     DrawContext::AlignHCenter | DrawContext::AlignVCenter | DrawContext::WordBreak);
    m_nLastTextHeight = extent.height();
}

void CShowTxt::PresentFrame()
{
    // Shows the whole content at once. While running, the window takes the frame's shape and the
    // frame is painted. Once stopped, a surface of the background colour (black when transparent)
    // is shaped and presented instead, and the frame keeps the content.
    m_dcFrame.copyFrom(0, 0, clientWidth(), clientHeight(), m_dcContent, 0, 0);
    if (!m_bStopped) {
        ShapeToContent(m_dcFrame);
        paint();
        return;
    }
    Surface cleared(clientWidth(), clientHeight());
    cleared.fill(m_effect.bTransparent ? 0 : m_effect.crBack);
    ShapeToContent(cleared);
    m_shell->present(
        cleared, m_effect.bTransparent ? TextWindowShell::Output::ColourKey : TextWindowShell::Output::Opaque,
        0);
}

Region CShowTxt::backgroundMask(const Surface& picture, COLORREF background)
{
    // The top byte is masked off on both sides, so the alpha channel never decides a match.
    const std::uint32_t key = pixelFromColourRef(background) & 0xFFFFFFu;
    // One span list per row, even for rows that stay empty, so row index y is the list index.
    std::vector<std::vector<Region::Span>> rows(std::size_t(std::max(0, picture.height())));
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.image().constScanLine(y));
        // Each scan line is read as 32-bit pixels and split into half-open spans of non-background
        // pixels. Example: in a row of six pixels where only 2, 3 and 4 differ from the key, this
        // gives the span {2, 5}. A picture entirely of the background colour gives an empty
        // region.
        for (int x = 0; x < picture.width();) {
            if ((row[x] & 0xFFFFFFu) == key) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width() && (row[x] & 0xFFFFFFu) != key)
                ++x;
            rows[std::size_t(y)].push_back({start, x});
        }
    }
    return Region::fromRows(0, rows);
}

// The window keeps what its frame shows apart from the background colour, read from the
// frame itself rather than from the screen.
void CShowTxt::ShapeToContent(const Surface& shown)
{
    m_shell->setShape(backgroundMask(shown, m_effect.crBack));
}

// What the window shows when it is redrawn: the frame (see-through where it is black when
// the background is transparent), or the background colour once stopped.
void CShowTxt::paint()
{
    if (m_effect.bTransparent) {
        m_shell->present(m_dcFrame, TextWindowShell::Output::ColourKey, 0);
        return;
    }
    if (!m_bStopped) {
        m_shell->present(m_dcFrame, TextWindowShell::Output::Opaque, 0);
        return;
    }
    Surface cleared(clientWidth(), clientHeight());
    cleared.fill(m_effect.crBack);
    m_shell->present(cleared, TextWindowShell::Output::Opaque, 0);
}

void CShowTxt::onTimer(int timerId)
{
    // Retry ticks reach the notice even while the control is stopped.
    if (timerId == kNotifyRetryTimer) {
        m_notice.retry(*m_shell);
        return;
    }
    if (timerId != kTimer || m_bStopped)
        return;
    // Worked case, opaque control: ticks 1 and 2 present the whole content, and from tick 3
    // renderer B steps. A transparent control steps renderer A on every tick and never reaches the
    // path that ends the item.
    ++m_nTick;
    if (m_effect.bTransparent)
        RenderStepA(m_effect.nEffect);
    else if (m_nTick < 3)
        PresentFrame();
    else
        RenderStepB(m_effect.nEffect);
}

void CShowTxt::onLeftButtonDown(const QPoint& clientPoint)
{
    // The click point goes to the parent in its client coordinates, x as the first message
    // argument and y as the second.
    const QPoint inParent = m_shell->clientToParent(clientPoint);
    m_shell->postToParent(WM_PLAYWNDCLICK, std::uintptr_t(inParent.x()), inParent.y());
}

void CShowTxt::RenderStepA(int effectId)
{
    if (m_bStopped)
        return;
    // Paints whenever anything was drawn, a finished move included; an effect id outside the table
    // paints nothing.
    if (renderStep(effectId, false) != Step::None)
        paint();
}

void CShowTxt::RenderStepB(int effectId)
{
    if (m_bStopped)
        return;
    // Only a finished move or scan ends the item here; clocks and other effects keep stepping
    // until stopped from outside.
    if (renderStep(effectId, true) != Step::Finished)
        return;
    // The item-done notice goes to the thread set by SetThreadId, then the control stops and frees
    // its picture and font.
    m_notice.post(*m_shell, m_dwThreadId);
    StopEffect();
    m_nTick = 0;
}

CShowTxt::Step CShowTxt::renderStep(int effectId, bool rendererB)
{
    // Clock effects redraw for both renderers. Static copies the whole content for renderer A
    // only, so renderer B gets None for it and a static item never ends by itself.
    if (effectId >= EffectId::Countdown && effectId <= EffectId::AnalogClock) {
        renderClock(effectId);
        return Step::Drawn;
    }
    if (effectId == EffectId::Static && !rendererB) {
        copyToFrame(QPoint(0, 0), m_rcClient.size(), QPoint(0, 0));
        return Step::Drawn;
    }
    if (effectId >= EffectId::MoveLeft && effectId <= EffectId::ScanUp)
        return moveStep(effectId);
    return Step::None;
}

void CShowTxt::renderClock(int effectId)
{
    const std::int64_t now = Clock::instance().secondsSinceEpoch();
    if (effectId == EffectId::AnalogClock) {
        DrawContent(m_effect.nPictureMode);
        const ClockText::LocalTime t = ClockText::localTime(ClockText::shiftedTime(m_effect, now));
        ClockEffects::HandAngles hands;
        // Seconds and minutes each turn a sixtieth of a circle per unit: 30 seconds gives 30 ×
        // 0.1047 ≈ 3.14 radians, half a turn.
        hands.second = t.second * kRadiansPerMinute;
        hands.minute = t.minute * kRadiansPerMinute;
        hands.hour = ClockEffects::hourAngle(t);
        if (!m_dcContent.isNull())
            ClockEffects::drawAnalogClock(m_dcContent, m_rcClient, m_effect, t, hands);
    } else {
        const QString text = effectId == EffectId::Countdown ? ClockText::countdown(m_effect, now)
                                                             : ClockText::dateTime(effectId, m_effect, now);
        // Behind the item's own text, cut to what the text field holds.
        const int start = std::clamp(m_nFixedTextLen, 0, kPlayTextLength - 1);
        TextCodec::toFixed(text, m_effect.szText + start, std::size_t(kPlayTextLength - start));
        DrawContent(m_effect.nPictureMode);
    }
    // Back to tick zero after every clock redraw: on an opaque control, ticks 1 and 2 present and
    // tick 3 redraws, so the clock refreshes every third tick.
    m_nTick = 0;
    m_dcFrame.copyFrom(0, 0, clientWidth(), clientHeight(), m_dcContent, 0, 0);
}

// The moves (MoveLeft to MoveUp) and scans (ScanLeft to ScanUp) of the text window, with the tick
// count as their progress in pixels.
CShowTxt::Step CShowTxt::moveStep(int effectId)
{
    const int w = clientWidth();
    const int h = clientHeight();
    const bool across = effectId == EffectId::MoveLeft || effectId == EffectId::MoveRight ||
                        effectId == EffectId::ScanLeft || effectId == EffectId::ScanRight;
    const int extent = across ? w : h;
    // Progress is capped at the full extent, so a move or scan ends showing the whole content.
    const int n = std::clamp(m_nTick, 0, extent);
    switch (effectId) {
    case EffectId::MoveLeft:
        // Example, w = 200 and n = 50: the source starts at x = -150, so content columns 0 to 49
        // land at frame columns 150 to 199 and the content slides in from the right.
        copyToFrame({0, 0}, {w, h}, {n - w, 0});
        break;
    case EffectId::MoveRight:
        copyToFrame({0, 0}, {w, h}, {w - n, 0});
        break;
    case EffectId::MoveDown:
        copyToFrame({0, 0}, {w, h}, {0, h - n});
        break;
    case EffectId::MoveUp:
        copyToFrame({0, 0}, {w, h}, {0, n - h});
        break;
    case EffectId::ScanLeft:
        // Scans keep the content in place and widen the revealed block; with w = 200 and n = 50,
        // columns 150 to 199 show.
        copyToFrame({w - n, 0}, {n, h}, {w - n, 0});
        break;
    case EffectId::ScanRight:
        copyToFrame({0, 0}, {n, h}, {0, 0});
        break;
    case EffectId::ScanDown:
        copyToFrame({0, 0}, {w, n}, {0, 0});
        break;
    default: // ScanUp
        copyToFrame({0, h - n}, {w, n}, {0, h - n});
        break;
    }
    // Finished comes one tick after the cap: with w = 200, tick 200 draws the full content and
    // tick 201 reports the end.
    return m_nTick > extent ? Step::Finished : Step::Drawn;
}

// The content's block at `from` onto the frame at `to`; where the content does not reach,
// the frame shows the background.
void CShowTxt::copyToFrame(const QPoint& to, const QSize& size, const QPoint& from)
{
    // The target block is cleared first, so where the source lies outside the content, the
    // background shows and no earlier step shows through.
    m_dcFrame.fillRect(QRect(to, size), m_effect.bTransparent ? 0 : m_effect.crBack);
    m_dcFrame.copyFrom(to.x(), to.y(), size.width(), size.height(), m_dcContent, from.x(), from.y());
}
