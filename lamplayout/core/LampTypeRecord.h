#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The lamp layout program's own copy of one lamp type of the plug-in's library, as the
// lamp JSON gives it. Plain value.
struct LampTypeRecord
{
    QString name;
    int32_t icNum = 0; // position in the plug-in's driver-IC list
    bool useWhite = false;
    int32_t whiteRate = 0;
    int32_t adjustRed = 0;
    int32_t adjustGreen = 0;
    int32_t adjustBlue = 0;
    int32_t adjustWhite = 0;
    int32_t rgbwModeFlag = 0;
    int32_t adjustAddBright = 0;
    bool isClkReverse = false;
    bool isDataReverse = false;
    bool isLatchReverse = false;
    bool isOeReverse = false;
    int8_t sup1 = 0;
    int8_t sup2 = 0;
    int8_t sup3 = 0;
    int8_t sup4 = 0;
    int32_t grayBit = 0;
    float gamma = 0.0f;
    QByteArray pins; // one byte per pin: the channel label number, low 8 bits

    // A built-in type: the new-type values of the plug-in with `pinCount` pins 1..pinCount.
    static LampTypeRecord builtIn(const QString& name, int32_t icNum, int pinCount);
};
