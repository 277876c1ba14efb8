#pragma once

#include "Registry.h"

#include <QString>

#include <cstdint>
#include <vector>

// One channel of a zone of chl.cfg: the lamp points it drives, in LED-screen pixels, and
// fields the program keeps as read without using them.
struct CHANNELINFO
{
    std::int32_t nField1 = 0;
    std::int32_t nField2 = 0;
    std::uint8_t byFields[4] = {}; // fields 3 to 6
    float fField7 = 0;
    std::int32_t nField8 = 0;
    std::int32_t nField9 = 0;
    std::int32_t nField10 = 0;
    QString strField11;
    std::vector<POINT> vecPoints; // every point of the file, (0, 0) included
};

// One zone of chl.cfg with its channels in file order.
struct ZONEINFO
{
    std::int32_t nId = 0;
    QString strName;
    std::int32_t nFields[4] = {}; // fields 3 to 6
    QString strText;              // the zone's second text
    std::vector<CHANNELINFO> vecChannels;
};
