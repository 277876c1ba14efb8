// Runs inside the near network namespace: lists adapters, opens the named one, resolves the
// addresses (ARP for a.b.c.1) and sends the test payloads. Prints what it did, one item a line:
//   DEVICE <name> <ipv4>      every listed adapter
//   DEST <hex MAC>            the resolved destination
//   FRAME <hex>               each frame as built, in send order
#include "AddressResolution.h"
#include "CAdapterInfo.h"
#include "CWinPcap.h"
#include "NetPayloads.h"
#include "UdpFrameEncoder.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <adapter>\n", argv[0]);
        return 2;
    }
    const QString adapter = QString::fromLocal8Bit(argv[1]);
    CWinPcap pcap;
    pcap.setNotifier([](const QString& title, const QString& text, const QString& detail) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(title), qPrintable(text), qPrintable(detail));
    });
    CAdapterInfo adapterInfo;
    adapterInfo.loadAdapters();
    if (!pcap.listDevices())
        return 3;
    int index = -1;
    for (std::size_t i = 0; i < pcap.devices().size(); ++i) {
        const PcapDevice& d = pcap.devices()[i];
        std::printf("DEVICE %s %s\n", qPrintable(d.name), qPrintable(d.ipv4));
        if (d.name == adapter)
            index = static_cast<int>(i);
    }
    if (index < 0 || !pcap.open(adapter))
        return 4;
    resolveAddresses(pcap, adapterInfo, index);
    const UdpFrameEncoder::Addresses addresses = pcap.addresses();
    std::printf(
        "DEST %s\n",
        QByteArray(reinterpret_cast<const char*>(addresses.destinationMac.data()), 6).toHex().constData());
    for (const std::vector<std::uint8_t>& payload : netTestPayloads()) {
        std::vector<std::uint8_t> frame(UdpFrameEncoder::kFrameBufferSize);
        const std::size_t size =
            UdpFrameEncoder::encode(addresses, payload.data(), payload.size(), frame.data());
        std::printf("FRAME %s\n",
                    QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<int>(size))
                        .toHex()
                        .constData());
        if (!pcap.sendFrame(payload.data(), payload.size()))
            return 5;
    }
    std::fflush(stdout);
    return 0;
}
