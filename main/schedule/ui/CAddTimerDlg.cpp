/*
 * Builds and runs the editor for one timed-play entry. The caller fills the public value members,
 * DoModal copies them into the controls and runs the dialog, and OnOK copies the controls back in
 * fixed text forms: times as HH:mm:ss and dates as zero-padded year-month-day. The chosen mode
 * decides which half is read back. Weekly reads the weekday boxes, while single and holiday read
 * the two date combos, and the other half keeps its pre-filled values. Each date combo holds a
 * single item, which the calendar popup replaces.
 */
#include "CAddTimerDlg.h"

#include "CCalendar.h"
#include "CCalendarFrm.h"
#include "CCalendarShow.h"
#include "CDateCombo.h"
#include "Clock.h"
#include "LanguageCatalog.h"
#include "Localize.h"
#include "Prompter.h"
#include "TimeField.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The one time form used both to read stored times and to write them back.
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// Sets the control id and hands the pointer back, so controls can be made and tagged inside the
// member initialiser list.
template <typename T> T* withId(T* control, int id)
{
    setControlId(control, id);
    return control;
}

QString dateText(const QDate& date)
{
    // Zero-padded to four, two and two digits. OnCalendarRequested cuts dates at offsets 0, 5 and
    // 8, which relies on this form.
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QTime timeFromText(const QString& text)
{
    const QTime time = QTime::fromString(text, kTimeFormat);
    // Text that does not parse becomes midnight, which OnOK refuses as a start time. An unreadable
    // stored start must therefore be changed before the entry can be confirmed.
    return time.isValid() ? time : QTime(0, 0);
}

} // namespace

// The index into m_radios equals the mode number (0 single, 1 holiday, 2 weekly), as do the button
// group ids and m_nRadio.
CAddTimerDlg::CAddTimerDlg(Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_command(withId(new QComboBox(this), CommandCombo)),
      m_filePath(withId(new QLineEdit(this), FilePathEdit)),
      m_start(withId(new TimeField(this), StartPicker)),
      m_duration(withId(new TimeField(this), DurationPicker)),
      m_radios{withId(new QRadioButton(QStringLiteral("Single"), this), SingleRadio),
               withId(new QRadioButton(QStringLiteral("Holiday"), this), HolidayRadio),
               withId(new QRadioButton(QStringLiteral("Weekly"), this), WeeklyRadio)},
      m_dates{withId(new CDateCombo(this), DateFromCombo), withId(new CDateCombo(this), DateToCombo)},
      m_days{}, m_calendar(new CCalendarShow(this))
{
    setWindowTitle(QStringLiteral("Timed play"));
    static const char* const kDayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int day = 0; day < 7; ++day)
        m_days[day] = withId(new QCheckBox(QString::fromLatin1(kDayNames[day]), this), MondayBox + day);
    auto* choose = withId(new QPushButton(QStringLiteral("..."), this), ChooseButton);
    auto* ok = withId(new QPushButton(QStringLiteral("OK"), this), OkButton);
    auto* cancel = withId(new QPushButton(QStringLiteral("Cancel"), this), CancelButton);
    ok->setDefault(true);
    auto* group = new QButtonGroup(this);
    for (int mode = 0; mode < 3; ++mode)
        group->addButton(m_radios[mode], mode);

    auto* grid = new QGridLayout(this);
    const auto label = [this](const char* text, int id) {
        return withId(new QLabel(QString::fromLatin1(text), this), id);
    };
    grid->addWidget(label("Command", CommandLabel), 0, 0);
    grid->addWidget(m_command, 0, 1, 1, 3);
    grid->addWidget(label("File", FileLabel), 1, 0);
    grid->addWidget(m_filePath, 1, 1, 1, 2);
    grid->addWidget(choose, 1, 3);
    grid->addWidget(label("Start time", StartLabel), 2, 0);
    grid->addWidget(m_start, 2, 1);
    grid->addWidget(label("Duration", DurationLabel), 2, 2);
    grid->addWidget(m_duration, 2, 3);
    auto* radios = new QHBoxLayout;
    for (QRadioButton* radio : m_radios)
        radios->addWidget(radio);
    grid->addLayout(radios, 3, 0, 1, 4);
    grid->addWidget(label("From", DateFromLabel), 4, 0);
    grid->addWidget(m_dates[0], 4, 1);
    grid->addWidget(label("To", DateToLabel), 4, 2);
    grid->addWidget(m_dates[1], 4, 3);
    auto* days = new QHBoxLayout;
    for (QCheckBox* box : m_days)
        days->addWidget(box);
    grid->addLayout(days, 5, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 4);
    // The calendar stays hidden until a date combo asks for it.
    m_calendar->hide();

    connect(ok, &QPushButton::clicked, this, &CAddTimerDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CAddTimerDlg::OnCancel);
    connect(choose, &QPushButton::clicked, this, &CAddTimerDlg::OnChoose);
    // activated fires only for a user choice, not for the setCurrentIndex call in OnInitDialog.
    connect(m_command, qOverload<int>(&QComboBox::activated), this, &CAddTimerDlg::OnCommandChanged);
    connect(group, &QButtonGroup::idClicked, this, &CAddTimerDlg::OnRadio);
    for (CDateCombo* combo : m_dates)
        connect(combo, &CDateCombo::calendarRequested, this, &CAddTimerDlg::OnCalendarRequested);
    connect(m_calendar, &CCalendarShow::dateConfirmed, this, &CAddTimerDlg::OnCalendarPicked);
}

