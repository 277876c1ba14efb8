#pragma once

#include <QDialog>

class QLabel;

// A one-line note (caption "提示", its text in control 1551), used as a progress note while
// files are copied. GUI thread only; the label is its child.
class CMessageDlg final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DialogId = 455;
    static constexpr int IDC_MESSAGE = 1551;

    explicit CMessageDlg(QWidget* parent = nullptr);

    // Stores the text and shows it at once.
    void SetMessage(const QString& message);
    const QString& message() const { return m_strMessage; }

private:
    QString m_strMessage;
    QLabel* m_label;
};
