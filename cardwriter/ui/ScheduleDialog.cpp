/*
 * Shows the card's task schedule in an eight-column list and edits it through buttons that each
 * run one member. Task edits go through m_editTask, which by default opens a TaskDialog; they
 * change m_tasks, and then showTasks rebuilds every row from m_tasks and reselects one. fitColumns
 * recomputes column widths whenever the list's viewport resizes, and widenToColumns grows the
 * shown dialog toward the rows' width. Writing hands m_tasks' records to the base dialog's
 * startWrite, while formatting runs on m_format's background job with the dialog disabled until
 * formatEnded. Closing waits while either job runs and saves the lamp library first.
 */
#include "ScheduleDialog.h"

#include "ProgramDirectory.h"
#include "Prompter.h"
#include "SorbeckLog.h"
#include "TaskDialog.h"
#include "TaskListFile.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shares of the list's width, in percent, by which the columns take the room their texts leave.
const int ColumnPercent[TaskList::ColumnCount] = {6, 20, 15, 15, 10, 10, 10, 14};

} // namespace

ScheduleDialog::ScheduleDialog(DmxSettings& dmx, const QString& lampLibraryPath, QWidget* parent)
    : CardToolDialog(dmx, parent), m_lamps(lampLibraryPath)
{
    setWindowTitle(QStringLiteral("Sorbeck"));
    // The default editor runs a modal TaskDialog over the current list and passes ownRow through,
    // so a modified row is not checked against itself. A cancelled dialog gives nullopt, and the
    // caller then leaves the list untouched.
    m_editTask = [this](const TaskList& list, const TaskDetails& initial,
                        int ownRow) -> std::optional<TaskDetails> {
        TaskDialog dialog(list, initial, ownRow, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.task();
    };

    auto* layout = new QVBoxLayout(this);
    m_view = new QTreeWidget(this);
    m_view->setObjectName(QStringLiteral("taskList"));
    m_view->setRootIsDecorated(false);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("路径"), QStringLiteral("起始时间"),
                             QStringLiteral("结束时间"), QStringLiteral("星期"), QStringLiteral("播放标志"),
                             QStringLiteral("节目类型"), QStringLiteral("增强渐变效果")});
    // The columns follow their texts, not the header's own stretching.
    m_view->header()->setStretchLastSection(false);
    // The viewport's resize events reach eventFilter, which refits the columns to the new width.
    m_view->viewport()->installEventFilter(this);
    // Never so narrow that a heading is cut; longer rows scroll sideways.
    int headings =
        2 * m_view->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    for (int c = 0; c < TaskList::ColumnCount; ++c)
        headings += m_view->header()->sectionSizeHint(c);
    m_view->setMinimumWidth(headings);
    layout->addWidget(m_view);
    layout->addLayout(driveRow());

    auto* sync = new QHBoxLayout;
    m_mainsSync = new QCheckBox(QStringLiteral("交流同步"), this);
    m_mainsSync->setObjectName(QStringLiteral("mainsSyncCheck"));
    m_startChannel = new QSpinBox(this);
    m_startChannel->setObjectName(QStringLiteral("startChannelSpin"));
    m_startChannel->setRange(0, 65535);
    m_startChannel->setValue(1);
    // The start channel only counts under mains sync, so it stays disabled until the box is
    // ticked; writeCard sends -1 in its place otherwise.
    m_startChannel->setEnabled(false);
    connect(m_mainsSync, &QCheckBox::toggled, m_startChannel, &QSpinBox::setEnabled);
    sync->addWidget(m_mainsSync);
    sync->addWidget(m_startChannel);
    sync->addStretch();
    layout->addLayout(sync);

    auto* grid = new QGridLayout;
    buildButtons(grid);
    layout->addLayout(grid);

    // A library that fails to load only brings an error box; the dialog still opens, and done
    // still calls saveIfChanged on it.
    if (!m_lamps.load())
        Prompter::instance().message(QStringLiteral("错误！"), windowTitle(), MessageButtons::Ok,
                                     MessageIcon::Error);
}

void ScheduleDialog::buildButtons(QGridLayout* grid)
{
    // Each entry gives a button's text, its object name and the member its click runs.
    const struct
    {
        const char* text;
        const char* name;
        void (ScheduleDialog::*action)();
    } table[] = {
        {"添加任务", "addTaskButton", &ScheduleDialog::addTask},
        {"修改任务", "modifyTaskButton", &ScheduleDialog::modifyTask},
        {"刪除任务", "deleteTaskButton", &ScheduleDialog::deleteTask},
        {"上移", "upButton", &ScheduleDialog::moveUp},
        {"下移", "downButton", &ScheduleDialog::moveDown},
        {"写卡", "writeCardButton", &ScheduleDialog::writeCard},
        {"格式化", "formatButton", &ScheduleDialog::formatCard},
        {"导入", "importButton", &ScheduleDialog::importTaskList},
        {"设置灯具", "lampButton", nullptr},
        {"DMX写址", "dmxButton", &ScheduleDialog::openDmxDialog},
        {"退出", "exitButton", nullptr},
    };
    int index = 0;
    for (const auto& entry : table) {
        auto* b = new QPushButton(QString::fromUtf8(entry.text), this);
        b->setObjectName(QLatin1String(entry.name));
        // No button becomes the dialog's default when it takes focus, so Enter does not trigger
        // one.
        b->setAutoDefault(false);
        if (entry.action)
            connect(b, &QPushButton::clicked, this, entry.action);
        // Six buttons go to a grid row: the eleven entries fill row 0 with indices 0 to 5 and row
        // 1 with 6 to 10, so index 7 lands at row 1, column 1.
        grid->addWidget(b, index / 6, index % 6);
        ++index;
    }
}

