#pragma once

#include "WinTypes.h"

#include <QDialog>
#include <QString>

class CCalendarShow;
class CDateCombo;
class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class TimeField;

// The timed-play entry dialog (dialog 167): the command, the file, the start time and the
// duration, and either a range of dates (single and holiday entries) or weekdays (weekly
// entries). The caller sets the values, runs it (DoModal) and reads the values back when it
// was confirmed. Dates are picked in the calendar that the date combos open. GUI thread only;
// the prompter is not owned.
class CAddTimerDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DialogId = 167;
    enum ControlId
    {
        CommandCombo = 1502,
        FilePathEdit = 1504,
        ChooseButton = 1505,
        StartPicker = 1075,
        DurationPicker = 1101,
        SingleRadio = 1076,
        HolidayRadio = 1077,
        WeeklyRadio = 1078,
        DateFromCombo = 1521,
        DateToCombo = 1522,
        MondayBox = 1082, // ... 1088 Sunday
        OkButton = 1089,
        CancelButton = 1090,
        // Labels.
        CommandLabel = 1511,
        FileLabel = 1512,
        StartLabel = 1513,
        DurationLabel = 1514,
        DateFromLabel = 1515,
        DateToLabel = 1516,
    };

    explicit CAddTimerDlg(Prompter& prompter, QWidget* parent = nullptr);
    ~CAddTimerDlg() override;

    // Values set before the dialog runs and read after it.
    int m_nCommand = 0; // 0 program file, 1 insert file
    int m_nMode = 0;    // pre-fill: 0 single, 1 holiday, 2 weekly
    QString m_strStartTime;
    QString m_strDuration;
    QString m_strDateFrom;
    QString m_strDateTo;
    BOOL m_bWeekdayIn[7] = {}; // pre-fill, Monday first
    QString m_strFilePath;
    QString m_strFileName;
    int m_nRadio = 0;        // the mode chosen
    BOOL m_bWeekday[7] = {}; // the weekdays chosen, Monday first

    // Fills the controls from the values (the dialog's initialisation).
    void OnInitDialog();
    // Initialises and runs the dialog modally; true when it was confirmed.
    bool DoModal();
    bool confirmed() const { return m_bConfirmed; }
    bool calendarShown() const { return m_bCalendarShown; }
    CCalendarShow* calendar() const { return m_calendar; }

    // Handlers.
    void OnOK();
    void OnCancel();
    void OnChoose();
    void OnCommandChanged(int index);
    void OnRadio(int value);
    void OnCalendarRequested(CDateCombo* combo);
    void OnCalendarPicked(int year, int month, int day);

protected:
    void reject() override;

private:
    void enableModeControls(int mode);
    static void setOnlyItem(QComboBox* combo, const QString& text);

    Prompter& m_prompter;
    QComboBox* m_command;
    QLineEdit* m_filePath;
    TimeField* m_start;
    TimeField* m_duration;
    QRadioButton* m_radios[3];
    CDateCombo* m_dates[2];
    QCheckBox* m_days[7];
    CCalendarShow* m_calendar;
    int m_nCalendarFor = 0; // 0 the from-combo, 1 the to-combo
    bool m_bCalendarShown = false;
    bool m_bConfirmed = false;
};
