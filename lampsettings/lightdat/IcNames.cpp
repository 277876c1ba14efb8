#include "IcNames.h"

namespace IcNames {

const QStringList& all()
{
    static const QStringList names = {
        "LPD1109",     "TM1903_L",   "SM16715_L",       "TM1903_H",         "SM16715_H",
        "DMX512",      "WS2811_H",   "UCS1903_H",       "UCS1909_H",        "UCS1912_H",
        "UCS2903",     "UCS2909",    "UCS2912",         "WS2811",           "UCS1903_L",
        "UCS1909_L",   "UCS1912_L",  "TM1803_H",        "TM1804_H",         "TM1809_H",
        "TM1812",      "TM1803_L",   "TM1804_L",        "TM1809_L",         "TLS3001",
        "TLS3002",     "TLS3003",    "MY9231_16",       "MY9291_16",        "MY9231_14",
        "MY9291_14",   "MY9231_12",  "MY9291_12",       "MY9231_8",         "MY9291_8",
        "WS_2801",     "P9813",      "LPD8806",         "MBI6030_10",       "MBI6020_10",
        "MBI6024_10",  "MBI6021_10", "MBI6030_16",      "MBI6020_16",       "MBI6024_16",
        "MBI6021_16",  "DM413_3B",   "AUR6320_3B",      "DM413_4B",         "AUR6320_4B",
        "DM413_5B",    "AUR6320_5B", "DM412",           "LPD6803",          "UCS6903",
        "UCS6909",     "D705",       "MBI5024",         "ST2221A",          "ZQL9712",
        "74HC595",     "DMX512_4X",  "LPD8803",         "UCS5603",          "BS0901",
        "UCS6912",     "SM16716",    "MY9221_8",        "MY9221_12",        "MY9221_14",
        "MY9221_16",   "GW6205_L",   "GW6205_H",        "UCS9812",          "MBI5030",
        "CYT3005",     "UCS8903",    "UCS8904",         "GW6201",           "GW6202B",
        "GW6204",      "GW6236_H",   "GW6236_M",        "LX1003",           "LX1203",
        "LX2003",      "LX2006",     "APA104",          "APA102",           "Travune",
        "Kelvrane-TM1812", "Kelvrane-Ucs2903", "Kelvrane-Ucs2912", "DMX512_RGBW", "WS1603(S603A)",
        "UCS5603B",    "SK9816",     "SS230MF",         "TM1814",           "SM16703",
    };
    return names;
}

int findIcIndex(const QString& name)
{
    return all().indexOf(name);
}

} // namespace IcNames
