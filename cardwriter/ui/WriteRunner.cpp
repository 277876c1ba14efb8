#include "WriteRunner.h"

#include "FileBlockDevice.h"
#include "Prompter.h"

#include <QtConcurrent/QtConcurrentRun>

WriteRunner::WriteRunner(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<WriteRunResult>("WriteRunResult");
    connect(&m_watcher, &QFutureWatcher<WriteRunResult>::finished, this,
            [this] { emit finished(m_watcher.result()); });
}

bool WriteRunner::start(const CardTarget& target, std::vector<TaskRecord> tasks, const WriteRun::Options& options)
{
    if (isRunning())
        return false;
    const CardTarget card = target;
    m_watcher.setFuture(QtConcurrent::run([card, tasks = std::move(tasks), options]() {
        // A device is written only while the system still reports it removable.
        std::unique_ptr<FileBlockDevice> device;
        QString reason;
        if (card.isImage)
            device = FileBlockDevice::open(card.path, FileBlockDevice::Kind::Image, &reason);
        else if (card.valid() && isRemovableDevice(card.path))
            device = FileBlockDevice::open(card.path, FileBlockDevice::Kind::Device, &reason);
        if (!device) {
            // Say why a card that is there could not be opened (often: no write access to it).
            QString text = QStringLiteral("所选分区不存在!");
            if (!reason.isEmpty())
                text += QStringLiteral("\n%1: %2").arg(card.path, reason);
            WriteRunResult result;
            result.messages.push_back({text, QString(), RunMessage::Icon::Information});
            return result;
        }
        return WriteRun(*device, tasks, options).run();
    }));
    return true;
}

void WriteRunner::showMessages(const WriteRunResult& result, const QString& title)
{
    for (const RunMessage& message : result.messages) {
        const bool error = message.icon == RunMessage::Icon::Error;
        Prompter::instance().message(message.text, message.caption.isEmpty() ? title : message.caption,
                                     MessageButtons::Ok, error ? MessageIcon::Error : MessageIcon::Information);
    }
}
