#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class FrameController;
class Prompter;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Recording of the sending library's output (dialog 452): the folder, the frame rate and
// how recording starts relative to play, and the number of frames recorded so far. A
// recording that started play ends with Stop or with the first end of a play cycle.
// Modeless, created on first use and kept; GUI thread only. It refers to, and does not
// own, the frame's logic and the prompter.
class CSetRecordDlg final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DialogId = 452;
    enum Control
    {
        IDC_STOP = 3,
        IDC_FOLDER = 1108,
        IDC_MODE_1S = 1540,
        IDC_MODE_2S = 1162,
        IDC_MODE_MANUAL = 1163,
        IDC_MODE_AT_ONCE = 1164,
        IDC_START = 1541,
        IDC_BROWSE = 1542,
        IDC_FRAME_RATE = 1543,
        IDC_FRAME_COUNT = 1544,
    };
    enum StartMode
    {
        PlayThenRecordAfter1s = 0,
        PlayThenRecordAfter2s = 1,
        ManualRecording = 2,
        PlayAndRecord = 3,
    };
    enum TimerId
    {
        TimerDelayedStart = 1,
        TimerFrameCount = 2,
    };

    // What the dialog asks of the program view: start play, and stop it for a test.
    struct Hooks
    {
        std::function<void()> play;
        std::function<void()> stopForTest;
    };

    CSetRecordDlg(FrameController& frame, Prompter& prompter, const QString& programFolder, Hooks hooks,
                  QWidget* parent = nullptr);

    void OnStart();
    void OnStop();
    void OnBrowse();
    // A play cycle ended while the frame's recording flag was set: as Stop.
    void OnCycleEnd() { OnStop(); }
    void OnTimer(int id);
    bool isTimerActive(int id) const;

    void setStartMode(int mode);
    int startMode() const;
    void setFolder(const QString& folder);
    QString folder() const;
    void setFrameRateIndex(int index);
    QWidget* control(int id) const;

private:
    void fillFrameRates();
    void setRecordingState(bool recording);

    FrameController& m_frame;
    Prompter& m_prompter;
    QString m_programFolder;
    Hooks m_hooks;
    QButtonGroup* m_modes = nullptr;
    QLineEdit* m_folder = nullptr;
    QComboBox* m_rate = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QTimer m_delayedStart;
    QTimer m_frameCount;
    int m_startedMode = ManualRecording; // the mode of the running recording
};