void ScheduleDialog::showEvent(QShowEvent* event)
{
    CardToolDialog::showEvent(event);
    // This runs after the base class's show handling, so the dialog is visible; widenToColumns
    // does nothing before that, so rows loaded earlier widen the dialog only here.
    widenToColumns();
}

bool ScheduleDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the list's viewport refit columns; every event still goes on to the base
    // class filter.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return CardToolDialog::eventFilter(watched, event);
}

void ScheduleDialog::fitColumns()
{
    // Each column as wide as its heading and its texts; the room left over goes to the
    // columns by their shares.
    int needed[TaskList::ColumnCount];
    int total = 0;
    for (int c = 0; c < TaskList::ColumnCount; ++c) {
        m_view->resizeColumnToContents(c);
        needed[c] = m_view->columnWidth(c);
        total += needed[c];
    }
    // When the texts already fill or overflow the viewport, spare is 0 and each column keeps its
    // content width, so the list scrolls sideways. The shares add to 100, but integer division
    // drops remainders: with 99 spare pixels the columns get 5, 19, 14, 14, 9, 9, 9 and 13, and 7
    // pixels stay unused.
    const int spare = std::max(0, m_view->viewport()->width() - total);
    for (int c = 0; c < TaskList::ColumnCount; ++c)
        m_view->setColumnWidth(c, needed[c] + spare * ColumnPercent[c] / 100);
}

void ScheduleDialog::widenToColumns()
{
    // Wider rows widen the shown dialog as far as the screen allows; beyond it the list
    // scrolls. A dialog not yet shown is widened when it shows, after taking its own size.
    if (!isVisible())
        return;
    // header()->length() is the summed column width, so missing is how much wider the rows are
    // than the visible area.
    const int missing = m_view->header()->length() - m_view->viewport()->width();
    if (missing <= 0)
        return;
    // room is the widest inner width whose frame still fits the screen's available area: a screen
    // of 1920, a frame of 1000 and an inner width of 980 give 1900. With 200 missing, the dialog
    // grows to min(1180, 1900) = 1180, and std::max keeps it from ever shrinking.
    const int room =
        screen() ? screen()->availableGeometry().width() - frameGeometry().width() + width() : width();
    resize(std::max(width(), std::min(width() + missing, room)), height());
}

int ScheduleDialog::selectedRow() const
{
    // Gives the first selected top-level row, or -1 when none is selected.
    for (int i = 0; i < m_view->topLevelItemCount(); ++i) {
        if (m_view->topLevelItem(i)->isSelected())
            return i;
    }
    return -1;
}

void ScheduleDialog::selectRow(int row)
{
    m_view->clearSelection();
    // topLevelItem gives null for a row out of range, such as -1, so the selection is then cleared
    // and nothing is selected.
    if (QTreeWidgetItem* item = m_view->topLevelItem(row))
        item->setSelected(true);
}

void ScheduleDialog::showTasks(int selected)
{
    // Every row is rebuilt from m_tasks, so the list never holds edits of its own; the new items
    // are owned by the view through their parent argument.
    m_view->clear();
    for (int i = 0; i < m_tasks.count(); ++i)
        new QTreeWidgetItem(m_view, m_tasks.row(i).cells);
    // Columns are fitted before widening because widenToColumns measures the header length they
    // set; the selection is restored last because clear() dropped it.
    fitColumns();
    widenToColumns();
    selectRow(selected);
}

void ScheduleDialog::addTask()
{
    // The new task goes where insertByStart places it, and that returned row is the one selected
    // afterwards; ownRow -1 marks the task as not yet in the list.
    if (const std::optional<TaskDetails> task = m_editTask(m_tasks, TaskDialog::newTask(), -1))
        showTasks(m_tasks.insertByStart(*task));
}

void ScheduleDialog::modifyTask()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The selected row's details seed the editor, and that row is left out of the checks; on
    // accept the row is replaced in place and stays selected.
    if (const std::optional<TaskDetails> task = m_editTask(m_tasks, m_tasks.detailsOf(row), row)) {
        m_tasks.modify(row, *task);
        showTasks(row);
    }
}

