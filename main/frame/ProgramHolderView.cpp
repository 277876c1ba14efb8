/*
 * Keeps the program and its two colours for a view that draws nothing: a load replaces all of them
 * at once, a discard deletes each page, and adding or resizing a page edits the page records
 * directly.
 */
#include "ProgramHolderView.h"

#include "ProgramFileLimits.h"

void ProgramHolderView::discardProgram()
{
    // From the last page down, so that a deletion never shifts a page that is still to be deleted.
    for (int page = m_program.GetPageCount() - 1; page >= 0; --page)
        m_program.DeletePage(page);
}

void ProgramHolderView::loadProgram(CProgramData program, COLORREF screenBack, COLORREF trackerFrame,
                                    bool noSelection)
{
    m_program = std::move(program);
    m_screenBack = screenBack;
    m_trackerFrame = trackerFrame;
    m_noSelection = noSelection;
}

void ProgramHolderView::AddPage(int)
{
    m_program.AddPage(0, RECT{0, 0, 128, 64}, m_screenBack);
}

bool ProgramHolderView::ResizePage(int page, int width, int height)
{
    if (page < 0 || page >= m_program.GetPageCount())
        return false;
    PAGEINFO record;
    m_program.GetPage(record, page);
    record.rcPage.right = record.rcPage.left + width;
    record.rcPage.bottom = record.rcPage.top + height;
    // Only a size a program file holds.
    if (!ProgramFileLimits::fitsOutput(record.rcPage))
        return false;
    m_program.SetPage(record, page);
    return true;
}
