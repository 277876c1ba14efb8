#pragma once

#include <QStringList>

// DMX values written into every card: the header carries the first address and the
// step, each task entry the decoder chip. Kept for the life of the process only.
struct DmxSettings
{
    int firstAddress = 1;
    int step = 3;
    int chipIndex = 0;

    // The decoder chips, in the order the chip index counts them.
    static QStringList chipNames()
    {
        return {QStringLiteral("UCS512A"), QStringLiteral("UCS512CX"), QStringLiteral("DMX512AP_NB"),
                QStringLiteral("SM1651X"), QStringLiteral("Travune")};
    }
};
