/*
 * A composite date picker: it embeds a CCalendar with a year edit and spin, a month list, and
 * Today and Confirm buttons, and it paints the lunar date and today's date itself. The calendar
 * holds the date, and the other controls follow it. The month list and year edit move the calendar
 * through moveCalendar, Today sets every control, and Confirm emits the calendar's date.
 * paintLunarText reads the calendar's date on every paint, so each change needs only update().
 * Child positions are given in client coordinates and shifted by the frame edge in clientRect.
 */
#include "CCalendarFrm.h"

#include "CCalendar.h"
#include "CYearEdit.h"
#include "Clock.h"
#include "Font.h"
#include "LunarCalendar.h"
#include "SpinButton.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// This is the frame's line width, and clientRect shifts every child by it.
constexpr int kEdge = 2;

QString yearText(int year)
{
    // "%4d" pads the year to four characters; the years in range already have four digits.
    return QString::asprintf("%4d", year);
}

// Today in UTC, clamped to the calendar's supported years.
QDate todayInRange()
{
    const QDate today = Clock::instance().now().toUTC().date();
    return std::clamp(today, QDate(LunarCalendar::kFirstYear, 1, 1), QDate(LunarCalendar::kLastYear, 12, 31));
}

// A 16-pixel, weight 400 font with the GB2312 charset, which the constructor makes the frame's
// font.
LogFont frameFont()
{
    LogFont font;
    font.lfHeight = 16;
    font.lfWeight = 400;
    font.lfCharSet = LogFont::kGb2312CharSet;
    font.lfQuality = 2;
    font.lfPitchAndFamily = 18;
    font.setFace(QStringLiteral("MS Sans Serif"));
    return font;
}

} // namespace

CCalendarFrm::CCalendarFrm(QWidget* parent)
    : QFrame(parent), m_calendar(new CCalendar(this)), m_spin(new SpinButton(this)),
      m_monthList(new QComboBox(this)), m_yearEdit(new CYearEdit(this)),
      m_today(new QPushButton(QString::fromUtf16(u"今天"), this)),
      m_confirm(new QPushButton(QString::fromUtf16(u"確定"), this))
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(kEdge);
    setFocusPolicy(Qt::TabFocus);
    resize(kWidth, kHeight);
    setFont(Font(frameFont()).qfont());

    const int clientWidth = kWidth - 2 * kEdge;
    // The calendar's left edge is 64 pixels left of the client centre, shifted by the edge. The
    // size is 0 because Create fixes the size anyway.
    m_calendar->Create(QRect(kEdge + clientWidth / 2 - 64, kEdge + 2, 0, 0), this, CalendarId);

    // clientRect takes the left, top, right and bottom in client coordinates: (2, 2, 73, 24)
    // becomes QRect(4, 4, 71, 22).
    m_yearEdit->Create(clientRect(2, 2, 73, 24), this, YearEditId);
    m_yearEdit->setMaxLength(4);
    m_spin->setGeometry(clientRect(73, 2, 92, 24));
    m_spin->setObjectName(QString::number(SpinId));
    // The spin works through its buddy, the year edit.
    m_spin->setBuddy(m_yearEdit);
    m_spin->setRange(LunarCalendar::kFirstYear, LunarCalendar::kLastYear);

    // The list's height comes from its own size hint.
    m_monthList->setGeometry(clientRect(2, 26, 92, 26 + m_monthList->sizeHint().height()));
    m_monthList->setObjectName(QString::number(MonthListId));
    for (int month = 1; month <= 12; ++month)
        m_monthList->addItem(LunarCalendar::monthListName(month));
    m_monthList->setMaxVisibleItems(7);

    m_today->setGeometry(clientRect(165, 184, 238, 206));
    m_today->setObjectName(QString::number(TodayId));
    m_confirm->setGeometry(clientRect(255, 184, 328, 206));
    m_confirm->setObjectName(QString::number(ConfirmId));

    // The controls start from the calendar's own start date. They are set before the connections
    // below, so these first values trigger no handlers.
    int year = 0;
    int month = 0;
    int day = 0;
    m_calendar->GetDate(year, month, day);
    m_spin->setPosition(year);
    m_yearEdit->setText(yearText(year));
    // The month list index is the month minus 1.
    m_monthList->setCurrentIndex(month - 1);

    // A clicked day only needs a repaint so the lunar text follows it.
    connect(m_calendar, &CCalendar::dayClicked, this, [this] { update(); });
    connect(m_monthList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CCalendarFrm::onMonthChanged);
    connect(m_yearEdit, &QLineEdit::textChanged, this, &CCalendarFrm::onYearEdited);
    connect(m_today, &QPushButton::clicked, this, &CCalendarFrm::onToday);
    // Confirm reads the calendar's date at the moment of the click.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        int y = 0;
        int m = 0;
        int d = 0;
        m_calendar->GetDate(y, m, d);
        emit dateConfirmed(y, m, d);
    });
}

bool CCalendarFrm::Create(const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rect.left(), rect.top(), kWidth, kHeight);
    setObjectName(QString::number(id));
    show();
    return true;
}

