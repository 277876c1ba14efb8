#pragma once

#include "DmxSettings.h"
#include "DriveComboBox.h"
#include "WriteRunner.h"

#include <QDialog>

class QLayout;

// What both card dialogs share: the drive list with its image-file choice, the DMX
// address button and a write run that keeps the dialog disabled until it ends and then
// shows its messages. Does not own the DMX settings. GUI thread only.
class CardToolDialog : public QDialog
{
    Q_OBJECT
public:
    DriveComboBox* driveComboBox() const { return m_drives; }
    bool isWriting() const { return m_runner.isRunning(); }
    // A dialog does not close while its write runs.
    void done(int result) override;

    // Closes the dialog for the end of the program (a close signal), showing no box and asking
    // nothing: a write in progress is cancelled through its run's cancel path (it stops at its
    // next chunk, or finishes when none is left) and the dialog closes once nothing of it runs.
    void closeForExit();
    bool isClosingForExit() const { return m_closingForExit; }

signals:
    // A write run ended, before its messages are shown (they are not while closing for exit).
    void writeEnded(const WriteRunResult& result);
    // After a write run's messages were shown.
    void writeFinished(bool completed);

protected:
    CardToolDialog(DmxSettings& dmx, QWidget* parent);

    // The drive list and its image-file button, for the dialog's layout.
    QLayout* driveRow();
    void startWrite(std::vector<TaskRecord> tasks, WriteRun::Options options);
    void openDmxDialog();
    DmxSettings& dmx() { return m_dmx; }
    // Whether something of the dialog still runs that its close waits for.
    virtual bool isBusy() const { return isWriting(); }
    // While closing for exit: closes the dialog once nothing of it runs any more.
    void closeForExitWhenIdle();

private:
    void chooseImage();

    DmxSettings& m_dmx;
    DriveComboBox* m_drives = nullptr;
    WriteRunner m_runner;
    bool m_closingForExit = false;
};
