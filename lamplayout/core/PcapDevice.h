#pragma once

#include <QString>

// One usable adapter of the device list.
struct PcapDevice
{
    QString description;
    QString name; // what CWinPcap::open takes
    QString ipv4; // first IPv4 address as "a.b.c.d"; empty when it has none
};
