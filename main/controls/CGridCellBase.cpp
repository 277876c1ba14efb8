/*
 * Supplies the drawing, measuring and state-flag logic shared by grid cells, built only on the
 * virtual getters so every cell kind reuses it. Draw resolves colours against the default cell and
 * the system colours. It then paints the selection or background, the focus frame and the
 * fixed-cell edge, followed by the image, an optional sort mark and the text inside the margin.
 * MeasureText and MeasureCell compute the size a cell needs, and GetTextArea moves the text's left
 * edge past the image.
 */
#include "CGridCellBase.h"

#include "CGridDefaultCell.h"
#include "Font.h"
#include "GridCore.h"
#include "GridTextFormat.h"
#include "SystemColours.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

QColor qcolour(COLORREF colour)
{
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

// A one-pixel outline over the pixels of `box` (right and bottom included).
void frameBox(QPainter& painter, const QRect& box, COLORREF colour)
{
    // An empty box draws nothing; otherwise four one-pixel strips cover its outer ring, so a 5x3
    // box fills its top and bottom rows and its left and right columns.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QColor c = qcolour(colour);
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), c);
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), c);
    painter.fillRect(QRect(box.left(), box.top(), 1, box.height()), c);
    painter.fillRect(QRect(box.right(), box.top(), 1, box.height()), c);
}

// Lines along the top and left in one colour and along the right and bottom in another.
void edgeBox(QPainter& painter, const QRect& box, COLORREF topLeft, COLORREF bottomRight)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // The right and bottom lines are drawn last, so the two corners where the colours meet take
    // bottomRight.
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), qcolour(topLeft));
    painter.fillRect(QRect(box.left(), box.top(), 1, box.height()), qcolour(topLeft));
    painter.fillRect(QRect(box.right(), box.top(), 1, box.height()), qcolour(bottomRight));
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), qcolour(bottomRight));
}

bool isTurned(const Font* font)
{
    // Only an escapement of exactly 900 or -900 counts as turned; a null font never does.
    return font && (font->logFont().lfEscapement == 900 || font->logFont().lfEscapement == -900);
}

} // namespace

void CGridCellBase::SetPosition(int, int) {}

CGridDefaultCell* CGridCellBase::FindDefaultCell() const
{
    GridCore* grid = GetOwner();
    if (!grid)
        return nullptr;
    return grid->GetDefaultCell(InFixedRow(), InFixedColumn());
}

BOOL CGridCellBase::IsFocused() const
{
    return (GetState() & GVIS_FOCUSED) != 0;
}
BOOL CGridCellBase::IsFixed() const
{
    return (GetState() & GVIS_FIXED) != 0;
}
BOOL CGridCellBase::InFixedColumn() const
{
    return (GetState() & GVIS_FIXEDCOL) != 0;
}
BOOL CGridCellBase::InFixedRow() const
{
    return (GetState() & GVIS_FIXEDROW) != 0;
}
BOOL CGridCellBase::IsSelected() const
{
    return (GetState() & GVIS_SELECTED) != 0;
}
BOOL CGridCellBase::IsReadOnly() const
{
    return (GetState() & GVIS_READONLY) != 0;
}
BOOL CGridCellBase::IsModified() const
{
    return (GetState() & GVIS_MODIFIED) != 0;
}
BOOL CGridCellBase::IsDropTarget() const
{
    return (GetState() & GVIS_DROPHILITED) != 0;
}

// Values are read through the virtual getters, so a source cell's defaults are copied in resolved
// form; for example, its format arrives as taken from its default cell. The font is copied only
// when the source has one of its own, so the target keeps following the default font.
CGridCellBase& CGridCellBase::operator=(const CGridCellBase& cell)
{
    if (this == &cell)
        return *this;
    SetOwner(cell.GetOwner());
    SetText(cell.GetText());
    SetImage(cell.GetImage());
    SetData(cell.GetData());
    SetState(cell.GetState());
    SetFormat(cell.GetFormat());
    SetTextColour(cell.GetTextColour());
    SetBackColour(cell.GetBackColour());
    SetFont(cell.UsesDefaultFont() ? nullptr : cell.GetFont());
    SetMargin(cell.GetMargin());
    return *this;
}

