/*
 * Provides the helpers the grid tests share: a gtest global environment that points the option
 * store at a temporary folder for the whole run and clears it afterwards, a RecordingWindow that
 * stands in for the grid's window, a NotifyLog that installs itself as the grid's notification
 * handler, and fillCells. A RecordingWindow attaches itself to its grid when constructed and
 * detaches in its destructor, so it has to be destroyed before that grid. Editors it opens call
 * back into the same grid when they finish.
 */
#include "GridTestSupport.h"

#include "OptionStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Every grid reads the desktop's wheel setting from the option store, so the grid tests keep a
// store of their own rather than the user's.
class OwnOptionStore : public ::testing::Environment
{
public:
    // Runs once before the first test; the directory lives in a member so its path stays valid
    // until TearDown.
    void SetUp() override
    {
        m_folder = std::make_unique<QTemporaryDir>();
        OptionStore::setFolder(m_folder->path());
    }
    void TearDown() override
    {
        // The store is pointed away from the folder before the temporary directory is deleted, so
        // it never refers to a removed path.
        OptionStore::setFolder(QString());
        m_folder.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Registering during static initialisation lets gtest run the environment without any change to
// main; gtest takes ownership of the new object.
const ::testing::Environment* const ownOptionStore = ::testing::AddGlobalTestEnvironment(new OwnOptionStore);

} // namespace

void RecordingWindow::Editor::finish(unsigned key)
{
    // The flag makes the grid hear the end of an edit once, whether the test calls finish with a
    // key or the grid calls FinishEdit, which passes key 0.
    if (finished)
        return;
    finished = true;
    m_grid.OnEndInPlaceEdit(EndRecord(IDC_INPLACE_EDIT, row, col, text, key));
}

RecordingWindow::RecordingWindow(GridCore& grid, QSize client) : grid(grid)
{
    // Attaching comes before ResetScrollBars so the layout the grid applies through
    // applyScrollBars is already stored when the tests read layout, straight after construction.
    grid.SetWindow(this);
    grid.Viewport().SetClientSize(client);
    grid.ResetScrollBars();
}

RecordingWindow::~RecordingWindow()
{
    grid.SetWindow(nullptr);
}

void RecordingWindow::applyScrollBars(const GridScrollLayout& applied, QPoint position)
{
    layout = applied;
    scrollPosition = position;
}

GridEditor* RecordingWindow::createInPlaceEditor(const QRect&, unsigned, unsigned, int row, int col,
                                                 const QString& text, unsigned firstChar)
{
    // Editors stay owned here after they finish, so earlier ones can still be inspected while
    // editor() returns the newest.
    editors.push_back(std::make_unique<Editor>(grid, row, col, text, firstChar));
    return editors.back().get();
}

NotifyLog::NotifyLog(GridCore& grid)
{
    // The lambda captures this, so the grid must not send notifications after the log is
    // destroyed.
    grid.SetNotifyHandler([this](GRIDCELLNOTIFY& record) -> LResult {
        entries.push_back(Entry{record.hdr.code, record.iRow, record.iColumn, record.strText});
        // Only refuseCode is answered with -1. With the default of 0, every code is answered 0
        // unless a notification itself carries code 0.
        return record.hdr.code == refuseCode ? -1 : 0;
    });
}

std::vector<int> NotifyLog::codes() const
{
    std::vector<int> result;
    for (const Entry& entry : entries)
        result.push_back(entry.code);
    return result;
}

int NotifyLog::count(int code) const
{
    return int(
        std::count_if(entries.begin(), entries.end(), [code](const Entry& e) { return e.code == code; }));
}

void fillCells(GridCore& grid)
{
    for (int r = 0; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            grid.SetItemText(r, c, QStringLiteral("%1:%2").arg(r).arg(c));
}
