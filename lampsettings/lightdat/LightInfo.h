#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One lamp type of the lamp-type library: driver IC, colour handling, signal polarities
// and the colour channel of every IC output pin. Plain value; copy freely.
struct LightInfo
{
    QString name;
    int32_t icNum = 0;       // position in the driver-IC name list (IcNames)
    int32_t useWhite = 0;    // 1 = RGBW lamp
    int32_t whiteRate = 100; // percent
    int32_t adjustRed = 100;
    int32_t adjustGreen = 100;
    int32_t adjustBlue = 100;
    int32_t adjustWhite = 100;
    int32_t rgbwModeFlag = 0; // 0 energy saving, 1 brightening
    int32_t adjustAddBright = 100;
    int32_t isClkReverse = 0;
    int32_t isDataReverse = 0;
    int32_t isLatchReverse = 0;
    int32_t isOeReverse = 0;
    // Spare bytes: kept as read, never set by this system.
    int8_t sup1 = 0;
    int8_t sup2 = 0;
    int8_t sup3 = 0;
    int8_t sup4 = 0;
    int32_t grayBit = 8;     // not stored in Light.dat
    float gammaValue = 1.0f; // not stored in Light.dat
    // One entry per IC output pin: 0 unassigned, k >= 1 the k-th channel label.
    std::vector<uint16_t> pins;

    // Copies every field from `name` through `gammaValue`; the pin list stays as it is.
    void CopyLightHeader(const LightInfo& other);

    bool operator==(const LightInfo& other) const;
    bool operator!=(const LightInfo& other) const { return !(*this == other); }
};

// The two lamp types a library starts with when there is no Light.dat.
std::vector<LightInfo> defaultLights();