BOOL CGridCellBase::Draw(QPainter* painter, int row, int col, QRect rect, BOOL eraseBackground)
{
    GridCore* grid = GetOwner();
    // The rectangle holds its right and bottom edges; like the desktop's rectangles its
    // width is right - left, so a one-pixel cell has nothing to draw.
    if (!grid || !painter || rect.right() - rect.left() <= 0 || rect.bottom() - rect.top() <= 0)
        return 0;
    // With an owner but no default cell, the call reports success without drawing.
    const CGridDefaultCell* def = FindDefaultCell();
    if (!def)
        return 1;
    painter->save();

    // A colour left at CLR_DEFAULT takes the default cell's colour, then the system colour if that
    // is default too. A cell with its own back colour is always filled, even when the caller asked
    // not to erase.
    COLORREF textColour = GetTextColour() == CLR_DEFAULT ? def->GetTextColour() : GetTextColour();
    COLORREF backColour = def->GetBackColour();
    bool erase = eraseBackground != 0;
    if (GetBackColour() != CLR_DEFAULT) {
        backColour = GetBackColour();
        erase = true;
    }
    if (textColour == CLR_DEFAULT)
        textColour = SystemColours::colour(COLOR_WINDOWTEXT);
    if (backColour == CLR_DEFAULT)
        backColour = SystemColours::colour(COLOR_WINDOW);

    const std::uint32_t state = GetState();
    const bool selected = (state & GVIS_SELECTED) != 0;
    if (selected) {
        painter->fillRect(rect, qcolour(SystemColours::colour(COLOR_HIGHLIGHT)));
        textColour = SystemColours::colour(COLOR_HIGHLIGHTTEXT);
    } else if (erase) {
        painter->fillRect(rect, qcolour(backColour));
    }
    if ((state & (GVIS_FOCUSED | GVIS_DROPHILITED)) && grid->GetFrameFocusCell()) {
        // When grid lines are drawn, the frame is pulled in one pixel at the right and bottom.
        const QRect frame = grid->GetGridLines() != GVL_NONE ? rect.adjusted(0, 0, -1, -1) : rect;
        frameBox(*painter, frame, textColour);
    }

    // Fixed cells get a two-colour edge. When focus tracking is on and the focus cell shares this
    // cell's row or column, darker and lighter colours are used. The rect then shrinks by one
    // pixel on every side, so the content stays inside the edge.
    if ((state & GVIS_FIXED) && grid->GetGridLines() != GVL_NONE) {
        const CCellID focus = grid->GetFocusCell();
        const bool header =
            grid->GetTrackFocusCell() && grid->IsValid(focus) && (focus.row == row || focus.col == col);
        if (header)
            edgeBox(*painter, rect, SystemColours::colour(COLOR_3DDKSHADOW),
                    SystemColours::colour(COLOR_3DLIGHT));
        else
            edgeBox(*painter, rect, SystemColours::colour(COLOR_3DHIGHLIGHT),
                    SystemColours::colour(COLOR_3DSHADOW));
        rect.adjust(1, 1, -1, -1);
    }

    const std::shared_ptr<const Font> font = GetGdiFont();
    if (font)
        painter->setFont(font->qfont());
    const int margin = int(GetMargin());
    // The margin comes off all four sides, so a rect spanning x 0..99 with margin 3 becomes 3..96.
    rect.adjust(margin, margin, -margin, -margin);

    const GridCore::ImageList* images = grid->GetImageList();
    const int image = GetImage();
    if (images && image >= 0 && image < int(images->size())) {
        const QImage& picture = (*images)[std::size_t(image)];
        // An image is drawn only if it fits inside the reduced rect; a larger one is skipped
        // rather than clipped.
        if (picture.width() <= rect.width() && picture.height() <= rect.height())
            painter->drawImage(rect.topLeft(), picture);
    }

    QRect textRect = rect;
    // The sort mark appears only in row 0 of the sort column, and narrows textRect unless the font
    // is turned.
    if (row == 0 && col == grid->GetSortColumn())
        drawSortMark(*painter, textRect, font.get(), row, col);
    GetTextArea(&textRect);

    painter->setPen(qcolour(textColour));
    // The text area, like the desktop's, ends before the right and bottom edges.
    GridTextFormat::draw(*painter, textRect.adjusted(0, 0, -1, -1), GetText(), GetFormat() | DT_NOPREFIX);
    painter->restore();
    return 1;
}

