// The timed-play list and entry dialogs offscreen: add, edit, delete and clear on the
// document's list, the rows they show, the calendar date pickers, the start-time check and
// times typed into the time fields.
#include "CAddTimerDlg.h"
#include "CCalendarShow.h"
#include "CDateCombo.h"
#include "CSetTimerDlg.h"
#include "Clock.h"
#include "LanguageCatalog.h"
#include "Localize.h"
#include "ScriptedPrompter.h"
#include "TaviscoDoc.h"
#include "TimeField.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Searches the dialog's descendants of type T for the first one whose kControlIdProperty equals
// id. When none matches, it records a non-fatal failure and returns nullptr, so the test goes on
// and reports the missing control by its id.
template <typename T> T* control(QWidget* dialog, int id)
{
    // findChildren also searches nested widgets, so a control inside a group box is found too. A
    // child without the property reads as 0 through toInt().
    for (T* child : dialog->findChildren<T*>())
        if (child->property(kControlIdProperty).toInt() == id)
            return child;
    ADD_FAILURE() << "no control " << id;
    return nullptr;
}

// Looks a key up in the catalog that SetUp installs, so it gives the program's English texts only
// between SetUp and TearDown.
QString text(const char* key)
{
    return GetLanguageString(QLatin1String(key));
}

class TimerDialogs : public ::testing::Test
{
protected:
    // Builds a private Language folder holding a copy of the program's English.ini and selects it
    // through the catalog. It then installs the catalog and the simulated clock as the
    // process-wide ones, so every dialog built later reads these texts and this fixed now.
    void SetUp() override
    {
        // The program's English texts, in a folder of the test's own (choosing writes setting.ini).
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Language")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/Language/English.ini"),
                                m_dir.path() + QStringLiteral("/Language/English.ini")));
        // The folder is passed with a trailing separator, together with the locale id that the
        // next line checks against English. The assert stops the test before any text lookup if
        // another language was picked.
        m_catalog.selectLanguage(m_dir.path() + QLatin1Char('/'), 0x0409);
        ASSERT_EQ(m_catalog.languageIndex(), int(LanguageCatalog::English));
        LanguageCatalog::install(&m_catalog);
        Clock::install(&m_clock);
    }
    // Uninstalls both globals, so nothing after this test reaches the catalog and clock, which are
    // fixture members destroyed with it.
    void TearDown() override
    {
        Clock::install(nullptr);
        LanguageCatalog::install(nullptr);
    }

    // Fills the entry dialog as an operator would and presses OK.
    using Fill = std::function<void(CAddTimerDlg&)>;
    // Gives the list dialog an EntryRunner to call instead of showing the entry dialog. It
    // initialises the controls, lets the test fill them, presses OK and returns confirmed(), which
    // decides whether OnAdd or OnEdit keeps the result. The fill is copied into the runner because
    // the runner outlives this call.
    CSetTimerDlg::EntryRunner operatorFills(Fill fill)
    {
        return [fill](CAddTimerDlg& dialog) {
            dialog.OnInitDialog();
            fill(dialog);
            dialog.OnOK();
            return dialog.confirmed();
        };
    }
    static void setStart(CAddTimerDlg& d, const QTime& time)
    {
        control<TimeField>(&d, CAddTimerDlg::StartPicker)->setTime(time);
    }
    static void setDuration(CAddTimerDlg& d, const QTime& time)
    {
        control<TimeField>(&d, CAddTimerDlg::DurationPicker)->setTime(time);
    }
    // Opens the calendar from the given combo and confirms a date in it, as a click on a day
    // would. The ASSERT inside this void helper only leaves the helper, so a calendar that did not
    // open lets the test run on and fail at a later check.
    static void pickDate(CAddTimerDlg& d, int combo, int year, int month, int day)
    {
        d.OnCalendarRequested(control<CDateCombo>(&d, combo));
        ASSERT_TRUE(d.calendarShown());
        d.calendar()->dateConfirmed(year, month, day);
    }
    // Adds one entry in the dialog's default mode with only a start time and a file set. The
    // duration stays at 00:00:00, and the rows of later tests show this as a single-program entry
    // with the clock's day as both dates.
    void addSingle(CSetTimerDlg& list, const char* file, const QTime& start)
    {
        list.setEntryRunner(operatorFills([file, start](CAddTimerDlg& d) {
            setStart(d, start);
            control<QLineEdit>(&d, CAddTimerDlg::FilePathEdit)->setText(QString::fromLatin1(file));
        }));
        list.OnAdd();
    }
    // Collects the texts of every column of row r in order, so that a whole row can be compared
    // with one expected list.
    QStringList row(const CSetTimerDlg& list, int r) const
    {
        QStringList texts;
        for (int c = 0; c < list.list()->columnCount(); ++c)
            texts << list.list()->item(r, c)->text();
        return texts;
    }

    QTemporaryDir m_dir;
    LanguageCatalog m_catalog;
    // Fixed at 10:00 on a set day; the date combos start on this day, and the tests compare
    // against it.
    SimulatedClock m_clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    // Any prompt the test did not script an answer for becomes a test failure carrying the
    // prompt's text.
    ScriptedPrompter m_prompter{[](const QString& what) { ADD_FAILURE() << what.toStdString(); }};
    // The document whose m_ledTimer list the list dialogs read and change directly.
    CTaviscoDoc m_document;
};

