#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

// The table editor's insert dialog (dialog 281): how many rows or columns to insert, and
// where. The caller runs it modally and reads the members once it was confirmed. GUI thread.
class CGridInsertDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 281;
    enum Control
    {
        IDC_COLUMNS = 1162,
        IDC_AT_END = 1163,
        IDC_ROWS = 1357,
        IDC_AT_CURRENT = 1358,
        IDC_COUNT = 1359,
        IDC_COUNT_LABEL = 1360,
        IDOK_BUTTON = 1,
        IDCANCEL_BUTTON = 2,
    };

    explicit CGridInsertDlg(QWidget* parent = nullptr);

    // The controls into the members (what OK does before the dialog ends).
    void UpdateData();
    // Shows the members in the controls.
    void ShowData();

    unsigned m_nCount = 1; // a text that is no number reads as 0
    int m_nKind = 0;       // 0 rows, 1 columns
    int m_nPlace = 0;      // 0 at the current position, 1 at the end

private:
    QLineEdit* m_count;
    QRadioButton* m_rows;
    QRadioButton* m_columns;
    QRadioButton* m_atCurrent;
    QRadioButton* m_atEnd;
};
