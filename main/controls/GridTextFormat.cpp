/*
 * Translates a cell's format word of DT_ flags into Qt alignment and text flags, then draws or
 * measures text with them. The draw path elides over-long single lines and sets a clip only when
 * the text would spill out of its rectangle.
 */
#include "GridTextFormat.h"

#include "TextFormatFlags.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Horizontal alignment is chosen in order: centre over right over left, so a word with both
// DT_CENTER and DT_RIGHT centres.
int qtFlags(std::uint32_t format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical alignment from the format word applies only to single lines; multi-line text is
    // always laid from the top.
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    return flags;
}

} // namespace

namespace GridTextFormat {

void draw(QPainter& painter, const QRect& rect, const QString& text, std::uint32_t format)
{
    // Empty text or a rectangle without area draws nothing and leaves the painter's state alone.
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    const QFontMetrics metrics = painter.fontMetrics();
    QString shown = text;
    // Text counts as one line whenever word breaks are off, even without DT_SINGLELINE, so the
    // ellipsis also applies to such text.
    const bool singleLine = (format & DT_SINGLELINE) || !(format & DT_WORDBREAK);
    int width = metrics.horizontalAdvance(shown);
    if ((format & DT_END_ELLIPSIS) && singleLine && width > rect.width()) {
        shown = metrics.elidedText(text, Qt::ElideRight, rect.width(), qtFlags(format));
        width = metrics.horizontalAdvance(shown);
    }
    // Clipping costs a state change; only text that would spill needs it.
    const bool clip = !(format & DT_NOCLIP) && (width > rect.width() || metrics.height() > rect.height() ||
                                                (!singleLine && text.contains(QLatin1Char('\n'))));
    if (clip) {
        // The save here is paired with the restore below, so the narrowed clip never leaks into
        // later drawing.
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    painter.drawText(rect, qtFlags(format), shown);
    if (clip)
        painter.restore();
}

QSize measure(const QFontMetrics& metrics, const QString& text, std::uint32_t format, int wrapWidth)
{
    if (format & DT_SINGLELINE)
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    // 0x3FFFFFFF stands in for an unbounded width and height, so only line feeds break lines when
    // no wrap width is given.
    const int limit = wrapWidth > 0 ? wrapWidth : 0x3FFFFFFF;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, limit, 0x3FFFFFFF), qtFlags(format), text);
    // The height is at least one line, so empty text still measures one line high.
    return QSize(bounds.width(), std::max(bounds.height(), metrics.height()));
}

} // namespace GridTextFormat
