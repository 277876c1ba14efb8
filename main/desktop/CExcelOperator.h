#pragma once

#include "OfficeSuite.h"

// Opens the desktop's spreadsheet program with a new workbook, for the tools menu. The
// program runs on under the operator's control. A local object of the menu command; GUI
// thread.
class CExcelOperator
{
public:
    explicit CExcelOperator(OfficeSuite::Start start);

    // Starts the spreadsheet program; when none is installed, or it cannot start, nothing
    // is shown (the log says why).
    void StartExcel();

private:
    OfficeSuite::Start m_start;
};
