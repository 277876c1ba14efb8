/*
 * A framed widget that draws one Gregorian month from its year, month and day fields and six
 * colours. The constructor renders every lunar day and month picture in advance and keys them by
 * resource id. paintEvent fills the ground, draws the week-day band, then draws each day at the
 * positions CalendarMonth computes, fetching the day's picture through pictureOf. A left click
 * maps through dayAt to a day and emits dayClicked, and the context menu routes through OnCommand
 * to ColorChoice.
 */
#include "CCalendar.h"

#include "Clock.h"
#include "ColorChoice.h"
#include "LunarCalendar.h"
#include "LunarPictures.h"
#include "QtColour.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

// The selected day's picture over its band: every pixel is the band's colour OR the
// picture's inverse, so black strokes come out white and the white ground takes the band.
QImage mergedPicture(const QImage& picture, COLORREF band)
{
    // Converting to RGB32 makes each pixel one 32-bit word that the loop can rewrite in place.
    QImage merged = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb ground = pixelFromColourRef(band);
    for (int y = 0; y < merged.height(); ++y) {
        // Pixels are read and written as raw QRgb words, one scan line at a time.
        auto* line = reinterpret_cast<QRgb*>(merged.scanLine(y));
        // Worked per channel: white 0xFF becomes 0x00 OR band, which is the band; black becomes
        // 0xFF; grey 0x80 becomes 0x7F OR band. Alpha is forced to opaque.
        for (int x = 0; x < merged.width(); ++x)
            line[x] = 0xFF000000u | ((~line[x] | ground) & 0x00FFFFFFu);
    }
    return merged;
}

} // namespace

// The initial colours are listed in ColorIndex order.
CCalendar::CCalendar(QWidget* parent)
    : QFrame(parent), m_colors{0xFFFFFF, 0x000000, 0xE69696, 0xFFFFFF, 0x4646BE, 0x00FFFF}
{
    // The sunken panel frame is 2 pixels wide, and contentsRect lies inside it.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    resize(kWidth, kHeight);
    // Every id from the first day picture through the twelfth month picture is stored, including
    // ids whose image is null; paintDay skips those.
    for (int id = CalendarMonth::kFirstDayPicture; id < CalendarMonth::kFirstMonthPicture + 12; ++id)
        m_pictures.emplace(id, LunarPictures::picture(id));

    // The starting date is taken in UTC and clamped to the supported years: a clock in 2060 gives
    // 2050-12-31.
    QDate today = Clock::instance().now().toUTC().date();
    today =
        std::clamp(today, QDate(LunarCalendar::kFirstYear, 1, 1), QDate(LunarCalendar::kLastYear, 12, 31));
    SetDate(today.year(), today.month(), today.day());
}

bool CCalendar::Create(const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    // Only the top-left of rect is used; the size is always kWidth by kHeight.
    setGeometry(rect.left(), rect.top(), kWidth, kHeight);
    // The control id is kept as the object name.
    setObjectName(QString::number(id));
    show();
    return true;
}

bool CCalendar::SetDate(int year, int month, int day)
{
    // An invalid date returns false and leaves the stored date and the display as they were.
    if (!LunarCalendar::isValidDate(year, month, day))
        return false;
    m_year = year;
    m_month = month;
    m_day = day;
    update();
    return true;
}

void CCalendar::GetDate(int& year, int& month, int& day) const
{
    year = m_year;
    month = m_month;
    day = m_day;
}

void CCalendar::OnCommand(int command)
{
    // ColorCount serves only as a placeholder, because every unknown command returns before index
    // is used.
    ColorIndex index = ColorCount;
    switch (command) {
    case ChooseTitleBackground:
        index = TitleBackground;
        break;
    case ChooseTitleText:
        index = TitleText;
        break;
    case ChooseDateText:
        index = DateText;
        break;
    case ChooseSelectedBackground:
        index = SelectedBackground;
        break;
    default:
        return;
    }
    // An empty optional, when no colour was chosen, changes nothing and triggers no repaint.
    if (const std::optional<COLORREF> chosen = ColorChoice::ask(m_colors[std::size_t(index)])) {
        m_colors[std::size_t(index)] = *chosen;
        update();
    }
}

