#pragma once

#include "CaptureBackend.h"
#include "Clock.h"
#include "UniqueFd.h"

#include <QString>

#include <chrono>
#include <optional>

// ARP on one adapter, asked from the adapter's own hardware and IPv4 address (as the caller read
// them for this question) on a packet socket of its own: it needs cap_net_raw, so in the program it runs in
// the network helper. Only a reply from the address asked, to this adapter's address, is taken as the answer.
// Times are taken from the platform Clock. One thread.
class RawArp
{
public:
    // A request without answer is asked again after this long; asks that do not wait ask no
    // more often either.
    static constexpr std::chrono::milliseconds kAskAgain{250};

    explicit RawArp(QString deviceName);

    // Asks who has `target`, from `own`, and waits up to `waitMs` for the answer; with 0 it asks
    // without waiting and answers from the replies to `own` that came in since it asked before.
    // True with the answer in `mac` (from a reply, or from the kernel's neighbour table when that
    // has it). False at once for an adapter without an IPv4 address.
    bool ask(const AdapterAddresses& own, const UdpFrameEncoder::Ipv4& target, int waitMs,
             UdpFrameEncoder::Mac& mac);

private:
    bool openSocket();
    bool sendRequest(const UdpFrameEncoder::Ipv4& target);
    // Reads what came in without waiting; true when the answer is among it.
    bool takeAnswer(const UdpFrameEncoder::Ipv4& target, UdpFrameEncoder::Mac& mac);

    QString m_device;
    AdapterAddresses m_own; // of the question being asked
    UniqueFd m_socket;
    std::optional<Clock::SteadyTime> m_lastAsked;
};
