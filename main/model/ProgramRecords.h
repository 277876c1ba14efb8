#pragma once

#include "SharedPlayItem.h"
#include "WinTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

// One window of a page: a rectangle of the output window that shows one kind of content.
// Copying a window copies its item list as shared references: both copies reach the same items.
struct PLAYWINDOWINFO
{
    std::int32_t nKind = 0; // 2..12, see WindowKind
    QString strName;
    RECT rcWindow;                 // output window's client coordinates
    std::int32_t nBorderStyle = 0; // 0 none, 1 single line, 2 multiple lines
    COLORREF crBorder = 0;
    BOOL bLocked = 0;
    std::int32_t nReserved = 0;
    std::vector<PlayItemRef> vecItems; // play order
};

// One page: a rectangular area of the LED screen holding windows by value.
struct PAGEINFO
{
    std::int32_t nReserved = 0;
    QString strName;
    COLORREF crBack = 0;
    QString strPicture;            // background picture; empty = none
    std::int32_t nPictureMode = 0; // 0 centre, 1 zoom, 2 stretch, 3 tile
    std::vector<PLAYWINDOWINFO> vecWindows;
    RECT rcPage; // LED-screen coordinates
};

// Window kinds.
enum WindowKind : std::int32_t
{
    KindFile = 2,
    KindText = 3,
    KindSingleText = 4,
    KindStaticText = 5,
    KindGrid = 6,
    KindCountdown = 7,
    KindDateTime = 8,
    KindVcd = 9,
    KindExternal = 10,
    KindVideoInput = 11,
    KindWeather = 12,
};

// File types of an item's path.
enum ItemFileType : std::int32_t
{
    FileTypeOther = 0,
    FileTypePicture = 1,
    FileTypeEffect = 2,
};