QRect CCalendarFrm::clientRect(int left, int top, int right, int bottom) const
{
    // Width and height are right minus left and bottom minus top, so the right and bottom edges
    // are exclusive.
    return QRect(left + kEdge, top + kEdge, right - left, bottom - top);
}

void CCalendarFrm::moveCalendar(int year, int month)
{
    int oldYear = 0;
    int oldMonth = 0;
    int day = 0;
    m_calendar->GetDate(oldYear, oldMonth, day);
    // The day is clamped to the new month's length: 31 March moved to February 2023 becomes the
    // 28th.
    m_calendar->SetDate(year, month, std::min(day, LunarCalendar::daysInMonth(year, month)));
}

void CCalendarFrm::SyncDateControls()
{
    int year = 0;
    int month = 0;
    int day = 0;
    m_calendar->GetDate(year, month, day);
    // The month list is set last; its handler then finds the month unchanged and only repaints.
    m_spin->setPosition(year);
    moveCalendar(year, month);
    m_yearEdit->setText(yearText(year));
    update();
    m_monthList->setCurrentIndex(month - 1);
}

void CCalendarFrm::onMonthChanged(int index)
{
    int year = 0;
    int month = 0;
    int day = 0;
    m_calendar->GetDate(year, month, day);
    // An index of -1 or the current month leaves the calendar where it is.
    if (index >= 0 && index + 1 != month)
        moveCalendar(year, index + 1);
    update();
}

void CCalendarFrm::onYearEdited(const QString& text)
{
    // Fewer than four characters is treated as typing still in progress, and nothing moves.
    if (text.size() < 4)
        return;
    int year = 0;
    int month = 0;
    int day = 0;
    m_calendar->GetDate(year, month, day);
    // The spin reads the field: a year outside the range leaves its last position.
    const int edited = m_spin->position();
    // If setText below emits textChanged, the nested call ends here because the calendar already
    // holds the year.
    if (edited == year)
        return;
    moveCalendar(edited, month);
    m_yearEdit->setText(yearText(edited));
    update();
}

void CCalendarFrm::onToday()
{
    const QDate today = todayInRange();
    int year = 0;
    int month = 0;
    int day = 0;
    m_calendar->GetDate(year, month, day);
    // When the calendar already shows today, nothing changes.
    if (QDate(year, month, day) == today)
        return;
    m_calendar->SetDate(today.year(), today.month(), today.day());
    m_spin->setPosition(today.year());
    m_yearEdit->setText(yearText(today.year()));
    m_monthList->setCurrentIndex(today.month() - 1);
    update();
}

void CCalendarFrm::paintLunarText(QPainter& painter)
{
    int year = 0;
    int month = 0;
    int day = 0;
    m_calendar->GetDate(year, month, day);
    int lunarYear = 0;
    int lunarMonth = 0;
    int lunarDay = 0;
    // The return value is the solar term of the date, and 0 when the date has none.
    const int term = LunarCalendar::GetLunarDate(year, month, day, lunarYear, lunarMonth, lunarDay);

    // An opaque background makes each string overwrite whatever text was painted there before.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const auto textAt = [&](int x, int y, const QString& text) {
        // drawText places text by its baseline, so adding the ascent puts the top of the text at
        // y.
        painter.drawText(QPoint(x + kEdge, y + kEdge + painter.fontMetrics().ascent()), text);
    };
    textAt(15, 55, LunarCalendar::yearName(lunarYear));
    textAt(38, 75, LunarCalendar::monthName(lunarMonth));
    textAt(54, 95, LunarCalendar::dayName(lunarDay));
    // Without a term, sixteen spaces on the opaque ground blank out the previous term's name.
    textAt(15, 135,
           QString::fromUtf16(u"今日 ") +
               (term != 0 ? LunarCalendar::solarTermName(term) : QString(16, QLatin1Char(' '))));
    painter.setBackgroundMode(Qt::TransparentMode);

    const QDate today = todayInRange();
    // A 227 by 22 box at client (102, 155) surrounds today's date.
    const QRect box = clientRect(102, 155, 102 + 227, 155 + 22);
    // Dark on the top and left with light on the bottom and right gives a sunken edge.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
    painter.setPen(palette().color(QPalette::WindowText));
    // "%2d" pads the month and day, so single digits keep the width steady.
    textAt(106, 159, QString::asprintf("今天：%4d年%2d月%2d日", today.year(), today.month(), today.day()));
}

void CCalendarFrm::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    // Etched lines: grey above or left of white.
    const QColor grey(0x80, 0x80, 0x80);
    // A horizontal etched line, grey at client row 179 with white at row 180, above the buttons.
    painter.fillRect(QRect(kEdge, 179 + kEdge, kWidth - 2 * kEdge, 1), grey);
    painter.fillRect(QRect(kEdge, 180 + kEdge, kWidth - 2 * kEdge, 1), Qt::white);
    painter.fillRect(QRect(96 + kEdge, 1 + kEdge, 1, 180), grey);
    painter.fillRect(QRect(97 + kEdge, 1 + kEdge, 1, 180), Qt::white);
    paintLunarText(painter);
}
