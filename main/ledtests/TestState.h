#pragma once

#include "WinTypes.h"
#include "ZoneInfo.h"

#include <vector>

// The frame's channel-test state, read by the output window's painter. At most one of the
// four display flags is meant to be on. GUI thread only.
struct TESTSTATE
{
    BOOL m_bShowDots = 0;
    std::vector<ZONEINFO> m_vecZones; // from chl.cfg
    int m_nTestZone = 0;
    int m_nTestChannel = 0;
    int m_nTestPoint[3] = {0, 1, 2};
    COLORREF m_clrTestPoint[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    COLORREF m_clrAutoTest = 0x0000FF;
    BOOL m_bAutoTest = 0;
    int m_nCurPoint = 0;
    BOOL m_bAllChannels = 0; // the automatic test also lights every earlier channel
    BOOL m_bDotTest = 0;
    BOOL m_bLightCountTest = 0;
    int m_nLightCount = 8;
    BOOL m_bDotsCumulative = 0; // the dots show every channel up to the selected one
};
