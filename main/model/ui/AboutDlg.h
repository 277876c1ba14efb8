#pragma once

#include <QDialog>

// The about box (dialog 100): the program's name and an OK button, translated like every
// dialog. GUI thread only; owned by whoever opens it (modal).
class CAboutDlg final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DialogId = 100;
    static constexpr int NameControlId = 1001;
    static constexpr int OkControlId = 1; // IDOK

    explicit CAboutDlg(QWidget* parent = nullptr);
};