void ScheduleDialog::deleteTask()
{
    const int row = selectedRow();
    // The list is redrawn, with nothing selected, only when TaskList::remove reports a removal.
    if (m_tasks.remove(row))
        showTasks(-1);
}

void ScheduleDialog::moveUp()
{
    const int row = selectedRow();
    // When the move succeeds, the selection follows the task to the row above.
    if (m_tasks.moveUp(row))
        showTasks(row - 1);
}

void ScheduleDialog::moveDown()
{
    const int row = selectedRow();
    // When the move succeeds, the selection follows the task to the row below.
    if (row >= 0 && m_tasks.moveDown(row))
        showTasks(row + 1);
}

void ScheduleDialog::writeCard()
{
    WriteRun::Options options;
    options.source = WriteRun::Source::Schedule;
    // The start channel is -1 when mains sync is off; otherwise it is the spin box's value, 0 to
    // 65535.
    options.startChannel = m_mainsSync->isChecked() ? m_startChannel->value() : -1;
    // The records are built now, on the GUI thread, from the list as it stands.
    startWrite(m_tasks.buildTaskRecords(), options);
}

void ScheduleDialog::formatCard()
{
    const CardTarget target = driveComboBox()->selectedTarget();
    // Only a valid target that is not an image may be formatted; anything else gets a warning and
    // no job.
    if (!target.valid() || target.isImage) {
        Prompter::instance().message(QStringLiteral("不是U盘，不允許格式化！"), windowTitle(),
                                     MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    const QString question =
        QStringLiteral("格式化将删除 %1 上的全部数据，确定要格式化吗？").arg(target.volumePath);
    if (Prompter::instance().message(question, windowTitle(), MessageButtons::YesNo, MessageIcon::Question) !=
        MessageAnswer::Yes)
        return;
    // The whole dialog is disabled while the format runs, and formatEnded enables it again;
    // program and volume are copied out first, so the job's function touches no widget.
    setEnabled(false);
    const QString program = CardFormatter::findProgram();
    const QString volume = target.volumePath;
    // The job's function runs CardFormatter::format and returns a function that hands the result
    // on to formatEnded.
    m_format.start([this, program, volume](const BackgroundJob::Control&) {
        const CardFormatter::Result result = CardFormatter::format(program, volume);
        return std::function<void()>([this, result] { formatEnded(result); });
    });
}

void ScheduleDialog::formatEnded(const CardFormatter::Result& result)
{
    setEnabled(true);
    // While a close for exit is pending, the result is only logged and the close goes on once
    // idle, with no message box and no formatFinished signal.
    if (isClosingForExit()) {
        // A formatting is let finish: one cut short leaves a card that holds no volume.
        qCInfo(lcSorbeckClose).noquote()
            << (result.ok ? QStringLiteral("the formatting in progress finished")
                          : QStringLiteral("the formatting in progress failed: %1").arg(result.message));
        closeForExitWhenIdle();
        return;
    }
    Prompter::instance().message(
        result.ok ? QStringLiteral("格式化完成") : QStringLiteral("格式化失败：%1").arg(result.message),
        windowTitle(), MessageButtons::Ok, result.ok ? MessageIcon::Information : MessageIcon::Error);
    emit formatFinished(result.ok);
}

void ScheduleDialog::importTaskList()
{
    FileDialogRequest request;
    request.filter = Prompter::filterFromPairs(QStringLiteral("PointFile(*.SD)|*.SD||"));
    request.fileName = QStringLiteral("*.SD");
    // The file dialog starts in the SceneFiles folder beside the program and offers .SD files.
    request.directory = QDir(programDirectory()).filePath(QStringLiteral("SceneFiles"));
    const std::optional<QString> path = Prompter::instance().openFile(request);
    if (!path)
        return;
    // A file that cannot be read whole leaves the list as it was.
    TaskListFile::ReadResult result = TaskListFile::read(*path);
    if (!result.ok()) {
        Prompter::instance().message(QStringLiteral("导入失败：%1").arg(result.error), windowTitle(),
                                     MessageButtons::Ok, MessageIcon::Error);
        return;
    }
    // Only a read that succeeded replaces the whole list, with its rows moved in, and the redraw
    // leaves nothing selected.
    m_tasks.replaceAll(std::move(result.rows));
    showTasks(-1);
}

void ScheduleDialog::done(int result)
{
    // A write or a format in progress keeps the dialog open until it ends.
    if (isBusy())
        return;
    // The lamp library is written only when it changed; a failure is shown but does not keep the
    // dialog open.
    const QString error = m_lamps.saveIfChanged();
    if (!error.isEmpty())
        Prompter::instance().message(QStringLiteral("Light.dat 写入失败：%1").arg(error), windowTitle(),
                                     MessageButtons::Ok, MessageIcon::Error);
    CardToolDialog::done(result);
}
