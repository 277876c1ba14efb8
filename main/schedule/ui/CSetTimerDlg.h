#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class CAddTimerDlg;
class CTaviscoDoc;
class Prompter;
class QTableWidget;
struct LedTimer;

// The timed-play list dialog (dialog 163): one row per entry of the document's timed-play
// list, in list order, with Add, Edit, Delete and Clear working on that list at once (OK and
// Cancel only close). GUI thread only; the document and the prompter are not owned.
class CSetTimerDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DialogId = 163;
    enum ControlId
    {
        CancelButton = 1070,
        AddButton = 1071,
        ClearButton = 1072,
        ListControl = 1073,
        DeleteButton = 1074,
        EditButton = 1075,
        OkButton = 1089,
    };
    // Runs the entry dialog modally; true when the operator confirmed it.
    using EntryRunner = std::function<bool(CAddTimerDlg&)>;

    CSetTimerDlg(CTaviscoDoc& document, Prompter& prompter, QWidget* parent = nullptr);
    ~CSetTimerDlg() override;

    void setEntryRunner(EntryRunner runner) { m_runEntry = std::move(runner); }
    QTableWidget* list() const { return m_list; }

    // The texts of an entry's row; `edited` gives a program entry its after-edit command text.
    static QStringList RowTexts(const LedTimer& entry, int row, bool edited = false);

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnClear();

private:
    void fillList();
    void setRow(int row, const QStringList& texts);
    void renumber();
    void fitColumns();
    // Copies the entry dialog's results into `entry`.
    static void takeResults(const CAddTimerDlg& dialog, LedTimer& entry);

    CTaviscoDoc& m_document;
    Prompter& m_prompter;
    QTableWidget* m_list;
    EntryRunner m_runEntry;
};