TEST_F(TimerDialogs, AWeeklyEntryForMondayAndFridayIsAddedAndShown)
{
    CSetTimerDlg list(m_document, m_prompter);
    list.setEntryRunner(operatorFills([](CAddTimerDlg& d) {
        setStart(d, QTime(8, 0));
        setDuration(d, QTime(0, 30));
        control<QRadioButton>(&d, CAddTimerDlg::WeeklyRadio)->click();
        control<QCheckBox>(&d, CAddTimerDlg::MondayBox)->setChecked(true);
        // The weekday boxes have consecutive ids starting at MondayBox, so MondayBox + 4 is Friday
        // and MondayBox + 6 is Sunday, matching bWeekday indices 0 to 6.
        control<QCheckBox>(&d, CAddTimerDlg::MondayBox + 4)->setChecked(true); // Friday
        control<QLineEdit>(&d, CAddTimerDlg::FilePathEdit)->setText(QStringLiteral("/shows/week.pro"));
    }));
    list.OnAdd();

    ASSERT_EQ(m_document.m_ledTimer.size(), 1u);
    const LedTimer& entry = *m_document.m_ledTimer[0];
    EXPECT_EQ(entry.nCommand, 0);
    // nMode 2 is the weekly mode; the holiday test below stores 1.
    EXPECT_EQ(entry.nMode, 2);
    const BOOL mondayAndFriday[7] = {1, 0, 0, 0, 1, 0, 0};
    EXPECT_TRUE(
        std::equal(std::begin(entry.bWeekday), std::end(entry.bWeekday), std::begin(mondayAndFriday)));
    // A weekly entry has no date range: strDateFrom holds the IS_NOTTIMECONFINE text and strDateTo
    // stays empty. strWeekText is left empty because the chosen days are kept in bWeekday.
    EXPECT_EQ(entry.strDateFrom, text("IS_NOTTIMECONFINE"));
    EXPECT_TRUE(entry.strDateTo.isEmpty());
    EXPECT_TRUE(entry.strWeekText.isEmpty());
    EXPECT_EQ(entry.strTimeFrom, QStringLiteral("08:00:00"));
    // The duration picker's time is stored in strTimeTo, and it is not an end time: a start at
    // 08:00 with half an hour gives 00:30:00 here.
    EXPECT_EQ(entry.strTimeTo, QStringLiteral("00:30:00"));
    EXPECT_EQ(entry.strFile, QStringLiteral("/shows/week.pro"));
    // strFile2 keeps only the part after the last '/', which is "week.pro" from "/shows/week.pro".
    EXPECT_EQ(entry.strFile2, QStringLiteral("week.pro"));
    EXPECT_EQ(entry.bDone, 0);
    // The eight columns are the number counting from 1, the command text, the mode text (empty for
    // weekly), the start, the date range, the weekday texts run together, the duration and the
    // full path.
    EXPECT_EQ(row(list, 0),
              QStringList({"1", text("IS_PLAYPROJECTFILE"), QString(), "08:00:00", text("IS_NOTTIMECONFINE"),
                           text("IS_MONDAY1") + text("IS_FRIDAY1"), "00:30:00", "/shows/week.pro"}));
}

