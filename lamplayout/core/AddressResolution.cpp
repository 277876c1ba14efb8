/*
 * Works out the addresses the sender writes into every frame for one capture device: the source
 * MAC from the system adapter list, the source IPv4 from the device's address text, and the
 * destination MAC from the a.b.c.1 host of that address. Each value is handed to the sender as
 * soon as it is known. The early returns therefore leave later values as they were before the
 * call, except that a device without IPv4 gets the broadcast destination.
 */
#include "AddressResolution.h"

#include "CAdapterInfo.h"
#include "CWinPcap.h"
#include "PelmarkLog.h"

#include <QStringList>

#include <algorithm>

void resolveAddresses(CWinPcap& pcap, CAdapterInfo& adapterInfo, int deviceIndex, int arpWaitMs)
{
    const std::vector<PcapDevice>& devices = pcap.devices();
    if (deviceIndex < 0 || static_cast<std::size_t>(deviceIndex) >= devices.size())
        return;
    const PcapDevice device = devices.at(static_cast<std::size_t>(deviceIndex));
    const UdpFrameEncoder::Mac broadcast{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};

    QByteArray sourceMac;
    // The source MAC changes only when the adapter list has at least six bytes for this exact
    // name; otherwise the sender keeps its earlier one.
    if (adapterInfo.findMac(device.name, sourceMac) && sourceMac.size() >= 6) {
        UdpFrameEncoder::Mac mac{};
        std::copy_n(reinterpret_cast<const std::uint8_t*>(sourceMac.constData()), 6, mac.begin());
        pcap.setSourceMac(mac);
    }

    // With no IPv4 address there is no a.b.c.1 to ask, so frames go to broadcast and the source IP
    // stays as it was.
    if (device.ipv4.isEmpty()) {
        pcap.setDestinationMac(broadcast);
        return;
    }
    const QStringList parts = device.ipv4.split(QLatin1Char('.'));
    // Text that does not split into four parts on dots leaves both the source IP and the
    // destination MAC unchanged.
    if (parts.size() != 4)
        return;
    UdpFrameEncoder::Ipv4 ip{};
    for (int i = 0; i < 4; ++i)
        ip[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(parts.at(i).toInt());
    pcap.setSourceIp(ip);

    QByteArray gateway;
    UdpFrameEncoder::Mac destination = broadcast;
    const auto ask = [&pcap](const ArpQuery& query, QByteArray& mac) { return pcap.askArp(query, mac); };
    if (adapterInfo.arpGatewayMac(device.name, {{ip[0], ip[1], ip[2]}}, gateway, ask, arpWaitMs)) {
        // Bytes the answer does not cover are 0.
        destination.fill(0);
        std::copy_n(reinterpret_cast<const std::uint8_t*>(gateway.constData()),
                    std::min<int>(6, gateway.size()), destination.begin());
    }
    // Set even when resolution failed, so broadcast replaces any destination left from an earlier
    // adapter.
    pcap.setDestinationMac(destination);
    qCDebug(lcPelmarkOutput) << "mac:" << destination[0] << destination[1];
}