CAddTimerDlg::~CAddTimerDlg() = default;

void CAddTimerDlg::OnInitDialog()
{
    m_command->clear();
    m_command->addItem(GetLanguageString(QStringLiteral("IS_PLAY_LIST_FILE")));
    m_command->addItem(GetLanguageString(QStringLiteral("IS_PLAY_ITEM_FILE")));
    // A command outside the combo's items falls back to the first item.
    m_command->setCurrentIndex(m_nCommand >= 0 && m_nCommand < m_command->count() ? m_nCommand : 0);

    const QString today = dateText(Clock::instance().now().date());
    m_start->setTime(timeFromText(m_strStartTime));
    m_duration->setTime(timeFromText(m_strDuration));

    // A mode outside 0 to 2 falls back to single.
    const int mode = m_nMode >= 0 && m_nMode <= 2 ? m_nMode : 0;
    m_radios[mode]->setChecked(true);
    // m_nRadio is set here too, so it matches the checked radio even if no radio is ever clicked.
    m_nRadio = mode;
    enableModeControls(mode);

    // An empty date is pre-filled with today's date on the platform clock.
    setOnlyItem(m_dates[0], m_strDateFrom.isEmpty() ? today : m_strDateFrom);
    setOnlyItem(m_dates[1], m_strDateTo.isEmpty() ? today : m_strDateTo);
    for (int day = 0; day < 7; ++day) {
        m_days[day]->setChecked(m_bWeekdayIn[day] != 0);
        // m_bWeekday starts as the pre-fill, so that is what a confirmed non-weekly entry hands
        // back.
        m_bWeekday[day] = m_bWeekdayIn[day];
    }
    m_filePath->setText(m_strFilePath);
    LocalizeDialog(this, DialogId);
    // Cleared so that running the same dialog object again does not inherit an earlier
    // confirmation.
    m_bConfirmed = false;
}

bool CAddTimerDlg::DoModal()
{
    OnInitDialog();
    // Both are needed: an accept without OnOK does not count as confirmed.
    return exec() == QDialog::Accepted && m_bConfirmed;
}

void CAddTimerDlg::setOnlyItem(QComboBox* combo, const QString& text)
{
    // Cleared first so the combo holds exactly one item, which both itemText(0) and currentText()
    // then read.
    combo->clear();
    combo->addItem(text);
    combo->setCurrentIndex(0);
}

void CAddTimerDlg::enableModeControls(int mode)
{
    // Weekly enables only the weekday boxes; single and holiday enable only the date combos.
    const bool weekly = mode == 2;
    for (CDateCombo* combo : m_dates)
        combo->setEnabled(!weekly);
    for (QCheckBox* box : m_days)
        box->setEnabled(weekly);
}

