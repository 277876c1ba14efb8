/*
 * Reads adapter names and hardware addresses through getifaddrs and finds a host's hardware
 * address, first in /proc/net/arp text and then through an asker the caller passes. findMac
 * reloads the list on every call, so m_adapters holds the latest successful read. neighbourMac is
 * a pure parser of the table text, and readNeighbourTable only reads the file. Found addresses are
 * appended to the caller's buffer, not written over it.
 */
#include "CAdapterInfo.h"

#include "PelmarkLog.h"

#include <QFile>

#include <ifaddrs.h>
#include <linux/if_packet.h>

CAdapterInfo::~CAdapterInfo()
{
    if (m_loaded)
        qCDebug(lcPelmarkOutput, "Free adapterinfo!");
}

int CAdapterInfo::loadAdapters()
{
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) {
        qCDebug(lcPelmarkOutput, "init adapterinfo Fail!");
        return 0;
    }
    // Cleared only after getifaddrs succeeded, so a failing read keeps the previous list.
    m_adapters.clear();
    for (ifaddrs* a = all; a; a = a->ifa_next) {
        // Only AF_PACKET entries carry a hardware address; the entries for each adapter's IP
        // addresses are skipped.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        // A length larger than the address field is taken as no address, an empty QByteArray.
        const int length = ll->sll_halen <= sizeof ll->sll_addr ? ll->sll_halen : 0;
        m_adapters.append({QString::fromLocal8Bit(a->ifa_name),
                           QByteArray(reinterpret_cast<const char*>(ll->sll_addr), length)});
    }
    freeifaddrs(all);
    m_loaded = true;
    qCDebug(lcPelmarkOutput, "init adapterinfo finish!");
    return 1;
}

int CAdapterInfo::findMac(const QString& deviceName, QByteArray& out)
{
    if (deviceName.isEmpty())
        return 0;
    // Reloaded on each call, so adapters added or renamed since the last call are seen.
    if (!loadAdapters())
        return 0;
    for (const Adapter& adapter : m_adapters) {
        if (adapter.name == deviceName && adapter.mac.size() >= 6) {
            // The first adapter with this name and at least six bytes wins, and its bytes are
            // appended to `out`.
            out.append(adapter.mac.left(6));
            return 1;
        }
    }
    return 0;
}

QByteArray CAdapterInfo::readNeighbourTable()
{
    QFile file(QStringLiteral("/proc/net/arp"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray CAdapterInfo::neighbourMac(const QByteArray& procNetArp, const QString& ip,
                                      const QString& deviceName)
{
    // Columns: IP address, HW type, Flags, HW address, Mask, Device; flag 0x2 marks a complete entry.
    const QList<QByteArray> lines = procNetArp.split('\n');
    // Starts at 1 to skip the header line.
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cols = lines.at(i).simplified().split(' ');
        if (cols.size() < 6 || QString::fromLatin1(cols.at(0)) != ip ||
            QString::fromLatin1(cols.at(5)) != deviceName)
            continue;
        bool ok = false;
        const int flags = cols.at(2).toInt(&ok, 16);
        // An entry without the 0x2 bit is passed over, so only complete entries yield an address.
        if (!ok || (flags & 0x2) == 0)
            continue;
        // "00:11:22:33:44:55" loses its colons and decodes to 6 bytes; any other size goes on to
        // the next line.
        const QByteArray mac = QByteArray::fromHex(QByteArray(cols.at(3)).replace(':', ""));
        if (mac.size() == 6)
            return mac;
    }
    return QByteArray();
}

bool CAdapterInfo::arpGatewayMac(const QString& deviceName, const std::array<std::uint8_t, 3>& octets,
                                 QByteArray& out, const ArpAsker& ask, int timeoutMs)
{
    const QString targetText = QStringLiteral("%1.%2.%3.1").arg(octets[0]).arg(octets[1]).arg(octets[2]);
    // The table is tried first because it sends nothing and never waits.
    const QByteArray known = neighbourMac(readNeighbourTable(), targetText, deviceName);
    if (!known.isEmpty()) {
        out.append(known);
        return true;
    }
    // Asking on the wire needs raw network access, which only the capture backend has.
    if (!ask)
        return false;
    ArpQuery query;
    query.deviceName = deviceName;
    query.targetIp = {{octets[0], octets[1], octets[2], 1}};
    query.timeoutMs = timeoutMs;
    return ask(query, out);
}
