#pragma once

// The records that the main program hands to the playback library to describe one item:
// WINDOWATTRIBUTE (1852 bytes) with its text and effect blocks, and TVATTRIBUTE.
// Both programs include this one header; the layout is fixed (little-endian, 32-bit
// fields, 4-byte packing) and crosses by value. Handles (HWND, HBITMAP, HFONT) are the
// platform layer's 32-bit handle values; strings are UTF-16 with a terminating zero. The
// codes its fields hold are named in PlaybackCodes.h.

#include "PlaybackCodes.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>

constexpr int kPlayPathLength = 260;
constexpr int kPlayTextLength = 256; // at most 255 characters and the terminator

// Bytes 24 to 1123 of WINDOWATTRIBUTE.
struct WINDOWTEXTBLOCK
{
    RECT rcContent;         // video and text: 0, 0, width, height; kind 3: margins cut off the hosted window
    HBITMAP hGdiObject = 0; // owned and deleted by the video window; the main program leaves it 0
    std::int32_t anReserved[4] = {};        // 0; not read
    char16_t szFile[kPlayPathLength] = {};  // video file, .eff file, or command line of an external program
    std::int32_t nReserved1 = 0;            // not read
    char16_t szFile2[kPlayPathLength] = {}; // empty; not read
    HFONT hTextFont = 0;                    // deleted by the video window
    std::int32_t nTextAlpha = 0;            // 255 by default; not read
    std::int32_t nReserved2 = 0;            // 0; not read
    std::int32_t nVideoPlayMode = 0;        // play mode of a video file
    std::int32_t nStartVolume = 0;          // volume applied when the video window starts a medium
};

// Bytes 1124 to 1851 of WINDOWEFFECTBLOCK; the text window keeps a copy of it per item.
struct WINDOWEFFECTBLOCK
{
    std::int32_t nItemParam = 0;   // set for picture files; not read
    std::int32_t nExitEffect = 0;  // ExitEffectId
    COLORREF crBack = 0;           // background; colour key of transparent picture blits
    COLORREF crText = 0;           // text colour
    HBITMAP hPicture = 0;          // picture content or background picture; 0 none
    std::int32_t nPictureFit = 0;  // PictureFit: placement of hPicture
    std::int32_t nPictureMode = 0; // PictureMode: picture or text-string content
    std::int32_t nEffect = 0;      // EffectId: transitions, clocks, effect file
    char16_t szText[kPlayTextLength] = {};
    HFONT hFont = 0;                      // font of the text
    std::int32_t bBackPicture = 0;        // 1: hPicture is drawn under or instead of the text
    std::int32_t nSpeed = 0;              // 1..100, larger is slower
    std::int32_t nStay = 0;               // how long a finished picture is held
    std::int32_t nTextKind = 0;           // TextKind
    std::int32_t bTransparent = 0;        // transparent background
    SYSTEMTIME stTarget;                  // countdown target; clock date-time setting
    std::int32_t anCountdownShow[6] = {}; // days, hours, minutes, seconds, multi-line, no minus sign
    std::int32_t anDateShow[11] = {};     // date and time display switches
    COLORREF acrClockColors[5] = {};      // clock part colours
    HFONT hDateFont = 0;                  // second font of the date and time window
    HFONT hWeekFont = 0;                  // third font of the date and time window
    std::int32_t anClockOptions[12] = {}; // clock options; see kPerPixelAlphaOption for text pages
};

struct WINDOWATTRIBUTE
{
    RECT rcWindow;              // play window in the parent's client coordinates
    std::int32_t nKind = 0;     // PlayerKind: the playback window that plays the record
    std::int32_t nReserved = 0; // zeroed by the main program; never read
    WINDOWTEXTBLOCK textBlock;
    WINDOWEFFECTBLOCK effectBlock;
};

// Tuner settings of the TV preview.
struct TVATTRIBUTE
{
    std::int32_t nCountryCode = 0; // applied only when greater than 0
    std::int32_t nChannel = 0;     // applied only when greater than 0
    std::int32_t nInputType = 0;   // 0 cable, any other value antenna
};

