// The calendar, its frame and dialog, the year field and the date combo, offscreen, with
// today fixed by a simulated clock.
#include "CCalendar.h"
#include "CCalendarFrm.h"
#include "CCalendarShow.h"
#include "CDateCombo.h"
#include "CYearEdit.h"
#include "CalendarMonth.h"
#include "Clock.h"
#include "LunarPictures.h"
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Today is 2024-02-10 (UTC), the lunar new year.
class CalendarWidgets : public ::testing::Test
{
protected:
    void SetUp() override { Clock::install(&m_clock); }
    void TearDown() override
    {
        Clock::install(nullptr);
        Prompter::install(nullptr);
    }

    SimulatedClock m_clock{QDateTime(QDate(2024, 2, 10), QTime(12, 0), Qt::UTC)};
};

QDate dateOf(const CCalendar& calendar)
{
    int year = 0;
    int month = 0;
    int day = 0;
    calendar.GetDate(year, month, day);
    return QDate(year, month, day);
}

// The picture drawn at `at` in the grabbed calendar equals `picture`, pixel for pixel.
bool pictureAt(const QImage& face, const QPoint& at, const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (face.pixel(at.x() + x, at.y() + y) != picture.pixel(x, y))
                return false;
    return true;
}

void typeInto(QWidget& widget, const QString& text)
{
    for (const QChar ch : text)
        QTest::keyClick(&widget, ch.toLatin1());
}

} // namespace

TEST_F(CalendarWidgets, TheGridShowsTheMonthWithItsLunarDays)
{
    CCalendar calendar;
    EXPECT_EQ(dateOf(calendar), QDate(2024, 2, 10));
    ASSERT_TRUE(calendar.SetDate(2024, 2, 20));
    const QImage face = calendar.grab().toImage();
    const QPoint client = calendar.contentsRect().topLeft();
    const CalendarMonth month(2024, 2);

    // Title band in its colour, 1 pixel inside the client area.
    EXPECT_EQ(face.pixel(client + QPoint(1, 1)), pixelFromColourRef(0x4646BE));
    EXPECT_EQ(face.pixel(client + QPoint(200, 18)), pixelFromColourRef(0x4646BE));
    // Each unselected day carries its lunar picture, copied as it is.
    for (int day : {1, 9, 10, 11, 29}) {
        const QImage picture = LunarPictures::picture(month.pictureOf(day));
        ASSERT_FALSE(picture.isNull()) << day;
        EXPECT_TRUE(pictureAt(face, client + month.picturePosition(day), picture)) << "day " << day;
    }
    // The new year's day shows the picture of the first month, not of a day.
    EXPECT_FALSE(pictureAt(face, client + month.picturePosition(10),
                           LunarPictures::picture(CalendarMonth::kFirstDayPicture)));
    // The selected day stands on its band; its picture's white ground takes the band's colour.
    const QRect band = month.selectionRect(20).translated(client);
    EXPECT_EQ(face.pixel(band.topLeft()), pixelFromColourRef(0xE69696));
    EXPECT_EQ(face.pixel(band.bottomRight()), pixelFromColourRef(0xE69696));
    const QImage picture = LunarPictures::picture(month.pictureOf(20));
    const QPoint at = client + month.picturePosition(20);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == qRgb(255, 255, 255)) {
                EXPECT_EQ(face.pixel(at + QPoint(x, y)), pixelFromColourRef(0xE69696));
            }
        }
    }
    // Outside the days the ground is white.
    EXPECT_EQ(face.pixel(client + QPoint(5, 30)), qRgb(255, 255, 255));
}

TEST_F(CalendarWidgets, DatesOutsideTheRangeOrTheMonthAreRefused)
{
    CCalendar calendar;
    EXPECT_FALSE(calendar.SetDate(2051, 1, 1));
    EXPECT_FALSE(calendar.SetDate(2023, 2, 29));
    EXPECT_FALSE(calendar.SetDate(1900, 12, 31));
    EXPECT_EQ(dateOf(calendar), QDate(2024, 2, 10));
    EXPECT_TRUE(calendar.SetDate(2050, 12, 31));
}

