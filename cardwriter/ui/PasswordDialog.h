#pragma once

#include <QDialog>

class QLineEdit;
class SchedulePassword;

// The password prompt before the schedule dialog: closes with OK only for an accepted
// password; any other text is refused with a message and the prompt stays open.
// Does not own the password check. GUI thread only.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    PasswordDialog(const SchedulePassword& password, QWidget* parent = nullptr);

    void accept() override;

private:
    const SchedulePassword& m_password;
    QLineEdit* m_edit = nullptr;
};
