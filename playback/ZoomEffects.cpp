#include "ZoomEffects.h"

#include "EffectArea.h"

#include <algorithm>

namespace {

// The rectangle the picture is scaled into for the drawn extent n.
using ZoomPlacement = QRect (*)(const EffectArea& area, int n);

// What a step draws with text content (picture mode 2).
enum class TextStep
{
    PlainCopy,          // the rectangle copied unscaled from the same point of the strip
    PageThenPlainCopy,  // the page whole as backdrop, then the plain copy
    PageThenScaledCopy, // the page whole as backdrop, then the scaled copy from the strip
    ScaledCopy,
};

// What the exit phase does with text content; other modes fill and run the exit effect.
enum class TextExit
{
    CopyPage,
    Nothing,
    ExitEffect,
};

struct Zoom
{
    ZoomPlacement wide;
    ZoomPlacement tall;
    bool centred; // runs over half the shorter side, else over the whole of it
    bool shrinks; // n stops at W / 2 and the area is background outside the rectangle
    TextStep textStep;
    TextExit textExit;
    bool wideHoldShowsPage; // every held step in a wide area copies the page whole
};

// The whole effect area of `source` stretched into `target`; source pixels of the
// background colour are not copied.
void scaledCopy(TextEffectState& state, const QRect& target, const Surface& source, const EffectArea& area)
{
    state.m_dcFrame.keyedCopyFrom(target, source, QRect(0, 0, area.W, area.H), state.m_effect.crBack);
}

// The area as background with the page stretched into `rect`, keyed by the background
// colour. On an opaque frame without a clip, over an opaque page that covers the area, a
// keyed pixel shows the background it has itself: the page is then stretched plainly into
// the rectangle and only the rest filled, so each pixel is written once rather than twice.
void shrunkCopy(TextEffectState& state, const QRect& rect, const EffectArea& area)
{
    const Surface& page = state.m_dcPage;
    Surface& frame = state.m_dcFrame;
    const QRect client(QPoint(0, 0), state.m_rcClient.size());
    // A step past the middle gives a rectangle of no size, or of a negative one.
    const QRect inside = rect.isEmpty() ? QRect() : rect.intersected(client).intersected(frame.rect());
    if (inside.isEmpty() || frame.clip() || frame.format() != Surface::Format::Opaque ||
        page.format() != Surface::Format::Opaque || page.width() < area.W || page.height() < area.H) {
        state.fillFrameWithBackground();
        scaledCopy(state, rect, page, area);
        return;
    }
    state.fillFrame(QRect(0, 0, client.width(), inside.top()));
    state.fillFrame(QRect(0, inside.bottom() + 1, client.width(), client.height() - inside.bottom() - 1));
    state.fillFrame(QRect(0, inside.top(), inside.left(), inside.height()));
    state.fillFrame(
        QRect(inside.right() + 1, inside.top(), client.width() - inside.right() - 1, inside.height()));
    frame.stretchFrom(rect, page, QRect(0, 0, area.W, area.H));
}

void plainCopy(TextEffectState& state, const QRect& rect, const Surface& source)
{
    state.copyToFrame(rect.topLeft(), rect.size(), source, rect.topLeft());
}

void draw(TextEffectState& state, const Zoom& zoom, const EffectArea& area, const QRect& rect)
{
    switch (state.m_effect.nPictureMode) {
    case PictureMode::Picture:
        if (zoom.shrinks)
            shrunkCopy(state, rect, area);
        else
            scaledCopy(state, rect, state.m_dcPage, area);
        break;
    case PictureMode::Text:
        switch (zoom.textStep) {
        case TextStep::PlainCopy:
            plainCopy(state, rect, state.m_dcStrip);
            break;
        case TextStep::PageThenPlainCopy:
            state.copyWholeToFrame(state.m_dcPage);
            plainCopy(state, rect, state.m_dcStrip);
            break;
        case TextStep::PageThenScaledCopy:
            state.copyWholeToFrame(state.m_dcPage);
            scaledCopy(state, rect, state.m_dcStrip, area);
            break;
        case TextStep::ScaledCopy:
            scaledCopy(state, rect, state.m_dcStrip, area);
            break;
        }
        break;
    default:
        break;
    }
}

EffectNext runZoom(TextEffectState& state, const Zoom& zoom)
{
    if (state.m_bExitPhase) {
        if (state.m_effect.nPictureMode == PictureMode::Text && zoom.textExit == TextExit::CopyPage) {
            state.copyWholeToFrame(state.m_dcPage);
            return EffectNext::GoOn;
        }
        if (state.m_effect.nPictureMode == PictureMode::Text && zoom.textExit == TextExit::Nothing)
            return EffectNext::GoOn;
        return state.exitPhase();
    }
    const EffectArea area = EffectArea::of(state);
    const int shortSide = area.wide ? area.H : area.W;
    const int E = zoom.centred ? shortSide / 2 : shortSide;
    const int P = state.m_nPos;
    bool complete = P > E && P - E > state.m_nStep;
    if (zoom.shrinks && !area.wide)
        complete = complete && P > area.W / 2 + 1;
    if (complete) {
        if (zoom.wideHoldShowsPage && area.wide)
            state.copyWholeToFrame(state.m_dcPage);
        return state.hold(HoldEnd::FinishTextElseExit);
    }
    if (area.empty())
        return EffectNext::GoOn;
    const int n = zoom.shrinks ? std::min(P, area.W / 2) : std::min(P, E);
    draw(state, zoom, area, (area.wide ? zoom.wide : zoom.tall)(area, n));
    return EffectNext::GoOn;
}

} // namespace

