#include "CloseOnSignal.h"

#include "CardToolDialog.h"
#include "Prompter.h"
#include "SorbeckLog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace {

QString messageTexts(const WriteRunResult& result)
{
    QStringList texts;
    for (const RunMessage& message : result.messages)
        texts << message.text;
    return texts.join(QStringLiteral(" / "));
}

} // namespace

int CloseOnSignal::exitStatus(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoWrite:
    case Outcome::Finished:
        return 0;
    case Outcome::Failed:
        return 1;
    case Outcome::Cancelled:
        break;
    }
    return 2;
}

void CloseOnSignal::request()
{
    if (m_requested)
        return;
    m_requested = true;
    // Nobody may be there to answer: every message from now on is dismissed (and logged).
    Prompter::install(nullptr);
    std::vector<QPointer<CardToolDialog>> tools;
    std::vector<QPointer<QDialog>> others;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* tool = qobject_cast<CardToolDialog*>(widget))
            tools.emplace_back(tool);
        else if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            others.emplace_back(dialog);
    }
    bool writing = false;
    for (const QPointer<CardToolDialog>& tool : tools) {
        // Also a run that has just ended and whose result is still on its way.
        connect(tool, &CardToolDialog::writeEnded, this, &CloseOnSignal::writeEnded);
        writing = writing || tool->isWriting();
    }
    qCInfo(lcSorbeckClose).noquote() << (writing ? "close requested: the card write in progress is cancelled"
                                                 : "close requested: no card write in progress");
    // Boxes and the task, password and file dialogs end as cancelled; the card dialogs close
    // once their write or formatting has ended.
    for (const QPointer<QDialog>& dialog : others) {
        if (dialog)
            dialog->reject();
    }
    for (const QPointer<CardToolDialog>& tool : tools) {
        if (tool)
            tool->closeForExit();
    }
}

void CloseOnSignal::writeEnded(const WriteRunResult& result)
{
    const QString texts = messageTexts(result);
    if (result.cancelled) {
        m_outcome = Outcome::Cancelled;
        qCWarning(lcSorbeckClose).noquote() << "the card write was cancelled:" << texts;
    } else if (result.completed) {
        m_outcome = Outcome::Finished;
        qCInfo(lcSorbeckClose).noquote() << "the card write finished before it could be cancelled:" << texts;
    } else {
        m_outcome = Outcome::Failed;
        qCWarning(lcSorbeckClose).noquote() << "the card write failed:" << texts;
    }
}
