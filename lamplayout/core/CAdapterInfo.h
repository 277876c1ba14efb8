#pragma once

#include "CaptureBackend.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// The system's adapter list (names and hardware addresses) and address resolution of the
// controller's network. Every call may block briefly; call from one thread at a time.
class CAdapterInfo
{
public:
    struct Adapter
    {
        QString name;
        QByteArray mac; // hardware address, usually 6 bytes
    };

    CAdapterInfo() = default;
    virtual ~CAdapterInfo();

    // Re-reads the adapter list; 1 on success, 0 on failure.
    int loadAdapters();
    bool isLoaded() const { return m_loaded; }
    const QList<Adapter>& adapters() const { return m_adapters; }

    // Appends the six hardware address bytes of the adapter with exactly this name; 1 when found.
    int findMac(const QString& deviceName, QByteArray& out);

    // Sends an ARP request from the adapter's own address and waits for its answer
    // (CWinPcap::askArp).
    using ArpAsker = std::function<bool(const ArpQuery& query, QByteArray& mac)>;

    // Finds the hardware address of a.b.c.1 on the adapter: from the kernel's neighbour table,
    // else by an ARP request that `ask` sends, waiting at most `timeoutMs` (0: not at all, the
    // answer is taken when it came before). Appends the address to `out`; false when no answer
    // came.
    bool arpGatewayMac(const QString& deviceName, const std::array<std::uint8_t, 3>& octets, QByteArray& out,
                       const ArpAsker& ask, int timeoutMs = 1000);

    // The kernel's neighbour table as /proc/net/arp gives it (empty when it cannot be read).
    static QByteArray readNeighbourTable();
    // The neighbour-table entry for `ip` on the adapter ("a.b.c.d"), from /proc/net/arp text.
    static QByteArray neighbourMac(const QByteArray& procNetArp, const QString& ip,
                                   const QString& deviceName);

private:
    QList<Adapter> m_adapters;
    bool m_loaded = false;
};