// The layout both programs rely on.
static_assert(sizeof(WINDOWTEXTBLOCK) == 1100, "text block is 1100 bytes");
static_assert(sizeof(WINDOWEFFECTBLOCK) == 728, "effect block is 728 bytes (182 int32)");
static_assert(sizeof(WINDOWATTRIBUTE) == 1852, "window attribute record is 1852 bytes");
static_assert(sizeof(TVATTRIBUTE) == 12, "TV attribute record is three int32");

#define PLAY_RECORD_OFFSET(member, offset)                                                                   \
    static_assert(offsetof(WINDOWATTRIBUTE, member) == (offset), #member " at byte " #offset)
PLAY_RECORD_OFFSET(rcWindow, 0);
PLAY_RECORD_OFFSET(nKind, 16);
PLAY_RECORD_OFFSET(nReserved, 20);
PLAY_RECORD_OFFSET(textBlock, 24);
PLAY_RECORD_OFFSET(textBlock.rcContent, 24);
PLAY_RECORD_OFFSET(textBlock.hGdiObject, 40);
PLAY_RECORD_OFFSET(textBlock.anReserved, 44);
PLAY_RECORD_OFFSET(textBlock.szFile, 60);
PLAY_RECORD_OFFSET(textBlock.nReserved1, 580);
PLAY_RECORD_OFFSET(textBlock.szFile2, 584);
PLAY_RECORD_OFFSET(textBlock.hTextFont, 1104);
PLAY_RECORD_OFFSET(textBlock.nTextAlpha, 1108);
PLAY_RECORD_OFFSET(textBlock.nReserved2, 1112);
PLAY_RECORD_OFFSET(textBlock.nVideoPlayMode, 1116);
PLAY_RECORD_OFFSET(textBlock.nStartVolume, 1120);
PLAY_RECORD_OFFSET(effectBlock, 1124);
PLAY_RECORD_OFFSET(effectBlock.nItemParam, 1124);
PLAY_RECORD_OFFSET(effectBlock.nExitEffect, 1128);
PLAY_RECORD_OFFSET(effectBlock.crBack, 1132);
PLAY_RECORD_OFFSET(effectBlock.crText, 1136);
PLAY_RECORD_OFFSET(effectBlock.hPicture, 1140);
PLAY_RECORD_OFFSET(effectBlock.nPictureFit, 1144);
PLAY_RECORD_OFFSET(effectBlock.nPictureMode, 1148);
PLAY_RECORD_OFFSET(effectBlock.nEffect, 1152);
PLAY_RECORD_OFFSET(effectBlock.szText, 1156);
PLAY_RECORD_OFFSET(effectBlock.hFont, 1668);
PLAY_RECORD_OFFSET(effectBlock.bBackPicture, 1672);
PLAY_RECORD_OFFSET(effectBlock.nSpeed, 1676);
PLAY_RECORD_OFFSET(effectBlock.nStay, 1680);
PLAY_RECORD_OFFSET(effectBlock.nTextKind, 1684);
PLAY_RECORD_OFFSET(effectBlock.bTransparent, 1688);
PLAY_RECORD_OFFSET(effectBlock.stTarget, 1692);
PLAY_RECORD_OFFSET(effectBlock.anCountdownShow, 1708);
PLAY_RECORD_OFFSET(effectBlock.anDateShow, 1732);
PLAY_RECORD_OFFSET(effectBlock.acrClockColors, 1776);
PLAY_RECORD_OFFSET(effectBlock.hDateFont, 1796);
PLAY_RECORD_OFFSET(effectBlock.hWeekFont, 1800);
PLAY_RECORD_OFFSET(effectBlock.anClockOptions, 1804);
#undef PLAY_RECORD_OFFSET
static_assert(offsetof(TVATTRIBUTE, nChannel) == 4 && offsetof(TVATTRIBUTE, nInputType) == 8,
              "TV attribute offsets");