TEST_F(TimerDialogs, ASingleEntrysDatesComeFromTheCalendars)
{
    CSetTimerDlg list(m_document, m_prompter);
    list.setEntryRunner(operatorFills([](CAddTimerDlg& d) {
        // Both combos start on today's date; a pick changes only the combo that opened the calendar.
        EXPECT_EQ(control<CDateCombo>(&d, CAddTimerDlg::DateFromCombo)->currentText(),
                  QStringLiteral("2026-03-02"));
        pickDate(d, CAddTimerDlg::DateFromCombo, 2024, 5, 1);
        EXPECT_EQ(control<CDateCombo>(&d, CAddTimerDlg::DateToCombo)->currentText(),
                  QStringLiteral("2026-03-02"));
        pickDate(d, CAddTimerDlg::DateToCombo, 2024, 5, 3);
        EXPECT_EQ(control<CDateCombo>(&d, CAddTimerDlg::DateFromCombo)->currentText(),
                  QStringLiteral("2024-05-01"));
        // Confirming a date closes the calendar again.
        EXPECT_FALSE(d.calendarShown());
        // The same combo twice opens and closes the calendar.
        auto* from = control<CDateCombo>(&d, CAddTimerDlg::DateFromCombo);
        // A second request from the same combo hides the calendar instead of reopening it.
        d.OnCalendarRequested(from);
        EXPECT_TRUE(d.calendar()->isVisibleTo(&d));
        d.OnCalendarRequested(from);
        EXPECT_FALSE(d.calendar()->isVisibleTo(&d));
        // Holiday mode keeps the date range and has no weekdays, so the entry is stored with the
        // IS_NOTWEEKCONFINE week text checked below.
        control<QRadioButton>(&d, CAddTimerDlg::HolidayRadio)->click();
        setStart(d, QTime(9, 15, 30));
    }));
    list.OnAdd();

    ASSERT_EQ(m_document.m_ledTimer.size(), 1u);
    const LedTimer& entry = *m_document.m_ledTimer[0];
    EXPECT_EQ(entry.nMode, 1);
    EXPECT_EQ(entry.strDateFrom, QStringLiteral("2024-05-01"));
    EXPECT_EQ(entry.strDateTo, QStringLiteral("2024-05-03"));
    EXPECT_EQ(entry.strWeekText, text("IS_NOTWEEKCONFINE"));
    EXPECT_EQ(row(list, 0)[2], text("IS_HOLIDAYPROGRAM"));
    // The date column joins the two dates with one space.
    EXPECT_EQ(row(list, 0)[4], QStringLiteral("2024-05-01 2024-05-03"));
    EXPECT_EQ(row(list, 0)[5], text("IS_NOTWEEKCONFINE"));
}

// The dialog's public m_ fields are set before OnInitDialog, which copies them into the controls,
// as the checks below show.
TEST_F(TimerDialogs, OpeningAWeeklyEntryEnablesOnlyTheWeekdays)
{
    CAddTimerDlg dialog(m_prompter);
    dialog.m_nMode = 2;
    dialog.m_nCommand = 1;
    dialog.m_bWeekdayIn[6] = 1; // Sunday
    dialog.m_strStartTime = QStringLiteral("07:45:00");
    dialog.OnInitDialog();
    EXPECT_TRUE(control<QRadioButton>(&dialog, CAddTimerDlg::WeeklyRadio)->isChecked());
    // In weekly mode both date combos are disabled, yet they still show the simulated clock's day.
    for (int id : {int(CAddTimerDlg::DateFromCombo), int(CAddTimerDlg::DateToCombo)}) {
        EXPECT_FALSE(control<CDateCombo>(&dialog, id)->isEnabled());
        EXPECT_EQ(control<CDateCombo>(&dialog, id)->currentText(), QStringLiteral("2026-03-02"));
    }
    // Every weekday box is enabled, and only index 6, Sunday, is checked.
    for (int day = 0; day < 7; ++day) {
        EXPECT_TRUE(control<QCheckBox>(&dialog, CAddTimerDlg::MondayBox + day)->isEnabled());
        EXPECT_EQ(control<QCheckBox>(&dialog, CAddTimerDlg::MondayBox + day)->isChecked(), day == 6);
    }
    // An m_nCommand of 1 selects the IS_PLAY_ITEM_FILE item of the command combo.
    EXPECT_EQ(control<QComboBox>(&dialog, CAddTimerDlg::CommandCombo)->currentText(),
              text("IS_PLAY_ITEM_FILE"));
    EXPECT_EQ(control<TimeField>(&dialog, CAddTimerDlg::StartPicker)->time(), QTime(7, 45));
    EXPECT_EQ(dialog.windowTitle(), m_catalog.dialogText(QStringLiteral("IDD167_Title")));

    // The insert command chooses any media or effect file.
    m_prompter.answerOpenFile(QStringLiteral("/media/clip.mp4"));
    // OnChoose takes the file from the prompter's scripted open-file answer. The full path goes
    // into the edit, and m_strFileName keeps only the name.
    dialog.OnChoose();
    EXPECT_EQ(control<QLineEdit>(&dialog, CAddTimerDlg::FilePathEdit)->text(),
              QStringLiteral("/media/clip.mp4"));
    EXPECT_EQ(dialog.m_strFileName, QStringLiteral("clip.mp4"));
}

