#pragma once

#include "WinTypes.h"

#include <QString>

#include <cstdint>

// One entry of a window's play list. A default-constructed record is all zero and empty;
// CProgramData::AddItem gives the defaults an operator sees. Field order is the record's own
// (the program file stores the fields in another order, one by one).
struct PLAYITEMINFO
{
    std::int32_t nKind = 0; // kind of the window that holds the item
    QString strPath;        // media file (kind 2), program to start (kind 10)
    QString strText;
    std::int32_t bTextFromFile = 0;
    std::int32_t nEffect = 0; // entrance effect index; kind 8: display style
    std::int32_t nExitEffect = 0;
    std::int32_t nEffectParam = 0;
    COLORREF crBack = 0;
    QString strBackPicture;
    std::int32_t nPictureMode = 0; // 0 centre, 1 zoom, 2 stretch, 3 tile; video: play mode
    std::int32_t nClockEffect = 0;
    std::int32_t nSpeed = 0;
    std::int32_t nStayTime = 0; // tenths of a second
    LOGFONTW lfFont;
    COLORREF crText = 0;
    BOOL bTransparent = 0;
    QString strTextFile;
    QString strReserved;
    BOOL bShowDay = 0;
    BOOL bShowHour = 0;
    BOOL bShowMinute = 0;
    BOOL bShowSecond = 0;
    BOOL bMultiLine = 0;
    BOOL bNoMinusSign = 0;
    SYSTEMTIME stTarget; // kind 7: target; kind 8: the clock's offset time
    std::int32_t nOffsetDirection = 0;
    std::int32_t nHourStyle = 0;
    std::int32_t nYearStyle = 0;
    BOOL bShowYear = 0;
    BOOL bShowMonth = 0;
    BOOL bShowWeekday = 0;
    BOOL bShowHalfDay = 0;
    BOOL bShowLunarYear = 0;
    BOOL bShowLunarMonth = 0;
    BOOL bShowLunarDay = 0;
    std::int32_t nDayOffset = 0;
    std::int32_t nFileType = 0; // 1 picture, 2 effect file, 0 other
    HBITMAP hBitmap = 0;        // run-time picture of kinds 3 and 6; its SharedPlayItem owns it; never stored
    std::int32_t nVideoDevice = 0;
    std::int32_t nAudioDevice = 0;
    COLORREF crHourMark = 0;
    COLORREF crMinuteMark = 0;
    COLORREF crHourHand = 0;
    COLORREF crMinuteHand = 0;
    COLORREF crSecondHand = 0;
    LOGFONTW lfDateFont;
    LOGFONTW lfWeekFont;
    COLORREF crDate = 0;
    COLORREF crWeek = 0;
    std::int32_t nHourMarkWidth = 0;  // kind 10: left margin
    std::int32_t nHourMarkHeight = 0; // kind 10: top margin
    std::int32_t nHourMarkShape = 0;
    std::int32_t nMinuteMarkWidth = 0;  // kind 10: right margin
    std::int32_t nMinuteMarkHeight = 0; // kind 10: bottom margin
    std::int32_t nMinuteMarkShape = 0;
    BOOL bClockDate = 0;
    BOOL bClockLunar = 0;
    BOOL bClockWeek = 0;
    std::int32_t nClockShape = 0;
    BOOL bAnalogClock = 0;
    std::int32_t nVolume = 0; // 0..100
};
