#pragma once

#include "ScheduleHost.h"
#include "TimedPlaySchedule.h"

#include <QObject>
#include <QTimer>

#include <functional>

class CTaviscoDoc;
class CTaviscoView;
class Prompter;

// The view's schedule timers: timer 1 runs a pass of the timed-play schedule once a second on
// the platform's clock, timer 10 repaints the output window once after the first update. It
// arms the schedule at the view's first update, after the timed-play list closed with OK and
// when an opened program file brought entries. GUI thread only; it refers to, and does not
// own, the view, the document and the prompter; its timers are members.
class ViewSchedule final : public QObject, private ScheduleHost
{
    Q_OBJECT
public:
    enum TimerId
    {
        TimerSchedule = 1,
        TimerRepaint = 10,
    };

    // What the schedule asks of the main frame.
    struct Hooks
    {
        // The scheduled load of a program file (ScheduleHost::loadProgramFile).
        std::function<bool(const QString&)> loadProgramFile;
        // Full form (true) or compact form of the main frame.
        std::function<void(bool)> showFullFrame;
        std::function<void()> repaintOutput;
        // Runs the timed-play list dialog modally; true when it closed with OK.
        std::function<bool()> runListDialog;
    };

    ViewSchedule(CTaviscoView& view, CTaviscoDoc& document, Prompter& prompter, Hooks hooks,
                 QObject* parent = nullptr);
    ~ViewSchedule() override;

    // After the automatic program was loaded.
    void OnInitialUpdate();
    // The timed-play list command.
    void OnTimerList();
    // File > Open read a program file; its entries are in the document.
    void OnEntriesOpened();
    void OnTimer(int id);
    bool isTimerSet(int id) const;
    // Timed play is armed and may still start an entry on the platform's clock, or one plays.
    // Once every entry's dates and times are over, or the list was emptied (in the list dialog,
    // or with the program by New or Open), it holds nothing back.
    bool isActive();

    TimedPlaySchedule& schedule() { return m_schedule; }
    // Replaces the list dialog the timed-play list command runs.
    void setListDialogRunner(std::function<bool()> run) { m_hooks.runListDialog = std::move(run); }

private:
    void arm();

    // ScheduleHost
    bool isPlaying() const override;
    bool loadProgramFile(const QString& path) override;
    void play() override;
    void stop() override;
    void insertPlay(const QString& file) override;
    void endInsertPlay() override;
    void stopScheduled() override;

    CTaviscoView& m_view;
    CTaviscoDoc& m_document;
    Prompter& m_prompter;
    Hooks m_hooks;
    TimedPlaySchedule m_schedule;
    QTimer m_passTimer;
    QTimer m_repaintTimer;
};
