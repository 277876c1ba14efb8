#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class PelmarkPrompter;
class QLineEdit;

// The access-code prompt before the DXF export. OK with a wrong code tells so and closes
// all the same; the caller reads accepted(). GUI thread only.
class PasswordDlg : public QDialog
{
    Q_OBJECT

public:
    // `codeDigest`: the hex SHA-256 digest of the right code; `prompter` (not owned) shows
    // the wrong-code box.
    PasswordDlg(QWidget* parent, PelmarkPrompter* prompter, const QByteArray& codeDigest);

    bool accepted() const { return m_accepted; }
    QString text() const { return m_text; }

private slots:
    void on_buttonBox_accepted();

private:
    PelmarkPrompter* m_prompter; // not owned
    QByteArray m_codeDigest;
    QLineEdit* m_lineEdit = nullptr;
    QString m_text;
    bool m_accepted = false;
};
