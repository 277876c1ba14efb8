/*
 * Shows the document's timed-play entries as table rows and edits that list in place. Row n stands
 * for entry n: add appends to both, delete removes from both from the bottom up, and clear empties
 * both. Add and edit run a CAddTimerDlg through m_runEntry and copy its values into a LedTimer
 * with takeResults, which also writes the no-limit marker texts. Every change reaches the document
 * at once, and OK and Cancel only close the dialog.
 */
#include "CSetTimerDlg.h"

#include "CAddTimerDlg.h"
#include "LanguageCatalog.h"
#include "Localize.h"
#include "TaviscoDoc.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString text(const char* key)
{
    // Looks up the text for a language key in the catalog.
    return GetLanguageString(QLatin1String(key));
}

// The list's columns: header key and width in pixels.
constexpr struct
{
    const char* key;
    // The least width of the column: fitColumns may widen a column but never narrows it below
    // this.
    int width;
} kColumns[] = {
    {"IS_TIMERNUM", 37},   {"IS_COMANDCONTENT", 100}, {"IS_PROGRAMTYPE", 60},    {"IS_TIMERTIME", 60},
    {"IS_TIMERDATE", 140}, {"IS_TIMERWEEK", 100},     {"IS_TIMERTIMELEGHT", 60}, {"IS_FILEPATHSACE", 240},
};

// Day texts, Monday first like the weekday flags.
constexpr const char* kDayKeys[7] = {"IS_MONDAY1", "IS_TUESDAY1",  "IS_WEDNESDAY1", "IS_THURSDAY1",
                                     "IS_FRIDAY1", "IS_SATURDAY1", "IS_SUNDAY1"};

QPushButton* button(QWidget* parent, const char* caption, int id)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    setControlId(b, id);
    return b;
}

} // namespace

CSetTimerDlg::CSetTimerDlg(CTaviscoDoc& document, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_document(document), m_prompter(prompter),
      m_list(new QTableWidget(0, int(std::size(kColumns)), this))
{
    setWindowTitle(QStringLiteral("Timed play list"));
    setControlId(m_list, ListControl);
    // The entry dialog runs through this callable, which by default calls DoModal.
    m_runEntry = [](CAddTimerDlg& dialog) { return dialog.DoModal(); };

    QPushButton* add = button(this, "Add", AddButton);
    QPushButton* edit = button(this, "Edit", EditButton);
    QPushButton* remove = button(this, "Delete", DeleteButton);
    QPushButton* clear = button(this, "Clear", ClearButton);
    QPushButton* ok = button(this, "OK", OkButton);
    QPushButton* cancel = button(this, "Cancel", CancelButton);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, edit, remove, clear})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &CSetTimerDlg::OnAdd);
    connect(edit, &QPushButton::clicked, this, &CSetTimerDlg::OnEdit);
    // A double click edits the topmost selected row, the same as the Edit button.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { OnEdit(); });
    connect(remove, &QPushButton::clicked, this, &CSetTimerDlg::OnDelete);
    connect(clear, &QPushButton::clicked, this, &CSetTimerDlg::OnClear);
    // OK and Cancel only close, because each button has already changed the list.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Localized before the headers are filled in, and the header texts are then read from the
    // catalog below.
    LocalizeDialog(this, DialogId);
    // A report view with grid lines and whole-row selection.
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells cannot be edited in place; every change goes through the entry dialog.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    QStringList headers;
    for (int column = 0; column < int(std::size(kColumns)); ++column) {
        headers << text(kColumns[column].key);
        m_list->setColumnWidth(column, kColumns[column].width);
    }
    m_list->setHorizontalHeaderLabels(headers);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fillList();
}

void CSetTimerDlg::fitColumns()
{
    // The columns keep their widths unless a heading or a text needs more: a path or a
    // translated heading is shown whole, never cut short.
    const QAbstractItemView* view = m_list; // the widest text of a column, as any item view tells it
    // For example, a column 60 pixels wide whose widest text needs 85 becomes 85 wide, while a
    // heading wider still wins over both.
    for (int column = 0; column < int(std::size(kColumns)); ++column)
        m_list->setColumnWidth(column, std::max({kColumns[column].width, view->sizeHintForColumn(column),
                                                 m_list->horizontalHeader()->sectionSizeHint(column)}));
}

CSetTimerDlg::~CSetTimerDlg() = default;

QStringList CSetTimerDlg::RowTexts(const LedTimer& entry, int row, bool edited)
{
    QStringList texts;
    texts << QString::number(row + 1);
    // An edited row shows a different text for the program-file command than a row filled from the
    // list or by add.
    if (entry.nCommand == 0)
        texts << text(edited ? "IS_PLAYFILE" : "IS_PLAYPROJECTFILE");
    else
        texts << text("IS_INSERTPLAYPROGRAMFILE");
    // Weekly entries (mode 2), and any other mode, leave the type column empty.
    texts << (entry.nMode == 0   ? text("IS_SINGELPROGRAM")
              : entry.nMode == 1 ? text("IS_HOLIDAYPROGRAM")
                                 : QString());
    texts << entry.strTimeFrom;
    const QString noDateLimit = text("IS_NOTTIMECONFINE");
    // The marker is shown alone; otherwise the from and to dates are joined by a space. An entry
    // matches only if its stored text equals the current catalog text.
    texts << (entry.strDateFrom == noDateLimit ? noDateLimit
                                               : entry.strDateFrom + QLatin1Char(' ') + entry.strDateTo);
    const QString noWeekLimit = text("IS_NOTWEEKCONFINE");
    if (entry.strWeekText == noWeekLimit) {
        texts << noWeekLimit;
    } else {
        QString days;
        // The names of the flagged days run together without a separator, Monday first. For
        // example, the Monday and Friday flags give the IS_MONDAY1 text followed by the IS_FRIDAY1
        // text.
        for (int day = 0; day < 7; ++day)
            if (entry.bWeekday[day])
                days += text(kDayKeys[day]);
        texts << days;
    }
    // Duration and then file path, matching the last two columns.
    texts << entry.strTimeTo << entry.strFile;
    return texts;
}

