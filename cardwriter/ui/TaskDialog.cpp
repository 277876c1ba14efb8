/*
 * Builds a modal task editor from the given TaskDetails, and task() turns the widgets back into
 * one. Three pairs of radio buttons choose the program type, the fade, and whether the period goes
 * by date or by weekday. updateMode keeps a holiday program on dates and enables either the date
 * and time editors or the weekday times and day boxes. On OK, accept runs the list's check on
 * task(), with the own row left out, and closes only when it passes.
 */
#include "TaskDialog.h"

#include "DateTimeTyping.h"
#include "DialogButtons.h"
#include "Prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const QString TimeFormat = QStringLiteral("HH:mm:ss");

// Two radio buttons in a box of their own, so each pair is exclusive by itself.
QGroupBox* radioPair(QWidget* parent, QRadioButton*& first, const QString& firstText, const char* firstName,
                     QRadioButton*& second, const QString& secondText, const char* secondName)
{
    auto* box = new QGroupBox(parent);
    auto* layout = new QHBoxLayout(box);
    first = new QRadioButton(firstText, box);
    first->setObjectName(QLatin1String(firstName));
    second = new QRadioButton(secondText, box);
    second->setObjectName(QLatin1String(secondName));
    layout->addWidget(first);
    layout->addWidget(second);
    // The first button starts checked, so each pair has a choice before the caller applies its
    // initial values.
    first->setChecked(true);
    return box;
}

template <typename Edit>
Edit* picker(QWidget* parent, const char* name, const QString& format, DateTimeTyping& typing)
{
    // Every editor is registered with the same DateTimeTyping, owned by the dialog, and shows the
    // given display format.
    auto* edit = new Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(format);
    typing.watch(edit);
    return edit;
}

} // namespace

TaskDialog::TaskDialog(const TaskList& list, const TaskDetails& initial, int ownRow, QWidget* parent)
    : QDialog(parent), m_list(list), m_ownRow(ownRow)
{
    setWindowTitle(QStringLiteral("任务"));
    auto* layout = new QVBoxLayout(this);

    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(initial.path, this);
    m_path->setObjectName(QStringLiteral("pathEdit"));
    auto* browseButton = new QPushButton(QStringLiteral("..."), this);
    connect(browseButton, &QPushButton::clicked, this, &TaskDialog::browse);
    pathRow->addWidget(m_path);
    pathRow->addWidget(browseButton);
    layout->addLayout(pathRow);

    layout->addWidget(radioPair(this, m_normal, QStringLiteral("普通节目"), "normalRadio", m_holiday,
                                QStringLiteral("节假日节目"), "holidayRadio"));
    layout->addWidget(radioPair(this, m_noFade, QStringLiteral("不需要"), "noFadeRadio", m_fade,
                                QStringLiteral("需要"), "fadeRadio"));
    layout->addWidget(radioPair(this, m_byDate, QStringLiteral("按日期"), "byDateRadio", m_byWeekday,
                                QStringLiteral("按星期"), "byWeekdayRadio"));
    // Only the second button of each pair is set from initial; unchecking it leaves the first
    // still checked from radioPair, and checking it unchecks the first.
    m_holiday->setChecked(initial.holiday);
    m_fade->setChecked(initial.fade);
    m_byWeekday->setChecked(initial.byWeekday);

    auto* dates = new QGridLayout;
    auto* typing = new DateTimeTyping(this);
    m_startDate = picker<QDateEdit>(this, "startDate", QStringLiteral("yyyy-MM-dd"), *typing);
    m_startTime = picker<QTimeEdit>(this, "startTime", TimeFormat, *typing);
    m_endDate = picker<QDateEdit>(this, "endDate", QStringLiteral("yyyy-MM-dd"), *typing);
    m_endTime = picker<QTimeEdit>(this, "endTime", TimeFormat, *typing);
    m_weekStartTime = picker<QTimeEdit>(this, "weekStartTime", TimeFormat, *typing);
    m_weekEndTime = picker<QTimeEdit>(this, "weekEndTime", TimeFormat, *typing);
    m_startDate->setDate(initial.start.date());
    m_startTime->setTime(initial.start.time());
    m_endDate->setDate(initial.end.date());
    m_endTime->setTime(initial.end.time());
    // The weekday times start from the same times as the dated period, so switching modes keeps
    // the times.
    m_weekStartTime->setTime(initial.start.time());
    m_weekEndTime->setTime(initial.end.time());
    dates->addWidget(new QLabel(QStringLiteral("开始"), this), 0, 0);
    dates->addWidget(m_startDate, 0, 1);
    dates->addWidget(m_startTime, 0, 2);
    dates->addWidget(m_weekStartTime, 0, 3);
    dates->addWidget(new QLabel(QStringLiteral("结束"), this), 1, 0);
    dates->addWidget(m_endDate, 1, 1);
    dates->addWidget(m_endTime, 1, 2);
    dates->addWidget(m_weekEndTime, 1, 3);
    layout->addLayout(dates);

    auto* days = new QHBoxLayout;
    for (int d = 0; d < 7; ++d) {
        m_days[std::size_t(d)] = new QCheckBox(TaskList::weekdayNames().at(d), this);
        // Object names run day1 to day7, while m_days and initial.days are indexed 0 to 6.
        m_days[std::size_t(d)]->setObjectName(QStringLiteral("day%1").arg(d + 1));
        m_days[std::size_t(d)]->setChecked(initial.days[std::size_t(d)]);
        days->addWidget(m_days[std::size_t(d)]);
    }
    layout->addLayout(days);
    auto* weekdayList = new QListWidget(this);
    weekdayList->addItems(TaskList::weekdayNames());
    weekdayList->setMaximumHeight(60);
    layout->addWidget(weekdayList);

    auto* buttons = okCancelButtons(this);
    layout->addWidget(buttons);

    // These are connected after the initial values are set and then run once, so the enabled
    // widgets match those values.
    for (QRadioButton* radio : {m_normal, m_holiday, m_byDate, m_byWeekday})
        connect(radio, &QRadioButton::toggled, this, &TaskDialog::updateMode);
    updateMode();
}