void CGridCellBase::drawSortMark(QPainter& painter, QRect& textRect, const Font* font, int, int) const
{
    GridCore* grid = GetOwner();
    const QFontMetrics metrics = font ? QFontMetrics(font->qfont()) : painter.fontMetrics();
    // The size is the height of an 'M' less 4, capped at the text rect's height less 4. For
    // example, a 16-pixel 'M' in an 18-high rect gives min(12, 14) = 12. If the size is not
    // positive, or the rect is no wider than it, nothing is drawn.
    int size = metrics.boundingRect(QLatin1Char('M')).height() - 4;
    size = std::min(size, textRect.height() - 4);
    if (size <= 0 || textRect.width() <= size)
        return;
    const bool turned = isTurned(font);
    // The triangle's lowest row is one pixel above the rect's bottom edge. It is centred for
    // turned fonts and right-aligned otherwise, with the apex at the top when ascending and at the
    // bottom when descending.
    const int top = textRect.bottom() + 1 - (size + 2);
    const int left = turned ? textRect.left() + (textRect.width() - size) / 2 : textRect.right() + 1 - size;
    QPoint apex;
    QPoint baseLeft;
    QPoint baseRight;
    if (grid->GetSortAscending()) {
        apex = QPoint(left + size / 2, top);
        baseLeft = QPoint(left, top + size);
        baseRight = QPoint(left + size, top + size);
    } else {
        apex = QPoint(left + size / 2, top + size);
        baseLeft = QPoint(left, top);
        baseRight = QPoint(left + size, top);
    }
    const auto outline = [&](QPoint offset, COLORREF colour) {
        painter.setPen(qcolour(colour));
        painter.drawLine(baseLeft + offset, apex + offset);
        painter.drawLine(apex + offset, baseRight + offset);
        painter.drawLine(baseRight + offset, baseLeft + offset);
    };
    // A highlight copy shifted one pixel right and down is drawn first, then the shadow outline
    // over it.
    outline(QPoint(1, 1), SystemColours::colour(COLOR_3DHIGHLIGHT));
    outline(QPoint(0, 0), SystemColours::colour(COLOR_3DSHADOW));
    if (!turned)
        textRect.setRight(textRect.right() - size);
}

BOOL CGridCellBase::GetTextArea(QRect* rect)
{
    if (!rect)
        return 0;
    GridCore* grid = GetOwner();
    const GridCore::ImageList* images = grid ? grid->GetImageList() : nullptr;
    const int image = GetImage();
    // Only a valid image index moves the left edge, by the margin, the image width and one pixel;
    // margin 3 and a 16-wide image move it 20 pixels.
    if (images && image >= 0 && image < int(images->size()))
        rect->setLeft(rect->left() + int(GetMargin()) + (*images)[std::size_t(image)].width() + 1);
    return 1;
}

QSize CGridCellBase::MeasureText(const QString& text, QPainter* painter)
{
    const std::shared_ptr<const Font> font = GetGdiFont();
    QFont qfont;
    // The font is the cell's own or default font, then the painter's, then a default QFont; with
    // none of these and no GUI application, the size is 0x0.
    if (font)
        qfont = font->qfont();
    else if (painter)
        qfont = painter->font();
    else if (!qGuiApp)
        return QSize(0, 0);
    const QFontMetrics metrics(qfont);
    const std::uint32_t format = GetFormat();
    QSize size;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        size = GridTextFormat::measure(metrics, text, format, widest + 1);
    } else {
        size = QSize(metrics.horizontalAdvance(text), metrics.height());
    }
    const int margin = int(GetMargin());
    // Turned text swaps width and height, and pads the long side by six margins rather than two.
    if (isTurned(font.get()))
        return QSize(size.height() + 2 * margin, size.width() + 6 * margin);
    return QSize(size.width() + 2 * margin, size.height() + 2 * margin);
}

QSize CGridCellBase::MeasureCell(QPainter* painter)
{
    QSize size = MeasureText(GetText(), painter);
    const int margin = int(GetMargin());
    GridCore* grid = GetOwner();
    const GridCore::ImageList* images = grid ? grid->GetImageList() : nullptr;
    const int image = GetImage();
    if (images && image >= 0 && image < int(images->size())) {
        const QImage& picture = (*images)[std::size_t(image)];
        // A width above twice the margin means there is text, so one margin separates the text
        // from the image; the height grows to fit the image plus its margins.
        const bool hasText = size.width() > 2 * margin;
        size.setWidth(size.width() + picture.width() + (hasText ? margin : 0));
        size.setHeight(std::max(size.height(), picture.height() + 2 * margin));
    }
    size += QSize(1, 1);
    if (IsFixed())
        size += QSize(1, 1);
    return size;
}

BOOL CGridCellBase::BeginEdit(int, int, QRect, QPoint, unsigned, unsigned)
{
    return 0;
}

BOOL CGridCellBase::SetCursorShape()
{
    GridCore* grid = GetOwner();
    if (grid && grid->GetWindow())
        grid->GetWindow()->setCursorShape(GridCursor::Arrow);
    return 1;
}
