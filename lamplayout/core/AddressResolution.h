#pragma once

class CAdapterInfo;
class CWinPcap;

// How long an address resolution waits for the ARP answer of a.b.c.1.
constexpr int kArpWaitMs = 1000;

// Fills the sender's source MAC and IPv4 from the chosen adapter and its destination MAC from
// the controller network's a.b.c.1 (broadcast when that does not answer): ARP is asked on the
// open adapter and waited for up to `arpWaitMs`; with 0 the answer is taken only when it came
// before, so that a send task never waits. Must not run while frames are being sent from
// another thread. Does nothing for an index outside the device list.
void resolveAddresses(CWinPcap& pcap, CAdapterInfo& adapterInfo, int deviceIndex, int arpWaitMs = kArpWaitMs);
