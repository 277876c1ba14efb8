#pragma once

// What the end-to-end tests read back of the pages of a program file that a run wrote.

#include "ProgramFile.h"

#include <QString>

// The width of page 0 of the program a program file holds (-1 when it cannot be read or has no
// page).
inline int firstPageWidthIn(const QString& path, TimerSection section)
{
    int form = 0;
    const ProgramFile::Load load = ProgramFile::Open(path, section, form);
    if (load.status != ProgramFile::Status::Loaded || load.data.program.GetPageCount() == 0)
        return -1;
    PAGEINFO page;
    load.data.program.GetPage(page, 0);
    return page.rcPage.right - page.rcPage.left;
}
