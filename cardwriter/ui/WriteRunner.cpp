#include "WriteRunner.h"

#include "FileBlockDevice.h"
#include "Prompter.h"

namespace {

// The whole run on the job's thread. A device is written only while the system reports what
// was opened removable.
WriteRunResult runOnCard(const CardTarget& card, const std::vector<TaskRecord>& tasks,
                         const WriteRun::Options& options)
{
    std::unique_ptr<FileBlockDevice> device;
    QString reason = QStringLiteral("未选择存储卡");
    if (card.valid())
        device = FileBlockDevice::open(
            card.path, card.isImage ? FileBlockDevice::Kind::Image : FileBlockDevice::Kind::RemovableDisk,
            &reason);
    if (!device) {
        // Say why the card was refused (not removable, no write access, ...).
        QString text = QStringLiteral("所选分区不存在!");
        text +=
            card.valid() ? QStringLiteral("\n%1: %2").arg(card.path, reason) : QStringLiteral("\n") + reason;
        WriteRunResult result;
        result.messages.push_back({text, QString(), RunMessage::Icon::Information});
        return result;
    }
    return WriteRun(*device, tasks, options).run();
}

} // namespace

WriteRunner::WriteRunner(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<WriteRunResult>("WriteRunResult");
}

bool WriteRunner::start(const CardTarget& target, std::vector<TaskRecord> tasks,
                        const WriteRun::Options& options)
{
    return m_job.start(
        [this, card = target, tasks = std::move(tasks), options](const BackgroundJob::Control& control) {
            WriteRun::Options run = options;
            // The job's stop request is the run's cancel flag; it outlives the run.
            run.cancel = &control.cancelled();
            const WriteRunResult result = runOnCard(card, tasks, run);
            return std::function<void()>([this, result] { emit finished(result); });
        });
}

void WriteRunner::showMessages(const WriteRunResult& result, const QString& title)
{
    for (const RunMessage& message : result.messages) {
        const bool error = message.icon == RunMessage::Icon::Error;
        Prompter::instance().message(message.text, message.caption.isEmpty() ? title : message.caption,
                                     MessageButtons::Ok,
                                     error ? MessageIcon::Error : MessageIcon::Information);
    }
}