// Nothing is filled in, so the start picker stays at 00:00:00. OnOK shows IS_PLAYTIMENOTEMPTY, the
// scripted Ok closes it, and confirmed() is false, so OnAdd keeps neither an entry nor a row.
TEST_F(TimerDialogs, AStartTimeOfMidnightIsRefusedAndNothingIsAdded)
{
    CSetTimerDlg list(m_document, m_prompter);
    m_prompter.answerMessage(MessageAnswer::Ok);
    list.setEntryRunner(operatorFills([](CAddTimerDlg&) {}));
    list.OnAdd();
    EXPECT_TRUE(m_document.m_ledTimer.empty());
    EXPECT_EQ(list.list()->rowCount(), 0);
    ASSERT_EQ(m_prompter.shown().size(), 1u);
    EXPECT_EQ(m_prompter.shown()[0].text, text("IS_PLAYTIMENOTEMPTY"));
}

TEST_F(TimerDialogs, EditChangesTheEntryInPlace)
{
    CSetTimerDlg list(m_document, m_prompter);
    addSingle(list, "/shows/a.pro", QTime(8, 0));
    addSingle(list, "/shows/b.pro", QTime(9, 0));
    // Keeps the address of the second entry to prove below that OnEdit changes that object rather
    // than replacing it.
    const LedTimer* second = m_document.m_ledTimer[1].get();

    list.list()->selectRow(1);
    list.setEntryRunner(operatorFills([](CAddTimerDlg& d) {
        // Pre-filled from the entry.
        EXPECT_EQ(control<TimeField>(&d, CAddTimerDlg::StartPicker)->time(), QTime(9, 0));
        EXPECT_EQ(control<QLineEdit>(&d, CAddTimerDlg::FilePathEdit)->text(), QStringLiteral("/shows/b.pro"));
        setDuration(d, QTime(1, 0));
    }));
    list.OnEdit();
    ASSERT_EQ(m_document.m_ledTimer.size(), 2u);
    // The same pointer sits at index 1, so the entry was edited in place.
    EXPECT_EQ(m_document.m_ledTimer[1].get(), second);
    EXPECT_EQ(second->strTimeTo, QStringLiteral("01:00:00"));
    EXPECT_EQ(second->strFile2, QStringLiteral("b.pro"));
    EXPECT_EQ(row(list, 1)[1], text("IS_PLAYFILE"));
    EXPECT_EQ(row(list, 1)[6], QStringLiteral("01:00:00"));

    // Without a selection nothing runs.
    list.list()->clearSelection();
    // A runner that fails the test if it is called; with no row selected, OnEdit must not run the
    // entry dialog at all.
    list.setEntryRunner([](CAddTimerDlg&) {
        ADD_FAILURE() << "the entry dialog ran";
        return false;
    });
    list.OnEdit();
}

