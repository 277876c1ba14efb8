/*
 * Builds the parts both card dialogs share and ties a write run to the dialog: startWrite hands
 * the selected target to the runner and disables the dialog, and the runner's finished signal
 * enables it again and reports the result. While closing for exit, a finished run only emits
 * writeEnded and retries the close; otherwise its messages are shown and writeFinished follows.
 * Since done() refuses any close while a write runs, the exit close waits in closeForExitWhenIdle
 * until the run has ended.
 */
#include "CardToolDialog.h"

#include "DmxAddressDialog.h"
#include "Prompter.h"

#include <QHBoxLayout>
#include <QPushButton>

CardToolDialog::CardToolDialog(DmxSettings& dmx, QWidget* parent) : QDialog(parent), m_dmx(dmx)
{
    m_drives = new DriveComboBox(this);
    m_drives->setObjectName(QStringLiteral("driveCombo"));
    m_drives->refresh();
    // writeEnded is emitted before the early return, so listeners still learn the result of a run
    // that ends during a close for exit.
    connect(&m_runner, &WriteRunner::finished, this, [this](const WriteRunResult& result) {
        setEnabled(true);
        emit writeEnded(result);
        if (m_closingForExit) {
            closeForExitWhenIdle();
            return;
        }
        WriteRunner::showMessages(result, windowTitle());
        emit writeFinished(result.completed);
    });
}

QLayout* CardToolDialog::driveRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(m_drives, 1);
    auto* image = new QPushButton(QStringLiteral("镜像文件..."), this);
    image->setObjectName(QStringLiteral("imageButton"));
    connect(image, &QPushButton::clicked, this, &CardToolDialog::chooseImage);
    row->addWidget(image);
    return row;
}

void CardToolDialog::chooseImage()
{
    FileDialogRequest request;
    request.filter =
        Prompter::filterFromPairs(QStringLiteral("Card image(*.img)|*.img|All files(*.*)|*.*||"));
    if (const std::optional<QString> path = Prompter::instance().openFile(request))
        m_drives->addImage(*path);
}

void CardToolDialog::startWrite(std::vector<TaskRecord> tasks, WriteRun::Options options)
{
    // Whatever DMX settings the caller put into options are overridden by the dialog's own.
    options.dmx = m_dmx;
    // The run takes its target now; the drive list may be rebuilt while it runs.
    if (m_runner.start(m_drives->selectedTarget(), std::move(tasks), options))
        setEnabled(false);
}

void CardToolDialog::openDmxDialog()
{
    DmxAddressDialog dialog(m_dmx, this);
    dialog.exec();
}

void CardToolDialog::done(int result)
{
    if (!isWriting())
        QDialog::done(result);
}

void CardToolDialog::closeForExit()
{
    m_closingForExit = true;
    m_runner.cancel();
    closeForExitWhenIdle();
}

void CardToolDialog::closeForExitWhenIdle()
{
    if (m_closingForExit && !isBusy())
        reject();
}