void CCalendar::paintTitle(QPainter& painter, const QRect& client) const
{
    // The title band is 20 pixels tall and inset one pixel inside the client area.
    const QRect band(client.left() + 1, client.top() + 1, client.width() - 2, 20);
    painter.fillRect(band, toQColor(m_colors[TitleBackground]));
    painter.setPen(toQColor(m_colors[TitleText]));
    for (int column = 0; column < 7; ++column) {
        // The week-day heads start 9 pixels in and are spaced one column width apart.
        const QPoint at(client.left() + 9 + CalendarMonth::kColumnWidth * column, client.top() + 3);
        painter.drawText(QRect(at, QSize(CalendarMonth::kColumnWidth, 20)), Qt::AlignLeft | Qt::AlignTop,
                         LunarCalendar::weekDayHead(column));
    }
}

void CCalendar::paintDay(QPainter& painter, const QPoint& origin, const CalendarMonth& month, int day) const
{
    // Only the day equal to m_day is drawn with the selection colours.
    const bool selected = day == m_day;
    if (selected)
        painter.fillRect(month.selectionRect(day).translated(origin), toQColor(m_colors[SelectedBackground]));
    painter.setPen(toQColor(m_colors[selected ? SelectedText : DateText]));
    const QPoint number = month.numberPosition(day) + origin;
    // "%2d" pads one-digit days with a space, so " 5" lines up with "15".
    painter.drawText(QRect(number, QSize(17, 18)), Qt::AlignLeft | Qt::AlignTop,
                     QString::asprintf("%2d", day));

    // A missing or null picture for the day's resource id leaves that day with its number only.
    const auto picture = m_pictures.find(month.pictureOf(day));
    if (picture == m_pictures.end() || picture->second.isNull())
        return;
    const QPoint at = month.picturePosition(day) + origin;
    // The merged image is built on every paint, and only for the selected day.
    painter.drawImage(at, selected ? mergedPicture(picture->second, m_colors[SelectedBackground])
                                   : picture->second);
}

void CCalendar::paintEvent(QPaintEvent* event)
{
    // QFrame draws the panel first, and the ground fill then stays inside the contents rect.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.fillRect(client, toQColor(m_colors[DateBackground]));
    painter.setFont(font());
    paintTitle(painter, client);
    // The layout is rebuilt from m_year and m_month on each paint, so SetDate needs nothing but
    // update().
    const CalendarMonth month(m_year, m_month);
    for (int day = 1; day <= month.days(); ++day)
        paintDay(painter, client.topLeft(), month, day);
}

void CCalendar::mousePressEvent(QMouseEvent* event)
{
    // Any mouse button takes focus, but only the left button selects a day.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const CalendarMonth month(m_year, m_month);
    // The position is made relative to the contents origin, the same origin paintDay draws from.
    const int day = month.dayAt(event->pos() - contentsRect().topLeft());
    // dayAt gives 0 outside the dates; a click on the already selected day neither repaints nor
    // emits.
    if (day == 0 || day == m_day)
        return;
    m_day = day;
    update();
    emit dayClicked(m_year, m_month, m_day);
}

void CCalendar::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const struct
    {
        const char16_t* text;
        int command;
    } items[] = {
        {u"标题背景色...", ChooseTitleBackground},
        {u"标题前景色...", ChooseTitleText},
        {u"日期前景色...", ChooseDateText},
        {u"选中区颜色...", ChooseSelectedBackground},
    };
    for (const auto& item : items) {
        const int command = item.command;
        // The command is captured by value, so each action runs its own command.
        connect(menu.addAction(QString::fromUtf16(item.text)), &QAction::triggered, this,
                [this, command] { OnCommand(command); });
    }
    // exec blocks until the menu closes; the menu and its connections go away when this handler
    // returns.
    menu.exec(event->globalPos());
}