TEST_F(TimerDialogs, DeleteRenumbersAndCancelDoesNotBringEntriesBack)
{
    CSetTimerDlg list(m_document, m_prompter);
    // Four single entries, a to d, all starting at 08:00:00.
    for (const char* file : {"/a.pro", "/b.pro", "/c.pro", "/d.pro"})
        addSingle(list, file, QTime(8, 0));
    list.list()->selectRow(1);
    // Deleting row 1 removes b. The remaining rows are renumbered, so the number column reads 1,
    // 2, 3 without a gap.
    list.OnDelete();
    ASSERT_EQ(m_document.m_ledTimer.size(), 3u);
    EXPECT_EQ(m_document.m_ledTimer[1]->strFile, QStringLiteral("/c.pro"));
    EXPECT_EQ(row(list, 0)[0], QStringLiteral("1"));
    EXPECT_EQ(row(list, 1)[0], QStringLiteral("2"));
    EXPECT_EQ(row(list, 1)[7], QStringLiteral("/c.pro"));

    // Rows that are not next to each other: exactly those go.
    list.list()->clearSelection();
    // MultiSelection makes selectRow add to the selection instead of replacing it. Rows 0 and 2 (a
    // and d) are then deleted together, and c alone remains.
    list.list()->setSelectionMode(QAbstractItemView::MultiSelection);
    list.list()->selectRow(0);
    list.list()->selectRow(2);
    list.OnDelete();
    ASSERT_EQ(m_document.m_ledTimer.size(), 1u);
    EXPECT_EQ(m_document.m_ledTimer[0]->strFile, QStringLiteral("/c.pro"));
    EXPECT_EQ(row(list, 0),
              QStringList({"1", text("IS_PLAYPROJECTFILE"), text("IS_SINGELPROGRAM"), "08:00:00",
                           "2026-03-02 2026-03-02", text("IS_NOTWEEKCONFINE"), "00:00:00", "/c.pro"}));
    // The dialog changes the document as it goes, so rejecting it afterwards does not undo the
    // deletions.
    list.reject();
    EXPECT_EQ(m_document.m_ledTimer.size(), 1u);

    // Clear empties both the document's list and the table.
    list.OnClear();
    EXPECT_TRUE(m_document.m_ledTimer.empty());
    EXPECT_EQ(list.list()->rowCount(), 0);
}

TEST_F(TimerDialogs, TheListShowsTheDocumentsEntriesInOrder)
{
    // A first list dialog adds one entry and is destroyed at once; the entry stays in the
    // document.
    addSingle(*std::make_unique<CSetTimerDlg>(m_document, m_prompter), "/first.pro", QTime(6, 0));
    // A weekly entry is put into the document directly, without any dialog, so a list dialog built
    // afterwards must read every entry from the document.
    auto weekly = std::make_unique<LedTimer>();
    weekly->nCommand = 1;
    weekly->nMode = 2;
    weekly->bWeekday[2] = 1;
    weekly->strDateFrom = text("IS_NOTTIMECONFINE");
    weekly->strTimeFrom = QStringLiteral("10:00:00");
    weekly->strTimeTo = QStringLiteral("00:05:00");
    weekly->strFile = QStringLiteral("/clip.mp4");
    m_document.m_ledTimer.push_back(std::move(weekly));

    // Built after both entries exist, so its rows come from the document in the document's order.
    CSetTimerDlg list(m_document, m_prompter);
    ASSERT_EQ(list.list()->rowCount(), 2);
    EXPECT_EQ(row(list, 0)[7], QStringLiteral("/first.pro"));
    // nCommand 1 shows IS_INSERTPLAYPROGRAMFILE, and bWeekday[2] alone gives IS_WEDNESDAY1. The
    // number 2 comes from the entry's position.
    EXPECT_EQ(row(list, 1),
              QStringList({"2", text("IS_INSERTPLAYPROGRAMFILE"), QString(), "10:00:00",
                           text("IS_NOTTIMECONFINE"), text("IS_WEDNESDAY1"), "00:05:00", "/clip.mp4"}));
    EXPECT_EQ(list.list()->horizontalHeaderItem(6)->text(), text("IS_TIMERTIMELEGHT"));
    EXPECT_EQ(list.windowTitle(), m_catalog.dialogText(QStringLiteral("IDD163_Title")));
}

// What the operator types into a time field that has the focus, and the time it must give.
struct TypedTime
{
    // Given to SCOPED_TRACE, so a failure names its case.
    const char* name;
    // The keys sent to the focused field.
    std::function<void(QWidget*)> keys;
    // The time that both fields must give after OK.
    QTime expected;
};

// Ctrl+A selects the field's whole text, so the keys that follow are typed over it.
void selectAll(QWidget* field)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
}

