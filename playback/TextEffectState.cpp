#include "TextEffectState.h"

#include "DrawContext.h"
#include "DrawingObjects.h"
#include "PictureFit.h"
#include "TextCodec.h"

#include <algorithm>

QString TextEffectState::text() const
{
    return TextCodec::fromFixed(m_effect.szText);
}

const Surface* TextEffectState::sourcePicture() const
{
    switch (m_effect.nPictureMode) {
    case PictureMode::Picture:
        return &m_dcPage;
    case PictureMode::Text:
        return &m_dcStrip;
    default:
        return nullptr;
    }
}

void TextEffectState::CreateBuffers(const QSize& client, Surface::Format format)
{
    m_rcClient = QRect(QPoint(0, 0), client);
    const int width = std::max(m_rcWindow.width(), 0);
    const int height = std::max(m_rcWindow.height(), 0);
    // A window plays item after item at one size: its pictures keep their memory.
    m_dcFrame.reset(width, height, format);
    m_dcPage.reset(width, height, format);
    if (m_nStripWidth == 0 && m_nStripHeight == 0)
        m_dcStrip.reset(width, height, format);
    else
        m_dcStrip.reset(m_nStripWidth, m_nStripHeight, format);
}

QSize TextEffectState::measureText() const
{
    Surface scratch;
    DrawContext context(scratch);
    context.selectFont(DrawingObjects::font(m_effect.hFont));
    return context.textExtent(text());
}

void TextEffectState::drawText(Surface& target)
{
    DrawContext context(target);
    context.selectFont(DrawingObjects::font(m_effect.hFont));
    context.setTextColour(m_effect.crText);
    context.setBackgroundMode(DrawContext::BackgroundMode::Transparent);
    context.drawText(target.rect(), text(),
                     DrawContext::AlignHCenter | DrawContext::AlignVCenter | DrawContext::SingleLine);
}

void TextEffectState::placePicture(Surface& target, bool keyed)
{
    const std::shared_ptr<Surface> picture = DrawingObjects::bitmap(m_effect.hPicture);
    if (!picture || picture->isNull())
        return;
    if (m_effect.nPictureFit == PictureFit::TextPage) {
        if (!keyed)
            target.copyFrom(0, 0, picture->width(), picture->height(), *picture, 0, 0);
        return;
    }
    PictureFit::place(target, *picture, m_effect.nPictureFit, m_rcClient.size(),
                      keyed ? &m_effect.crBack : nullptr);
}

// A picture stretched over the whole page leaves nothing of the background to be seen:
// on a large window the fill under it costs as much as the picture.
bool TextEffectState::pictureCoversPage() const
{
    if (m_effect.nPictureFit != PictureFit::Stretch || m_dcPage.clip() ||
        m_rcClient.size() != m_dcPage.rect().size())
        return false;
    const std::shared_ptr<Surface> picture = DrawingObjects::bitmap(m_effect.hPicture);
    return picture && !picture->isNull();
}

void TextEffectState::DrawContent(int source)
{
    const bool withPicture = m_effect.bBackPicture != 0;
    switch (source) {
    case PictureMode::Picture:
        if (withPicture) {
            if (!pictureCoversPage())
                m_dcPage.fill(m_effect.crBack);
            placePicture(m_dcPage, false);
        } else if (!m_effect.bTransparent) {
            m_dcPage.fill(m_effect.crBack);
        }
        break;
    case PictureMode::Text:
        m_dcStrip.fill(m_effect.crBack);
        if (withPicture)
            placePicture(m_dcStrip, true);
        drawText(m_dcStrip);
        break;
    case PictureMode::Frame:
        if (!withPicture)
            drawText(m_dcFrame);
        break;
    default:
        break;
    }
    m_clockContent.contentDrawn(*this, source);
}

void TextEffectState::fillFrameWithBackground()
{
    fillFrame(QRect(QPoint(0, 0), m_rcClient.size()));
}

// Row copies from a background row run at memory speed where a pixel-by-pixel fill does
// not; every tick of a move fills most of the frame.
void TextEffectState::fillFrame(const QRect& area)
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

void TextEffectState::copyToFrame(const QPoint& to, const QSize& size, const Surface& source,
                                  const QPoint& from)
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

void TextEffectState::copyWholeToFrame(const Surface& source)
{
    copyToFrame(QPoint(0, 0), m_rcClient.size(), source, QPoint(0, 0));
}

// One clipped copy in place of one copy per band: many thin bands (the slats of a blind)
// cost one walk over the rows.
void TextEffectState::copyRectsInPlace(const std::vector<QRect>& rects, const Surface& source, Copy copy)
{
    m_dcFrame.setClip(Region::rectangles(rects));
    if (copy == Copy::Keyed) {
        const QRect area(QPoint(0, 0), m_rcClient.size());
        m_dcFrame.keyedCopyFrom(area, source, area, m_effect.crBack);
    } else {
        copyWholeToFrame(source);
    }
    m_dcFrame.clearClip();
}

// Only the pixels within the clip's bounds can change, so the copy walks those alone: eight
// narrow wedges of a sweep cost about one copy of the area, not eight.
void TextEffectState::copyThroughClip(Region&& clip, const Surface* source)
{
    const QRect bounds = clip.bounds();
    m_dcFrame.setClip(std::move(clip));
    if (source && !bounds.isEmpty())
        copyToFrame(bounds.topLeft(), bounds.size(), *source, bounds.topLeft());
}

bool TextEffectState::holdTick(int scale)
{
    ++m_nHoldCount;
    // 64-bit products: a long hold must not wrap round into an early end. A speed of 0 or
    // less counts as 1, so that such an item still ends.
    const long long elapsed = (long long)std::max(m_effect.nSpeed, 1) * m_nHoldCount;
    const long long wanted = (long long)scale * m_effect.nStay;
    if (elapsed < wanted)
        return false;
    m_nPos = 0;
    return true;
}

void TextEffectState::enterExitPhase()
{
    m_bExitPhase = 1;
    m_nHoldCount = 0;
}

EffectNext TextEffectState::hold(HoldEnd end, int scale)
{
    if (!holdTick(scale))
        return EffectNext::Hold;
    if (end == HoldEnd::FinishTextElseExit && m_effect.nPictureMode == PictureMode::Text)
        return EffectNext::Finish;
    enterExitPhase();
    return EffectNext::Hold;
}

EffectNext TextEffectState::exitPhase()
{
    fillFrameWithBackground();
    return EffectNext::Exit;
}
