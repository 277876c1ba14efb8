#pragma once

#include "CaptureBackend.h"
#include "UniqueFd.h"

#include <QString>

#include <cstdint>

// One network adapter of this machine, followed by its index: the index stays while the adapter
// lives, whatever it is called (an administrator may rename it, and another adapter may then take
// the old name). Reads its name, hardware address and first IPv4 address from the kernel
// (rtnetlink, by the index), and reads them again only after the kernel told of a change of this
// adapter, or may have (its notifications were lost or could not be had). Needs no capability.
// One thread.
class AdapterByIndex
{
public:
    // Follows the adapter's changes from now on; nothing is read yet.
    explicit AdapterByIndex(int index);

    // Reads the adapter as it is now. False, with the reason, for an index that no adapter has
    // and for an adapter that is not Ethernet with a hardware address of its own (the loopback is
    // not); what was read before then stands, and the next follow() reads again.
    bool read(QString& error);
    // Reads again when the kernel told of a change of this adapter since the last read; costs
    // one read of the notifications that finds nothing otherwise.
    void follow();

    int index() const { return m_index; }
    // As last read.
    const QString& name() const { return m_name; }
    // As last read; without an IPv4 address the sender's first source address stands in.
    const AdapterAddresses& addresses() const { return m_addresses; }

private:
    // Whether a notification since the last call concerns this adapter, or may have.
    bool notified();
    bool readLink(QString& name, UdpFrameEncoder::Mac& mac, QString& error);
    bool readIpv4(const QString& name, AdapterAddresses& addresses, QString& error);

    int m_index;
    UniqueFd m_notifications; // of links and IPv4 addresses; made before anything is read
    UniqueFd m_questions;     // to the kernel, each answered in full before the next
    std::uint32_t m_sequence = 0;
    bool m_stale = true; // read again at the next follow()
    QString m_name;
    AdapterAddresses m_addresses;
};
