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
    // Formats are set after the walk: setting them may merge the fragments walked.
    for (Span& span : spans) {
        const QVariant charset = span.format.property(RtfCharsets::kCharsetProperty);
        span.format.setFontFamilies(
            FontFaceTable::familiesFor(span.format.fontFamily(), charset.isValid() ? charset.toInt() : 1));
        QTextCursor cursor(&document);
        cursor.setPosition(span.position);
        cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
}

} // namespace

std::shared_ptr<Surface> RichTextPageRenderer::render(const QTextDocument& document, QSize size,
                                                      COLORREF background, const QColor& defaultText)
{
    const int width = std::clamp(size.width(), 1, kMaxSide);
    const int height = std::clamp(size.height(), 1, kMaxSide);
    auto surface = std::make_shared<Surface>(width, height);
    if (surface->isNull())
        return surface;
    surface->fill(background);
    std::unique_ptr<QTextDocument> page(document.clone());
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
