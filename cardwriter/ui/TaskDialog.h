#pragma once

#include "TaskList.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTimeEdit;

// Edits one task: program, program type, enhanced fade, and its period by date or by
// weekday. OK runs the task list's checks and stays open with their message when one
// fails. Reads the task list for the overlap check; owns nothing of it. GUI thread only.
class TaskDialog : public QDialog
{
    Q_OBJECT
public:
    // `ownRow` is the row being modified (left out of the overlap check), or -1.
    TaskDialog(const TaskList& list, const TaskDetails& initial, int ownRow, QWidget* parent = nullptr);

    // A new task: normal, no fade, by date, from now for one second.
    static TaskDetails newTask();

    TaskDetails task() const;
    void accept() override;

private:
    void browse();
    void updateMode();

    const TaskList& m_list;
    int m_ownRow;
    QLineEdit* m_path = nullptr;
    QRadioButton* m_normal = nullptr;
    QRadioButton* m_holiday = nullptr;
    QRadioButton* m_noFade = nullptr;
    QRadioButton* m_fade = nullptr;
    QRadioButton* m_byDate = nullptr;
    QRadioButton* m_byWeekday = nullptr;
    QDateEdit* m_startDate = nullptr;
    QTimeEdit* m_startTime = nullptr;
    QDateEdit* m_endDate = nullptr;
    QTimeEdit* m_endTime = nullptr;
    QTimeEdit* m_weekStartTime = nullptr;
    QTimeEdit* m_weekEndTime = nullptr;
    std::array<QCheckBox*, 7> m_days{};
};
