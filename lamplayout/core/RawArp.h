#pragma once

#include "CaptureBackend.h"
#include "Clock.h"
#include "UniqueFd.h"

#include <QString>

#include <chrono>
#include <optional>

// ARP on one adapter, named by its index (which stays while the adapter is open, whatever it is called),
// asked from the adapter's own hardware and IPv4 address (as the caller read them for this question) on a
// packet socket of its own bound to that index: it needs cap_net_raw, so in the program it runs in the
// network helper. Only a reply from the address asked, to this adapter's address, is taken as the answer.
// Times are taken from the platform Clock. One thread.
class RawArp
{
public:
    // A request without answer is asked again after this long; asks that do not wait ask no
    // more often either.
    static constexpr std::chrono::milliseconds kAskAgain{250};

    explicit RawArp(int ifindex);

    // Asks who has `target`, from `own`, and waits up to `waitMs` for the answer; with 0 it asks
    // without waiting and answers from the replies to `own` that came in since it asked before.
    // True with the answer in `mac` (from a reply, or from the kernel's neighbour table, which lists
    // the adapter by `nameNow`, when that has it). False at once for an adapter without an IPv4 address.
    bool ask(const AdapterAddresses& own, const QString& nameNow, const UdpFrameEncoder::Ipv4& target,
             int waitMs, UdpFrameEncoder::Mac& mac);

private:
    bool openSocket();
    bool sendRequest(const UdpFrameEncoder::Ipv4& target);
    // Reads what came in without waiting; true when the answer is among it.
    bool takeAnswer(const UdpFrameEncoder::Ipv4& target, UdpFrameEncoder::Mac& mac);

    int m_ifindex;
    AdapterAddresses m_own; // of the question being asked
    QString m_nameNow;      // of the question being asked
    UniqueFd m_socket;
    std::optional<Clock::SteadyTime> m_lastAsked;
};
