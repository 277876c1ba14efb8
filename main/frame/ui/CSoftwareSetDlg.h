#pragma once

#include "WinTypes.h"

#include <QDialog>

#include <functional>

class CTaviscoApp;
class FrameController;
class FrameOutput;
class Prompter;
class QCheckBox;
class QLineEdit;
class TimeField;

// The software settings (dialog 205): the output window's place and size, its behaviour,
// what happens at start-up, the daily automatic actions, daily mode, the sending library's
// interactive mode and the send optimisation. Some settings apply as soon as their box is
// clicked, the others on Save. Modeless, created hidden with the frame and kept for its life;
// Save and Exit hide it. GUI thread only; it refers to, and does not own, the frame's logic,
// the application, the output window and the prompter.
class CSoftwareSetDlg final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DialogId = 205;
    enum Control
    {
        IDOK = 1,
        IDCANCEL = 2,
        IDC_POS_X = 1004,
        IDC_WIDTH = 1007,
        IDC_POS_Y = 1009,
        IDC_HEIGHT = 1011,
        IDC_INTERACTIVE_FRAME = 1108,
        IDC_CHILD_TOP = 1186,
        IDC_DAILY_MODE = 1187,
        IDC_CHILD_MOUSEMOVE = 1188,
        IDC_SEND_QUEUE = 1189,
        IDC_AUTORUN = 1224,
        IDC_AUTOHIDE = 1225,
        IDC_AUTOSEND = 1226,
        IDC_AUTOMINI = 1227,
        IDC_TIME_RESTART_SOFTWARE = 1229,
        IDC_TIME_RESTART_COMPUTER = 1230,
        IDC_TIME_OPEN = 1231,
        IDC_TIME_CLOSE = 1232,
        IDC_TIME_SHUTDOWN = 1233,
        IDC_AUTOPLAY = 1507,
        IDC_RESTART_SOFTWARE = 1508,
        IDC_RESTART_COMPUTER = 1509,
        IDC_OPEN_CLOSE = 1510,
        IDC_INTERACTIVE = 1511,
        IDC_SHUTDOWN = 1512,
    };

    // Whether the view plays or runs the schedule: the position edits then move nothing.
    using BusyCheck = std::function<bool()>;

    CSoftwareSetDlg(FrameController& frame, CTaviscoApp& app, FrameOutput& output, Prompter& prompter,
                    BusyCheck busy, QWidget* parent = nullptr);

    // Shows the output window's screen rectangle in the position and size edits.
    void SetPlayWindowRect(const RECT& rect);

    // The control of `id` (tests).
    QWidget* control(int id) const;

public slots:
    // Save: the on-Save settings are applied and stored; the dialog is hidden.
    void accept() override;
    // Exit: the on-Save settings keep their values; the dialog is hidden.
    void reject() override;

private:
    QCheckBox* addBox(int id, const char* text);
    TimeField* addTime(int id);
    QLineEdit* addNumber(int id);
    // A number typed only within `bottom` to `top`.
    QLineEdit* addNumber(int id, int bottom, int top);
    void check(int id, BOOL on);
    void showValues();
    void showSavedValues();
    void onPositionEdited();
    void onImmediateBox(int id, bool on);
    void onGuardedBox(QCheckBox* box);
    std::int64_t pickedTime(const TimeField* edit) const;

    FrameController& m_frame;
    CTaviscoApp& m_app;
    FrameOutput& m_output;
    Prompter& m_prompter;
    BusyCheck m_busy;
};
