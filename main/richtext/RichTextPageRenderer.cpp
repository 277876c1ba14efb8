#include "RichTextPageRenderer.h"

#include "FontFaceTable.h"
#include "RtfCharsets.h"
#include "Surface.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The largest side a page picture may have; the windows of a screen are far smaller.
constexpr int kMaxSide = 16384;

// Each run's face becomes the families that stand for it on this machine.
void mapFaces(QTextDocument& document)
{
    struct Span
    {
        int position, length;
        QTextCharFormat format;
    };
    std::vector<Span> spans;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && !fragment.charFormat().fontFamily().isEmpty())
                spans.push_back({fragment.position(), fragment.length(), fragment.charFormat()});
        }
    // Formats are set after the walk: setting them may merge the fragments walked. One edit
    // for all of them: a layout that follows the document lays the page out once, not again
    // after every run.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (Span& span : spans) {
        const QVariant charset = span.format.property(RtfCharsets::kCharsetProperty);
        span.format.setFontFamilies(
            FontFaceTable::familiesFor(span.format.fontFamily(), charset.isValid() ? charset.toInt() : 1));
        cursor.setPosition(span.position);
        cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
    cursor.endEditBlock();
}

// Where the text a picture of `size` can reach ends: a page may be far longer than its
// window, and a paragraph is laid out whole, at a cost that grows faster than its length. A
// line is at least half as high as the smallest font in its paragraph (a tight line height)
// and every character takes at least a pixel of it: a paragraph shows no more than the
// picture's width times the lines that fit, and once the paragraphs above have taken the
// picture's height (or one of them more characters than that), nothing below shows.
int reachableEnd(const QTextDocument& document, QSize size)
{
    constexpr qreal kPixelsPerPoint = 96.0 / 72.0; // a picture is drawn at 96 dots an inch
    const qreal defaultPoints =
        document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12;
    const auto pointsOf = [defaultPoints](const QTextCharFormat& format) {
        return format.fontPointSize() > 0 ? format.fontPointSize() : defaultPoints;
    };
    const auto lineHeightOf = [](qreal points) { return std::max(1, int(points * kPixelsPerPoint / 2)); };
    const auto reachOf = [&](qreal points) {
        return qint64(size.width()) * (size.height() / lineHeightOf(points) + 1);
    };
    qint64 top = 0; // the least height of the paragraphs above
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (top > size.height())
            return block.position();
        // Only the fonts within reach count, and a smaller one reaches further.
        qreal smallest = pointsOf(block.charFormat());
        qint64 reach = reachOf(smallest);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() - block.position() >= reach)
                break;
            smallest = std::min(smallest, pointsOf(fragment.charFormat()));
            reach = reachOf(smallest);
        }
        top += lineHeightOf(smallest);
        if (block.length() - 1 > reach)
            return block.position() + int(reach);
    }
    return document.characterCount();
}

// The page to lay out: the whole document, or the paragraphs and formatted text of the part
// the picture can reach, copied run by run (a copy of a part through Qt's fragments reads the
// whole of a long paragraph).
std::unique_ptr<QTextDocument> reachablePage(const QTextDocument& document, QSize size)
{
    const int end = reachableEnd(document, size);
    if (end >= document.characterCount())
        return std::unique_ptr<QTextDocument>(document.clone());
    auto page = std::make_unique<QTextDocument>();
    page->setDefaultFont(document.defaultFont());
    page->setDefaultTextOption(document.defaultTextOption());
    page->setUndoRedoEnabled(false);
    QTextCursor cursor(page.get());
    cursor.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid() && block.position() < end;
         block = block.next()) {
        if (block == document.begin()) {
            cursor.setBlockFormat(block.blockFormat());
            cursor.setBlockCharFormat(block.charFormat());
        } else {
            cursor.insertBlock(block.blockFormat(), block.charFormat());
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() >= end)
                break;
            cursor.insertText(fragment.text().left(end - fragment.position()), fragment.charFormat());
        }
    }
    cursor.endEditBlock();
    return page;
}

} // namespace

QSize RichTextPageRenderer::pictureSize(QSize size)
{
    return QSize(std::clamp(size.width(), 1, kMaxSide), std::clamp(size.height(), 1, kMaxSide));
}

std::shared_ptr<Surface> RichTextPageRenderer::render(const QTextDocument& document, QSize size,
                                                      COLORREF background, const QColor& defaultText)
{
    const QSize picture = pictureSize(size);
    const int width = picture.width();
    const int height = picture.height();
    auto surface = std::make_shared<Surface>(width, height);
    if (surface->isNull())
        return surface;
    surface->fill(background);
    const std::unique_ptr<QTextDocument> page = reachablePage(document, QSize(width, height));
    page->setUndoRedoEnabled(false);
    page->setDocumentMargin(0);
    page->setTextWidth(width);
    mapFaces(*page);
    QPainter painter(&surface->image());
    painter.setClipRect(QRect(0, 0, width, height));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, defaultText);
    context.clip = QRectF(0, 0, width, height);
    page->documentLayout()->draw(&painter, context);
    return surface;
}
