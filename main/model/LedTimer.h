#pragma once

#include "WinTypes.h"

#include <QString>

#include <cstdint>

// One entry of the timed-play schedule, owned by the document's list. The program files store
// nCommand, nMode, the six path, date and time texts and either strWeekText or the weekday
// flags; strReserved, nReserved1 and nReserved2 are never stored. A new entry is all zero and
// empty, as the program-file readers want it.
struct LedTimer
{
    std::int32_t nCommand = 0; // 0 play a program file, 1 insert-play a program file
    QString strReserved;
    std::int32_t nReserved1 = 0;
    BOOL bWeekday[7] = {}; // Monday first
    QString strDateFrom;
    QString strDateTo;
    QString strTimeFrom;
    QString strTimeTo;
    QString strFile;
    QString strFile2;
    QString strWeekText; // the text of "IS_NOTWEEKCONFINE" when the entry has no weekday limit
    std::int32_t nReserved2 = 0;
    BOOL bDone = 0;
    std::int32_t nMode = 0;
};
