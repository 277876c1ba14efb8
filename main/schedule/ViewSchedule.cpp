/*
 * Connects the view and its document to a TimedPlaySchedule that runs over the document's entry
 * list, with this object as the schedule's host. A one-second timer drives a schedule pass on the
 * platform clock, and a 100 ms timer repaints the output once and then stops itself. Arming marks
 * the list changed, sets the timed-play flags and starts the pass timer. The host calls the
 * schedule makes are handed on to the view or to the frame's hooks.
 */
#include "ViewSchedule.h"

#include "Clock.h"
#include "LanguageCatalog.h"
#include "Prompter.h"
#include "TaviscoDoc.h"
#include "TaviscoView.h"

ViewSchedule::ViewSchedule(CTaviscoView& view, CTaviscoDoc& document, Prompter& prompter, Hooks hooks,
                           QObject* parent)
    : QObject(parent), m_view(view), m_document(document), m_prompter(prompter), m_hooks(std::move(hooks)),
      m_schedule(document.m_ledTimer, *this)
{
    // These are the same catalog keys that the list dialog writes into entries without weekday or
    // date limit, so the schedule recognises such entries by equal text.
    m_schedule.setLimitTexts(GetLanguageString(QStringLiteral("IS_NOTWEEKCONFINE")),
                             GetLanguageString(QStringLiteral("IS_NOTTIMECONFINE")));
    m_passTimer.setInterval(1000);
    m_repaintTimer.setInterval(100);
    connect(&m_passTimer, &QTimer::timeout, this, [this] { OnTimer(TimerSchedule); });
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] { OnTimer(TimerRepaint); });
}

ViewSchedule::~ViewSchedule() = default;

void ViewSchedule::arm()
{
    // The list is marked changed before arming, so the next pass reads every entry again.
    m_schedule.EntriesChanged();
    m_schedule.Arm();
    m_view.SetTimedPlay();
    m_passTimer.start();
    m_view.SuspendMouseDrag();
}

void ViewSchedule::OnInitialUpdate()
{
    if (!m_document.m_ledTimer.empty())
        arm();
    m_repaintTimer.start();
}

void ViewSchedule::OnTimerList()
{
    if (m_view.isPlaying()) {
        m_prompter.message(GetLanguageString(QStringLiteral("IS_PLAYINGISNOTSETTIMER")), QString(),
                           MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    const bool confirmed = m_hooks.runListDialog && m_hooks.runListDialog();
    // Add, edit and delete reach the list at once, also when the dialog is cancelled.
    m_schedule.EntriesChanged();
    if (!confirmed || m_document.m_ledTimer.empty())
        return;
    arm();
    if (m_hooks.showFullFrame)
        m_hooks.showFullFrame(false);
    // A pass runs at once, so an entry that is due now starts without waiting up to a second for
    // the timer.
    OnTimer(TimerSchedule);
}

void ViewSchedule::OnEntriesOpened()
{
    m_schedule.EntriesChanged();
    if (m_document.m_ledTimer.empty())
        return;
    // Unlike arm, this leaves the entries' started flags as they are and does not suspend mouse
    // drag.
    m_schedule.SetTimedPlay();
    m_view.SetTimedPlay();
    m_passTimer.start();
}

void ViewSchedule::OnTimer(int id)
{
    switch (id) {
    case TimerSchedule:
        m_schedule.Pass(Clock::instance().now().toSecsSinceEpoch());
        break;
    case TimerRepaint:
        // Stopping first makes the repaint fire only once per start of the timer.
        m_repaintTimer.stop();
        if (m_hooks.repaintOutput)
            m_hooks.repaintOutput();
        break;
    default:
        break;
    }
}

bool ViewSchedule::isTimerSet(int id) const
{
    if (id == TimerSchedule)
        return m_passTimer.isActive();
    if (id == TimerRepaint)
        return m_repaintTimer.isActive();
    return false;
}

bool ViewSchedule::isActive()
{
    // False when the view is not in timed play, and also when no entry can start any more.
    return m_view.isTimedPlay() && m_schedule.hasStartsLeft(Clock::instance().now().toSecsSinceEpoch());
}

bool ViewSchedule::isPlaying() const
{
    return m_view.isPlaying();
}

bool ViewSchedule::loadProgramFile(const QString& path)
{
    // Without a hook, the load counts as failed.
    return m_hooks.loadProgramFile && m_hooks.loadProgramFile(path);
}

void ViewSchedule::play()
{
    m_view.OnPlay();
}

void ViewSchedule::stop()
{
    // Stop waits for every worker, so play can start again at once.
    m_view.OnStop();
}

void ViewSchedule::insertPlay(const QString& file)
{
    m_view.InsertPlay(file);
}

void ViewSchedule::endInsertPlay()
{
    m_view.EndInsertPlay();
}

void ViewSchedule::stopScheduled()
{
    m_view.StopForExit();
}