TEST_F(CalendarWidgets, AClickOnADayTellsTheOwnerAndTheMenuChangesColours)
{
    CCalendar calendar;
    calendar.show();
    QSignalSpy clicked(&calendar, &CCalendar::dayClicked);
    const CalendarMonth month(2024, 2);
    const QPoint client = calendar.contentsRect().topLeft();
    QTest::mouseClick(&calendar, Qt::LeftButton, Qt::NoModifier,
                      client + month.numberPosition(14) + QPoint(3, 3));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0], (QVariantList{2024, 2, 14}));
    EXPECT_EQ(dateOf(calendar), QDate(2024, 2, 14));
    // The same day again, or a cell without a day, tells nothing.
    QTest::mouseClick(&calendar, Qt::LeftButton, Qt::NoModifier,
                      client + month.numberPosition(14) + QPoint(3, 3));
    QTest::mouseClick(&calendar, Qt::LeftButton, Qt::NoModifier, client + QPoint(5, 30));
    EXPECT_EQ(clicked.count(), 1);

    ScriptedPrompter prompter([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    Prompter::install(&prompter);
    prompter.answerColor(QColor(0, 128, 0));
    calendar.OnCommand(CCalendar::ChooseTitleBackground);
    prompter.answerColor(std::nullopt);
    calendar.OnCommand(CCalendar::ChooseSelectedBackground);
    EXPECT_EQ(calendar.GetColor(CCalendar::TitleBackground), 0x008000u);
    EXPECT_EQ(calendar.GetColor(CCalendar::SelectedBackground), 0xE69696u);
    EXPECT_EQ(calendar.grab().toImage().pixel(client + QPoint(1, 1)), qRgb(0, 128, 0));
}

TEST_F(CalendarWidgets, TheFrameFollowsYearAndMonthChangesAndConfirmsTheDate)
{
    CCalendarShow dialog;
    dialog.show();
    CCalendarFrm& frame = *dialog.frame();
    CCalendar& calendar = *frame.calendar();
    QSignalSpy confirmed(&dialog, &CCalendarShow::dateConfirmed);
    EXPECT_EQ(frame.yearEdit()->text(), QStringLiteral("2024"));
    EXPECT_EQ(frame.monthList()->currentIndex(), 1);
    EXPECT_EQ(frame.monthList()->itemText(0), QString::fromUtf16(u"\u3000一月"));

    // Month: 2024-01-31 moved to February keeps within it.
    ASSERT_TRUE(calendar.SetDate(2024, 1, 31));
    frame.SyncDateControls();
    EXPECT_EQ(frame.monthList()->currentIndex(), 0);
    frame.monthList()->setCurrentIndex(1);
    EXPECT_EQ(dateOf(calendar), QDate(2024, 2, 29));

    // Year: typing a fourth digit moves the calendar; 2023 has no 29 February.
    frame.yearEdit()->setFocus();
    frame.yearEdit()->selectAll();
    typeInto(*frame.yearEdit(), QStringLiteral("2023"));
    EXPECT_EQ(dateOf(calendar), QDate(2023, 2, 28));
    // A year out of range leaves the date alone.
    frame.yearEdit()->selectAll();
    typeInto(*frame.yearEdit(), QStringLiteral("2099"));
    EXPECT_EQ(dateOf(calendar), QDate(2023, 2, 28));

    // "今天" goes back to today, "確定" confirms the date to the dialog's owner.
    frame.todayButton()->click();
    EXPECT_EQ(dateOf(calendar), QDate(2024, 2, 10));
    EXPECT_EQ(frame.yearEdit()->text(), QStringLiteral("2024"));
    EXPECT_EQ(frame.monthList()->currentIndex(), 1);
    frame.confirmButton()->click();
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_EQ(confirmed[0], (QVariantList{2024, 2, 10}));
}

TEST_F(CalendarWidgets, TheYearFieldTakesDigitsOnlyAndKeepsTheRangeOnLeaving)
{
    QWidget holder;
    auto* year = new CYearEdit(&holder);
    auto* other = new QPushButton(&holder);
    ASSERT_TRUE(year->Create(QRect(2, 2, 90, 22), &holder, 5101));
    other->move(0, 40);
    holder.show();
    QApplication::setActiveWindow(&holder);

    year->setFocus();
    typeInto(*year, QStringLiteral("1a8-5 0"));
    EXPECT_EQ(year->text(), QStringLiteral("1850"));
    QTest::keyClick(year, Qt::Key_Backspace); // dropped as well
    EXPECT_EQ(year->text(), QStringLiteral("1850"));
    other->setFocus();
    EXPECT_EQ(year->text(), QStringLiteral("1901"));

    year->setFocus();
    year->selectAll();
    typeInto(*year, QStringLiteral("3000"));
    other->setFocus();
    EXPECT_EQ(year->text(), QStringLiteral("2050"));
}

TEST_F(CalendarWidgets, TheDateComboAsksItsOwnerInsteadOfDropping)
{
    CDateCombo combo;
    combo.addItem(QStringLiteral("2024-02-10"));
    combo.resize(120, 24);
    combo.show();
    QSignalSpy asked(&combo, &CDateCombo::calendarRequested);
    QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].value<CDateCombo*>(), &combo);
    EXPECT_FALSE(combo.view()->isVisible());
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPoint(60, 12), combo.mapToGlobal(QPoint(60, 12)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&combo, &doubleClick);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(combo.view()->isVisible());
}