// Each case types the same keys into both the start field and the duration field of a new dialog,
// presses OK, then checks both stored strings.
TEST_F(TimerDialogs, TypedTimesAreTakenAsTyped)
{
    const TypedTime cases[] = {
        {"digits from the start",
         [](QWidget* f) {
             QTest::keyClick(f, Qt::Key_Home);
             // Typed digits overwrite the fields one after another from the start, stepping over
             // the colons, so 104000 gives 10:40:00.
             QTest::keyClicks(f, "104000");
         },
         QTime(10, 40, 0)},
        {"digits over the whole text",
         [](QWidget* f) {
             selectAll(f);
             QTest::keyClicks(f, "104000");
         },
         QTime(10, 40, 0)},
        {"a time with colons over the whole text",
         [](QWidget* f) {
             selectAll(f);
             QTest::keyClicks(f, "10:40:00");
         },
         QTime(10, 40, 0)},
        {"the last two fields alone",
         [](QWidget* f) {
             // Two steps right reach the minutes: the cursor steps over the colon.
             QTest::keyClick(f, Qt::Key_Home);
             QTest::keyClick(f, Qt::Key_Right);
             QTest::keyClick(f, Qt::Key_Right);
             // Typed from the minutes on, 2530 fills the minutes and seconds and leaves the hours
             // at 00.
             QTest::keyClicks(f, "2530");
         },
         QTime(0, 25, 30)},
        {"an hour beyond the day is its last hour",
         [](QWidget* f) {
             selectAll(f);
             // 99 is not an hour, so the hours are held at their largest value, 23, and the rest
             // stays 00.
             QTest::keyClicks(f, "990000");
         },
         QTime(23, 0, 0)},
        {"arrow keys step the hours",
         [](QWidget* f) {
             QTest::keyClick(f, Qt::Key_Home);
             // With the cursor in the hours, each Up adds one hour, so two presses give 02:00:00.
             QTest::keyClick(f, Qt::Key_Up);
             QTest::keyClick(f, Qt::Key_Up);
         },
         QTime(2, 0, 0)},
        {"typed minutes, then a step down",
         [](QWidget* f) {
             selectAll(f);
             QTest::keyClicks(f, "08:30:00");
             // Four steps left from the end bring the cursor back into the minutes, where Down
             // takes 30 to 29.
             QTest::keyClick(f, Qt::Key_Left);
             QTest::keyClick(f, Qt::Key_Left);
             QTest::keyClick(f, Qt::Key_Left);
             QTest::keyClick(f, Qt::Key_Left);
             QTest::keyClick(f, Qt::Key_Down);
         },
         QTime(8, 29, 0)},
    };
    for (const TypedTime& c : cases) {
        SCOPED_TRACE(c.name);
        CAddTimerDlg dialog(m_prompter);
        dialog.OnInitDialog();
        // Shown so that the fields can take the focus the keys are typed into.
        dialog.show();
        for (const int id : {int(CAddTimerDlg::StartPicker), int(CAddTimerDlg::DurationPicker)}) {
            // Found through its spin-box base class; ASSERT_NE stops this case when the control is
            // not there.
            QWidget* field = control<QAbstractSpinBox>(&dialog, id);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            c.keys(field);
        }
        dialog.OnOK();
        ASSERT_TRUE(dialog.confirmed());
        // Both stored strings use the HH:mm:ss form, so 10:40 becomes 10:40:00.
        const QString expected = c.expected.toString(QStringLiteral("HH:mm:ss"));
        EXPECT_EQ(dialog.m_strStartTime, expected);
        EXPECT_EQ(dialog.m_strDuration, expected);
    }
}

// One row with a long path and one weekly row with all seven weekdays supply the widest texts.
TEST_F(TimerDialogs, TheListsColumnsShowTheirWholeTexts)
{
    CSetTimerDlg list(m_document, m_prompter);
    addSingle(list, "/srv/led/programs/shopping-centre/north-entrance/evening-show-2026.pro", QTime(18, 30));
    list.setEntryRunner(operatorFills([](CAddTimerDlg& d) {
        control<QRadioButton>(&d, CAddTimerDlg::WeeklyRadio)->click();
        for (int day = 0; day < 7; ++day)
            control<QCheckBox>(&d, CAddTimerDlg::MondayBox + day)->setChecked(true);
        setStart(d, QTime(7, 0));
        setDuration(d, QTime(12, 0));
    }));
    list.OnAdd();
    ASSERT_EQ(list.list()->rowCount(), 2);

    const QTableWidget& table = *list.list();
    // Cells and headings may use different fonts, so each is measured with its own metrics.
    const QFontMetrics cells(table.font());
    const QFontMetrics headings(table.horizontalHeader()->font());
    for (int c = 0; c < table.columnCount(); ++c) {
        SCOPED_TRACE(c);
        // Each column must be at least as wide as its heading and as every cell text in it.
        EXPECT_GE(table.columnWidth(c), headings.horizontalAdvance(table.horizontalHeaderItem(c)->text()));
        for (int r = 0; r < table.rowCount(); ++r)
            EXPECT_GE(table.columnWidth(c), cells.horizontalAdvance(table.item(r, c)->text())) << "row " << r;
    }
}

} // namespace
