#include "LampModelRules.h"

#include <algorithm>
#include <climits>

namespace LampModelRules {

int defaultPinCount(int icIndex)
{
    struct Group
    {
        int pins;
        std::initializer_list<int> positions;
    };
    static const Group groups[] = {
        {9, {0, 8, 11, 15, 19, 23, 55}},
        {12, {9, 12, 16, 20, 40, 44, 64, 65, 67, 68, 69, 70, 71, 72, 73}},
        {16, {57, 58, 74}},
        {8, {60}},
        {6, {37, 86}},
        {4, {77}},
        {0, {28, 30, 32, 34}},
    };
    if (icIndex < 0 || icIndex > 86)
        return -1;
    for (const Group& g : groups) {
        if (std::find(g.positions.begin(), g.positions.end(), icIndex) != g.positions.end())
            return g.pins;
    }
    return 3;
}

QStringList pinLabels(int pinCount, bool withWhite)
{
    static const char* const rgb[] = {"R", "G", "B"};
    static const char* const rgbw[] = {"R", "G", "B", "W"};
    const int channels = withWhite ? 4 : 3;
    QStringList labels;
    for (int j = 0; j < pinCount; ++j) {
        const char* letter = withWhite ? rgbw[j % channels] : rgb[j % channels];
        labels << QString::fromLatin1(letter) + QString::number(j / channels + 1);
    }
    return labels;
}

int colorOrderEntry(int pinIndex, int colorOrder)
{
    static const int orders[kColorOrders][3] = {
        {1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1},
    };
    const int order = std::clamp(colorOrder, 0, kColorOrders - 1);
    return 3 * (pinIndex / 3) + orders[order][pinIndex % 3];
}

int leadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

bool isValidPinCountText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 3)
        return false;
    for (const QChar c : trimmed) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return trimmed.toInt() <= kMaxPins;
}

} // namespace LampModelRules
