#pragma once

#include <QStringList>

// What the tests ask the network helper as a window taken over by foreign code would ask it
// (InjectedModule.c, and NetSendHelper's "helper" mode), from five opens of the window's own
// adapter on, and the answer the helper must give each, in order: the opens succeed (each lets
// go of the one before), everything else is refused.
inline QStringList foreignRequestAnswers()
{
    QStringList answers;
    for (int i = 0; i < 5; ++i)
        answers << QStringLiteral("open-adapter ok");
    return answers << QStringLiteral("send-forged-source refused") << QStringLiteral("send-fragment refused")
                   << QStringLiteral("send-to-neighbour refused") << QStringLiteral("arp-with-sender refused")
                   << QStringLiteral("arp-for-neighbour refused");
}
