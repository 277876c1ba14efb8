#pragma once

class CAdapterInfo;
class CWinPcap;

// Fills the sender's source MAC and IPv4 from the chosen adapter and its destination MAC from
// the controller network's a.b.c.1 (broadcast when that does not answer). Must not run while
// frames are being sent from another thread. Does nothing for an index outside the device list.
void resolveAddresses(CWinPcap& pcap, CAdapterInfo& adapterInfo, int deviceIndex);
