/*
 * Draws each button icon on demand from a table that pairs resource ids with painting routines.
 * icon() looks the id up, paints into a new transparent 16-pixel image and returns it, or returns
 * a null image for an unknown id. trueTypeMark() paints its own 15-pixel image. Letters use the
 * first family the font table gives for Times New Roman.
 */
#include "ControlIcons.h"

#include "FontFaceTable.h"

#include <QPainter>
#include <QPolygon>

#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter&)>;

void letter(QPainter& painter, QChar ch, bool bold, bool italic, bool underline)
{
    // value(0) yields an empty family name, rather than failing, when the table lists no family.
    QFont font(FontFaceTable::familiesFor(QStringLiteral("Times New Roman"), 0).value(0));
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, ControlIcons::kSize, ControlIcons::kSize), Qt::AlignCenter, QString(ch));
}

// Four text lines of alternating length, set to one side or centred.
void lines(QPainter& painter, Qt::Alignment alignment)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int i = 0; i < 4; ++i) {
        const int width = i % 2 == 0 ? 14 : 9;
        int left = 1;
        // Centred, a 14-pixel line starts at (16 - 14) / 2 = 1 and a 9-pixel one at 3; set right,
        // they start at 16 - 1 - 14 = 1 and 16 - 1 - 9 = 6, leaving one pixel free.
        if (alignment == Qt::AlignHCenter)
            left = (ControlIcons::kSize - width) / 2;
        else if (alignment == Qt::AlignRight)
            left = ControlIcons::kSize - 1 - width;
        // The lines fall at y = 2, 5, 9 and 12: the i / 2 term adds one pixel of gap before the
        // second pair.
        painter.drawRect(left, 2 + 3 * i + i / 2, width, 1);
    }
}

void arrow(QPainter& painter, bool up)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 192));
    // The head is a triangle pointing away from its base at y = 8; the shaft covers y 8 to 12
    // below an up head, or y 3 to 7 above a down head.
    const QPolygon head = up ? QPolygon({QPoint(8, 2), QPoint(14, 8), QPoint(2, 8)})
                             : QPolygon({QPoint(8, 14), QPoint(14, 8), QPoint(2, 8)});
    painter.drawPolygon(head);
    painter.drawRect(6, up ? 8 : 3, 4, 5);
}

void plus(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 160, 0));
    // Two 3-pixel bars cross over pixels 7 to 9 in both directions.
    painter.drawRect(7, 2, 3, 12);
    painter.drawRect(2, 7, 12, 3);
}

void cross(QPainter& painter)
{
    painter.setPen(QPen(QColor(200, 0, 0), 3));
    painter.drawLine(3, 3, 12, 12);
    painter.drawLine(12, 3, 3, 12);
}

// A sheet with an arrow leaving it.
void exportSheet(QPainter& painter)
{
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(1, 3, 9, 11);
    painter.setPen(QPen(QColor(0, 0, 192), 2));
    painter.drawLine(5, 8, 14, 8);
    painter.drawLine(11, 5, 14, 8);
    painter.drawLine(11, 11, 14, 8);
}

struct IconEntry
{
    int id;
    Draw draw;
};

const std::vector<IconEntry>& icons()
{
    // Built once, on the first call; only these eleven ids get a non-null image from icon().
    static const std::vector<IconEntry> table = {
        {265, [](QPainter& p) { letter(p, QLatin1Char('B'), true, false, false); }},
        {266, [](QPainter& p) { letter(p, QLatin1Char('I'), false, true, false); }},
        {267, [](QPainter& p) { letter(p, QLatin1Char('U'), false, false, true); }},
        {270, cross},
        {271, plus},
        {274, [](QPainter& p) { arrow(p, true); }},
        {275, [](QPainter& p) { arrow(p, false); }},
        {276, [](QPainter& p) { lines(p, Qt::AlignLeft); }},
        {277, [](QPainter& p) { lines(p, Qt::AlignHCenter); }},
        {278, [](QPainter& p) { lines(p, Qt::AlignRight); }},
        {321, exportSheet},
    };
    return table;
}

} // namespace

namespace ControlIcons {

QImage icon(int resourceId)
{
    // A linear search, as the table is short.
    for (const IconEntry& entry : icons()) {
        if (entry.id != resourceId)
            continue;
        QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        entry.draw(painter);
        return image;
    }
    return QImage();
}

QImage trueTypeMark()
{
    // One pixel smaller than the button icons.
    constexpr int kMarkSize = 15;
    QImage image(kMarkSize, kMarkSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font(FontFaceTable::familiesFor(QStringLiteral("Times New Roman"), 0).value(0));
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 128));
    // The navy T sits in the top-left 12-pixel box; the grey T is drawn after it, 3 pixels right
    // and down, and overlaps it.
    painter.drawText(QRect(0, 0, kMarkSize - 3, kMarkSize - 3), Qt::AlignCenter, QStringLiteral("T"));
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(QRect(3, 3, kMarkSize - 3, kMarkSize - 3), Qt::AlignCenter, QStringLiteral("T"));
    return image;
}

} // namespace ControlIcons
