/*
 * Builds the main window: a two-column list of program files (name and native path), the shared
 * drive row and a row of buttons made from a table of labels, object names and member actions.
 * Rows are added, replaced or removed through the Prompter's file dialogs. write() turns the path
 * column into quick-list tasks stamped with the current time and passes them to the shared write
 * run. The advanced button asks for the password first and opens the schedule dialog only once it
 * is accepted.
 */
#include "QuickListDialog.h"

#include "PasswordDialog.h"
#include "ProgramDirectory.h"
#include "Prompter.h"
#include "ScheduleDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString RgbFilter = QStringLiteral("RGB file(*.rgb)|*.rgb||");

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without auto-default, Enter in the dialog does not press whichever of these buttons last had
    // the focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QuickListDialog::QuickListDialog(DmxSettings& dmx, const SchedulePassword& password, QWidget* parent)
    : CardToolDialog(dmx, parent), m_password(password)
{
    setWindowTitle(QStringLiteral("Sorbeck"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("programList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("文件名"), QStringLiteral("路径")});
    m_list->setColumnWidth(0, 80);
    m_list->setColumnWidth(1, 290);
    layout->addWidget(m_list);
    layout->addLayout(driveRow());

    auto* buttons = new QGridLayout;
    const struct
    {
        const char* text;
        const char* name;
        void (QuickListDialog::*action)();
    } table[] = {
        {"增加", "addButton", &QuickListDialog::addPrograms},
        {"修改", "modifyButton", &QuickListDialog::modifyProgram},
        {"删除", "deleteButton", &QuickListDialog::deleteProgram},
        {"写入", "writeButton", &QuickListDialog::write},
        {"高级", "advancedButton", &QuickListDialog::openAdvanced},
        {"DMX写址", "dmxButton", &QuickListDialog::openDmxDialog},
    };
    // Each table entry gets its own column in row 0, in table order; the about button takes the
    // column after the last one.
    int column = 0;
    for (const auto& entry : table) {
        QPushButton* b = button(this, QString::fromUtf8(entry.text), entry.name);
        connect(b, &QPushButton::clicked, this, entry.action);
        buttons->addWidget(b, 0, column++);
    }
    QPushButton* about = button(this, QStringLiteral("关于..."), "aboutButton");
    connect(about, &QPushButton::clicked, this, [this] {
        Prompter::instance().message(QStringLiteral("Sorbeck 存储卡写入工具"), QStringLiteral("关于 Sorbeck"),
                                     MessageButtons::Ok, MessageIcon::Information);
    });
    buttons->addWidget(about, 0, column);
    layout->addLayout(buttons);
}

QStringList QuickListDialog::paths() const
{
    QStringList out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        out << m_list->topLevelItem(i)->text(1);
    return out;
}

int QuickListDialog::selectedRow() const
{
    // The first selected row in list order counts; -1 means none is selected, which the modify and
    // delete actions take as nothing to do.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->isSelected())
            return i;
    }
    return -1;
}

void QuickListDialog::setRow(int row, const QString& path)
{
    // A negative row appends a new item; any other row must exist, since its item is overwritten
    // in place.
    QTreeWidgetItem* item = row < 0 ? new QTreeWidgetItem(m_list) : m_list->topLevelItem(row);
    item->setText(0, QFileInfo(path).fileName());
    item->setText(1, QDir::toNativeSeparators(path));
}

void QuickListDialog::addPrograms()
{
    FileDialogRequest request;
    request.filter = Prompter::filterFromPairs(RgbFilter);
    if (const std::optional<QStringList> chosen = Prompter::instance().openFiles(request)) {
        for (const QString& path : *chosen)
            setRow(-1, path);
    }
}

void QuickListDialog::modifyProgram()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    FileDialogRequest request;
    request.filter = Prompter::filterFromPairs(RgbFilter);
    request.fileName = m_list->topLevelItem(row)->text(1);
    if (const std::optional<QString> path = Prompter::instance().openFile(request))
        setRow(row, *path);
}

void QuickListDialog::deleteProgram()
{
    const int row = selectedRow();
    // takeTopLevelItem removes the item from the tree and hands it out, so it is deleted here.
    if (row >= 0)
        delete m_list->takeTopLevelItem(row);
}

void QuickListDialog::write()
{
    WriteRun::Options options;
    options.source = WriteRun::Source::QuickList;
    // The path column is read as shown, with native separators.
    startWrite(WriteRun::quickListTasks(paths(), QDateTime::currentDateTime()), options);
}

void QuickListDialog::openAdvanced()
{
    PasswordDialog prompt(m_password, this);
    if (prompt.exec() != QDialog::Accepted)
        return;
    // The schedule dialog works on a Light.dat file in the program's directory and on the same DMX
    // settings as this window.
    ScheduleDialog schedule(dmx(), QDir(programDirectory()).filePath(QStringLiteral("Light.dat")), this);
    // A close of the program while the dialog was being made (its box) leaves it unshown.
    if (!isClosingForExit())
        schedule.exec();
}
