#pragma once

#include <QString>
#include <QStringList>

// The rules of the lamp model editor that do not depend on widgets: default pin counts
// per driver IC, the channel labels of the pins and the colour-order mapping. Pure
// functions, any thread.
namespace LampModelRules {

constexpr int kMaxPins = 64;
constexpr int kColorOrders = 6; // RGB, RBG, GRB, GBR, BRG, BGR
constexpr int kLowestGrayBit = 8;
constexpr int kGrayBitChoices = 9; // 8 to 16 bits

// Default pin count of the IC at `icIndex`, or -1 when the IC leaves the count as it is.
int defaultPinCount(int icIndex);

// Channel labels for `pinCount` pins: R1, G1, B1, R2 ... or R1, G1, B1, W1, R2 ... with white.
QStringList pinLabels(int pinCount, bool withWhite);

// Entry (1 = first label) that pin `pinIndex` (from 0) takes in colour order `colorOrder`.
int colorOrderEntry(int pinIndex, int colorOrder);

// The leading decimal integer of `text` after leading blanks, 0 when there is none.
int leadingInteger(const QString& text);

// True when `text` is an unsigned decimal number from 0 to kMaxPins.
bool isValidPinCountText(const QString& text);

} // namespace LampModelRules
