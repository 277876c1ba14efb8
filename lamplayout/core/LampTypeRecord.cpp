/*
 * Builds the record of a built-in lamp type: adjustments and white rate 100, 8 gray bits, gamma 1,
 * pins numbered from 1. Every other field keeps its default.
 */
#include "LampTypeRecord.h"

LampTypeRecord LampTypeRecord::builtIn(const QString& name, int32_t icNum, int pinCount)
{
    LampTypeRecord r;
    r.name = name;
    r.icNum = icNum;
    r.whiteRate = 100;
    r.adjustRed = 100;
    r.adjustGreen = 100;
    r.adjustBlue = 100;
    r.adjustWhite = 100;
    r.adjustAddBright = 100;
    r.grayBit = 8;
    r.gamma = 1.0f;
    // pinCount 3 gives the bytes 1, 2, 3; zero or less gives no pins.
    for (int pin = 1; pin <= pinCount; ++pin)
        r.pins.append(static_cast<char>(pin));
    return r;
}