TaskDetails TaskDialog::newTask()
{
    TaskDetails task;
    task.start = QDateTime::currentDateTime();
    // Rebuilding the time from hours, minutes and seconds drops the milliseconds: 10:15:30.450
    // becomes 10:15:30, and end is 10:15:31.
    task.start.setTime(
        QTime(task.start.time().hour(), task.start.time().minute(), task.start.time().second()));
    task.end = task.start.addSecs(1);
    return task;
}

void TaskDialog::updateMode()
{
    // A holiday program always plays by date.
    if (m_holiday->isChecked() && m_byWeekday->isChecked())
        m_byDate->setChecked(true);
    // In date mode the dated start and end editors are enabled; in weekday mode the two weekday
    // times and the seven day boxes are.
    const bool byDate = !m_byWeekday->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_startDate, m_startTime, m_endDate, m_endTime})
        w->setEnabled(byDate);
    m_weekStartTime->setEnabled(!byDate);
    m_weekEndTime->setEnabled(!byDate);
    for (QCheckBox* day : m_days)
        day->setEnabled(!byDate);
}

void TaskDialog::browse()
{
    FileDialogRequest request;
    request.filter =
        Prompter::filterFromPairs(QStringLiteral("RGB file(*.rgb)|*.rgb|Flash File( *.swf)|*.swf||"));
    if (const std::optional<QString> path = Prompter::instance().openFile(request))
        m_path->setText(*path);
}

TaskDetails TaskDialog::task() const
{
    TaskDetails task;
    task.path = m_path->text();
    task.byWeekday = m_byWeekday->isChecked();
    task.holiday = m_holiday->isChecked();
    task.fade = m_fade->isChecked();
    for (std::size_t d = 0; d < 7; ++d)
        task.days[d] = m_days[d]->isChecked();
    // In weekday mode the times come from the weekday editors, but the dates still come from the
    // date editors, which are disabled then and keep their last values.
    task.start =
        QDateTime(m_startDate->date(), task.byWeekday ? m_weekStartTime->time() : m_startTime->time());
    task.end = QDateTime(m_endDate->date(), task.byWeekday ? m_weekEndTime->time() : m_endTime->time());
    return task;
}

void TaskDialog::accept()
{
    // The check runs on the widgets' current task against the list, with m_ownRow excluded; any
    // result but Ok shows its message and keeps the dialog open.
    const TaskList::Check check = m_list.check(task(), m_ownRow);
    if (check != TaskList::Check::Ok) {
        Prompter::instance().message(TaskList::checkMessage(check), windowTitle(), MessageButtons::Ok,
                                     MessageIcon::None);
        return;
    }
    QDialog::accept();
}
