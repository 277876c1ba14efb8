#pragma once

#include "BackgroundJob.h"
#include "CardFormatter.h"
#include "CardToolDialog.h"
#include "LampLibrary.h"
#include "TaskList.h"

#include <functional>
#include <optional>

class QCheckBox;
class QSpinBox;
class QTreeWidget;

// The schedule dialog: tasks with their periods, written as the card's task table.
// Reads the lamp-type library when it opens and writes it back when it closes, only
// when it changed. Does not own the DMX settings. GUI thread only.
class ScheduleDialog : public CardToolDialog
{
    Q_OBJECT
public:
    // Edits a task; gives nothing when the operator cancels. The default opens the task dialog.
    using TaskEditor =
        std::function<std::optional<TaskDetails>(const TaskList&, const TaskDetails&, int ownRow)>;

    ScheduleDialog(DmxSettings& dmx, const QString& lampLibraryPath, QWidget* parent = nullptr);

    void setTaskEditor(TaskEditor editor) { m_editTask = std::move(editor); }
    const TaskList& tasks() const { return m_tasks; }
    QTreeWidget* view() const { return m_view; }
    void selectRow(int row);

    void addTask();
    void modifyTask();
    void deleteTask();
    void moveUp();
    void moveDown();
    void writeCard();
    void formatCard();
    void importTaskList();

    void done(int result) override;

signals:
    void formatFinished(bool ok);

protected:
    bool isBusy() const override { return isWriting() || m_format.isRunning(); }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the columns to their headings and texts, sharing out the room that is left.
    void fitColumns();
    void widenToColumns();
    int selectedRow() const;
    void showTasks(int selected);
    void buildButtons(class QGridLayout* grid);
    void formatEnded(const CardFormatter::Result& result);

    TaskList m_tasks;
    LampLibrary m_lamps;
    TaskEditor m_editTask;
    QTreeWidget* m_view = nullptr;
    QCheckBox* m_mainsSync = nullptr;
    QSpinBox* m_startChannel = nullptr;
    BackgroundJob m_format; // the card's formatting, one at a time
};
