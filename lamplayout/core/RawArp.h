#pragma once

#include "CaptureBackend.h"

#include <QByteArray>

// The ARP request of the controller network's gateway, on a packet socket of its own: needs
// cap_net_raw, so it runs where the adapter is opened (the network helper process). Blocks
// up to the query's time-out; any thread.
namespace RawArp {

// Asks the query's target on its adapter, from the adapter's own hardware address; a lost
// request is asked again until the time-out. True with the answer's six bytes appended to
// `mac` (from the reply, or from the kernel's neighbour table when that learnt it first).
bool ask(const ArpQuery& query, QByteArray& mac);

} // namespace RawArp