void CAddTimerDlg::OnRadio(int value)
{
    m_nRadio = value;
    enableModeControls(value);
}

void CAddTimerDlg::OnCommandChanged(int index)
{
    m_nCommand = index;
}

void CAddTimerDlg::OnChoose()
{
    FileDialogRequest request;
    const char* filterKey =
        m_command->currentIndex() != 0 ? "IS_CHOICEPROGRAMFILEFROMEFF" : "IS_CHOICEPROGRAMFILEFROM";
    request.filter = Prompter::filterFromPairs(GetLanguageString(QLatin1String(filterKey)));
    const std::optional<QString> path = m_prompter.openFile(request);
    if (!path)
        return;
    m_filePath->setText(*path);
    m_strFileName = QFileInfo(*path).fileName();
}

void CAddTimerDlg::OnCalendarRequested(CDateCombo* combo)
{
    // Remembers which combo the picked date is written back to.
    m_nCalendarFor = combo == m_dates[1] ? 1 : 0;
    // Below the combo, reaching to its left; kept inside the dialog.
    const QRect r = combo->geometry();
    m_calendar->move(std::max(0, r.left() - 235), std::max(0, r.top() + 20));
    // Each request toggles the popup, so a second click hides it without reading the date.
    m_bCalendarShown = !m_bCalendarShown;
    if (!m_bCalendarShown) {
        m_calendar->hide();
        return;
    }
    const QString text = combo->itemText(0);
    if (!text.isEmpty()) {
        CCalendarFrm* frame = m_calendar->frame();
        // QString::toInt gives 0 for any part that is not a number.
        frame->calendar()->SetDate(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
        frame->SyncDateControls();
        frame->update();
    }
    m_calendar->raise();
    m_calendar->show();
}

void CAddTimerDlg::OnCalendarPicked(int year, int month, int day)
{
    m_bCalendarShown = false;
    m_calendar->hide();
    // Written in the same form as dateText, into the combo that opened the calendar.
    setOnlyItem(m_dates[m_nCalendarFor], QString::asprintf("%04d-%02d-%02d", year, month, day));
}

void CAddTimerDlg::OnOK()
{
    // Read from the radios rather than from m_nRadio. Weekly is checked first, then holiday, and
    // single is the fallback.
    m_nRadio = m_radios[2]->isChecked() ? 2 : m_radios[1]->isChecked() ? 1 : 0;
    if (m_nRadio == 2) {
        for (int day = 0; day < 7; ++day)
            m_bWeekday[day] = m_days[day]->isChecked() ? 1 : 0;
    } else {
        m_strDateFrom = m_dates[0]->currentText();
        m_strDateTo = m_dates[1]->currentText();
    }
    const QTime start = m_start->time();
    // A start of 00:00:00 sums to 0, is refused with a warning and keeps the dialog open. For
    // example, 00:00:01 sums to 1 and passes.
    if (start.hour() * 3600 + start.minute() * 60 + start.second() == 0) {
        m_prompter.message(GetLanguageString(QStringLiteral("IS_PLAYTIMENOTEMPTY")), windowTitle(),
                           MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    m_strStartTime = start.toString(kTimeFormat);
    m_strDuration = m_duration->time().toString(kTimeFormat);
    m_strFilePath = m_filePath->text();
    // A path typed, or kept from an edit, still gives the entry its file name.
    m_strFileName = QFileInfo(m_strFilePath).fileName();
    m_nCommand = m_command->currentIndex();
    // Set before accept, since DoModal reads it after exec returns.
    m_bConfirmed = true;
    accept();
}

void CAddTimerDlg::OnCancel()
{
    m_bConfirmed = false;
    // The base reject is called by name, because calling reject() here would re-enter the override
    // below without end.
    QDialog::reject();
}

void CAddTimerDlg::reject()
{
    // Escape and the close button reach this override, so every way out without OK leaves
    // m_bConfirmed false.
    OnCancel();
}
