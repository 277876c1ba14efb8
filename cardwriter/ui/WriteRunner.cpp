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
    const QString path = target.path;
    m_watcher.setFuture(QtConcurrent::run([path, tasks = std::move(tasks), options]() {
        auto device = path.isEmpty() ? nullptr : FileBlockDevice::open(path);
        if (!device) {
            WriteRunResult result;
            result.messages.push_back({QStringLiteral("所选分区不存在!"), QString(), RunMessage::Icon::Information});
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
