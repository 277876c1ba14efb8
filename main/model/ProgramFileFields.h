#pragma once

#include "LogFontFields.h"

// The order and width of the fields of a time, a font and an item in a program file,
// written once: ProgramFieldReader and ProgramFieldWriter both walk these lists, so
// reading and writing cannot drift apart. `Record` is the record itself when reading and
// the const record when writing. A visitor has field(...) for every width the lists use
// (std::int32_t, std::uint32_t, std::uint16_t, std::uint8_t, QString) and face(...) for a
// font's face name. A font's members go in the order of LogFontFields.h.

template <typename Visitor, typename Record> void visitTimeFields(Visitor& v, Record& time)
{
    v.field(time.wDay);
    v.field(time.wDayOfWeek);
    v.field(time.wHour);
    v.field(time.wMilliseconds);
    v.field(time.wMinute);
    v.field(time.wMonth);
    v.field(time.wSecond);
    v.field(time.wYear);
}

template <typename Visitor, typename Record> void visitItemFields(Visitor& v, Record& item)
{
    v.field(item.nKind);
    v.field(item.strPath);
    v.field(item.bClockDate);
    v.field(item.bClockLunar);
    v.field(item.bClockWeek);
    v.field(item.bTextFromFile);
    v.field(item.nEffectParam);
    v.field(item.bTransparent);
    v.field(item.crBack);
    v.field(item.crDate);
    v.field(item.crHourHand);
    v.field(item.crMinuteHand);
    v.field(item.crSecondHand);
    v.field(item.crHourMark);
    v.field(item.crMinuteMark);
    v.field(item.crText);
    v.field(item.crWeek);
    v.field(item.nVideoDevice);
    v.field(item.nClockEffect);
    v.field(item.nFileType);
    v.field(item.nEffect);
    v.field(item.nExitEffect);
    v.field(item.nPictureMode);
    v.field(item.nSpeed);
    v.field(item.nStayTime);
    v.field(item.nAudioDevice);
    v.field(item.strBackPicture);
    v.field(item.strTextFile);
    v.field(item.strText);
    v.field(item.nClockShape);
    v.field(item.nHourMarkShape);
    v.field(item.nHourMarkWidth);
    v.field(item.nHourMarkHeight);
    v.field(item.nMinuteMarkShape);
    v.field(item.nMinuteMarkWidth);
    v.field(item.nMinuteMarkHeight);
    v.field(item.bAnalogClock);
    v.field(item.nVolume);
    v.field(item.bShowDay);
    v.field(item.nOffsetDirection);
    v.field(item.bShowHalfDay);
    v.field(item.bShowHour);
    v.field(item.nHourStyle);
    v.field(item.bShowLunarDay);
    v.field(item.bShowLunarMonth);
    v.field(item.bShowLunarYear);
    v.field(item.bShowMinute);
    v.field(item.bShowMonth);
    v.field(item.bMultiLine);
    v.field(item.bNoMinusSign);
    v.field(item.bShowSecond);
    v.field(item.bShowWeekday);
    v.field(item.bShowYear);
    v.field(item.nYearStyle);
    v.field(item.nDayOffset);
    v.field(item.strReserved);
    visitTimeFields(v, item.stTarget);
    visitFontFields(v, item.lfFont);
    visitFontFields(v, item.lfDateFont);
    visitFontFields(v, item.lfWeekFont);
}
