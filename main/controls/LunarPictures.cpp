/*
 * Renders each lunar day name or lunar month name as an 8 by 16 image of two stacked glyphs.
 * pictureText turns a resource id into a two-character name, and picture draws the first character
 * in the top half and the second in the bottom half with an unantialiased 8-pixel font. An id
 * outside both ranges, or a name that is not two characters long, gives a null image.
 */
#include "LunarPictures.h"

#include "CalendarMonth.h"
#include "FontFaceTable.h"
#include "LunarCalendar.h"

#include <QPainter>

namespace {

// Two-character names of the lunar months; the eleventh and twelfth by their own names, as
// "十一" would read as a day.
const char16_t* const kMonthPictures[12] = {u"正月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                            u"七月", u"八月", u"九月", u"十月", u"冬月", u"臘月"};

QString pictureText(int resourceId)
{
    // Day ids count from kFirstDayPicture as day 1, so kFirstDayPicture + 29 is day 30.
    const int day = resourceId - CalendarMonth::kFirstDayPicture + 1;
    if (day >= 1 && day <= 30)
        return LunarCalendar::dayName(day);
    // Month ids count from kFirstMonthPicture in the same way; an id in neither range falls
    // through to an empty string.
    const int month = resourceId - CalendarMonth::kFirstMonthPicture + 1;
    if (month >= 1 && month <= 12)
        return QString::fromUtf16(kMonthPictures[month - 1]);
    return QString();
}

} // namespace

namespace LunarPictures {

QImage picture(int resourceId)
{
    const QString text = pictureText(resourceId);
    // Only a two-character name fills the two halves; the empty string of an unknown id also stops
    // here.
    if (text.size() != 2)
        return QImage();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The first family listed for the face under the GB2312 charset; an empty list gives an empty
    // family name through value(0).
    QFont font(FontFaceTable::familiesFor(QStringLiteral("宋体"), LogFont::kGb2312CharSet).value(0));
    font.setPixelSize(8);
    // Without antialiasing, every pixel is drawn as either pure black or pure white.
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Each half is 8 pixels tall: the top character fills rows 0 to 7 and the bottom one rows 8 to
    // 15.
    painter.drawText(QRect(0, 0, kWidth, kHeight / 2), Qt::AlignCenter, text.left(1));
    painter.drawText(QRect(0, kHeight / 2, kWidth, kHeight / 2), Qt::AlignCenter, text.mid(1, 1));
    return image;
}

} // namespace LunarPictures