void CSetTimerDlg::setRow(int row, const QStringList& texts)
{
    // Each call puts fresh items into the row. A text list shorter than the columns leaves the
    // remaining cells untouched.
    for (int column = 0; column < texts.size(); ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_list->setItem(row, column, item);
    }
    fitColumns();
}

void CSetTimerDlg::fillList()
{
    // The row count is set before filling, since setItem needs the rows to exist.
    m_list->setRowCount(int(m_document.m_ledTimer.size()));
    for (int row = 0; row < m_list->rowCount(); ++row)
        setRow(row, RowTexts(*m_document.m_ledTimer[std::size_t(row)], row));
    fitColumns();
}

void CSetTimerDlg::takeResults(const CAddTimerDlg& dialog, LedTimer& entry)
{
    entry.nCommand = dialog.m_nCommand;
    entry.strTimeFrom = dialog.m_strStartTime;
    entry.strTimeTo = dialog.m_strDuration;
    entry.strFile = dialog.m_strFilePath;
    entry.strFile2 = dialog.m_strFileName;
    entry.nMode = dialog.m_nRadio;
    // Weekly entries get the no-date-limit marker and an empty week text. The others get the
    // no-week-limit marker and all weekday flags cleared. These are the same catalog keys that
    // ViewSchedule passes to setLimitTexts.
    if (entry.nMode == 2) {
        std::copy(std::begin(dialog.m_bWeekday), std::end(dialog.m_bWeekday), std::begin(entry.bWeekday));
        entry.strDateFrom = text("IS_NOTTIMECONFINE");
        entry.strDateTo.clear();
        entry.strWeekText.clear();
    } else {
        entry.strDateFrom = dialog.m_strDateFrom;
        entry.strDateTo = dialog.m_strDateTo;
        std::fill(std::begin(entry.bWeekday), std::end(entry.bWeekday), 0);
        entry.strWeekText = text("IS_NOTWEEKCONFINE");
    }
}

void CSetTimerDlg::OnAdd()
{
    CAddTimerDlg dialog(m_prompter, this);
    if (!m_runEntry(dialog))
        return;
    auto entry = std::make_unique<LedTimer>();
    takeResults(dialog, *entry);
    // A new entry starts with its done flag cleared.
    entry->bDone = 0;
    // The row index is taken before the push, so it equals the entry's index in the list.
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    setRow(row, RowTexts(*entry, row));
    m_document.m_ledTimer.push_back(std::move(entry));
}

void CSetTimerDlg::OnEdit()
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // With several rows selected, the topmost one is edited.
    int row = rows.front().row();
    for (const QModelIndex& index : rows)
        row = std::min(row, index.row());
    // A row past the end of the entry list is ignored.
    if (row >= int(m_document.m_ledTimer.size()))
        return;
    LedTimer& entry = *m_document.m_ledTimer[std::size_t(row)];
    CAddTimerDlg dialog(m_prompter, this);
    dialog.m_nCommand = entry.nCommand;
    // A mode other than 0 or 1 is pre-filled as weekly.
    dialog.m_nMode = entry.nMode == 0 || entry.nMode == 1 ? entry.nMode : 2;
    dialog.m_strStartTime = entry.strTimeFrom;
    // Entries with the no-date-limit marker leave the dialog's dates empty, so the dialog shows
    // today's date.
    if (entry.strDateFrom != text("IS_NOTTIMECONFINE")) {
        dialog.m_strDateFrom = entry.strDateFrom;
        dialog.m_strDateTo = entry.strDateTo;
    }
    std::copy(std::begin(entry.bWeekday), std::end(entry.bWeekday), std::begin(dialog.m_bWeekdayIn));
    dialog.m_strDuration = entry.strTimeTo;
    dialog.m_strFilePath = entry.strFile;
    dialog.m_strFileName = entry.strFile2;
    if (!m_runEntry(dialog))
        return;
    // Only a confirmed result is written; a cancelled run leaves the entry as it was.
    takeResults(dialog, entry);
    setRow(row, RowTexts(entry, row, true));
}

void CSetTimerDlg::OnDelete()
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty())
        return;
    // The selected rows exactly, from the last one up, so the others keep their places.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows) {
        m_list->removeRow(row);
        // A row without a matching entry is removed from the table only.
        if (row < int(m_document.m_ledTimer.size()))
            m_document.m_ledTimer.erase(m_document.m_ledTimer.begin() + row);
    }
    // The numbers are rewritten after the removals, so they run 1, 2, 3 without gaps.
    renumber();
}

void CSetTimerDlg::renumber()
{
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (QTableWidgetItem* item = m_list->item(row, 0))
            item->setText(QString::number(row + 1));
}

void CSetTimerDlg::OnClear()
{
    // The table and the list are emptied together, and no confirmation is asked.
    m_list->setRowCount(0);
    m_document.m_ledTimer.clear();
}