namespace ZoomEffects {

EffectNext inToOut(TextEffectState& state)
{
    return runZoom(state,
                   {[](const EffectArea& a, int n) {
                        return QRect(truncated(a.cx - n * a.r), a.cy - n, truncated(2 * n * a.r), 2 * n);
                    },
                    [](const EffectArea& a, int n) {
                        return QRect(a.cx - n, truncated(a.cy - n * a.r), 2 * n, truncated(2 * n * a.r));
                    },
                    true, false, TextStep::PlainCopy, TextExit::CopyPage, false});
}

EffectNext outToIn(TextEffectState& state)
{
    return runZoom(state, {[](const EffectArea& a, int n) {
                               return QRect(truncated(n * a.r), n, truncated(a.W - 2 * n * a.r), a.H - 2 * n);
                           },
                           [](const EffectArea& a, int n) {
                               return QRect(n, truncated(n * a.r), a.W - 2 * n, truncated(a.H - 2 * n * a.r));
                           },
                           true, true, TextStep::PageThenPlainCopy, TextExit::Nothing, false});
}

EffectNext fromTopLeft(TextEffectState& state)
{
    return runZoom(state, {[](const EffectArea& a, int n) { return QRect(0, 0, truncated(n * a.r), n); },
                           [](const EffectArea& a, int n) { return QRect(0, 0, n, truncated(n * a.r)); },
                           false, false, TextStep::PageThenScaledCopy, TextExit::Nothing, false});
}

EffectNext fromTopRight(TextEffectState& state)
{
    return runZoom(
        state,
        {[](const EffectArea& a, int n) { return QRect(truncated(a.W - n * a.r), 0, truncated(n * a.r), n); },
         [](const EffectArea& a, int n) { return QRect(a.W - n, 0, n, truncated(n * a.r)); }, false, false,
         TextStep::ScaledCopy, TextExit::ExitEffect, true});
}

EffectNext fromBottomLeft(TextEffectState& state)
{
    return runZoom(
        state,
        {[](const EffectArea& a, int n) { return QRect(0, a.H - n, truncated(n * a.r), n); },
         [](const EffectArea& a, int n) { return QRect(0, truncated(a.H - n * a.r), n, truncated(n * a.r)); },
         false, false, TextStep::ScaledCopy, TextExit::ExitEffect, false});
}

EffectNext fromBottomRight(TextEffectState& state)
{
    return runZoom(state, {[](const EffectArea& a, int n) {
                               return QRect(truncated(a.W - n * a.r), a.H - n, truncated(n * a.r), n);
                           },
                           [](const EffectArea& a, int n) {
                               return QRect(a.W - n, truncated(a.H - n * a.r), n, truncated(n * a.r));
                           },
                           false, false, TextStep::ScaledCopy, TextExit::ExitEffect, false});
}

} // namespace ZoomEffects
