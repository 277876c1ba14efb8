#pragma once

#include "LiveSnapshot.h"

class CAdapterInfo;
class CWinPcap;

// Live output through the raw frame sender: the send tasks of both receiving devices, the
// blanking frame, the start command and the device probe. None of these opens the adapter:
// the caller does that on the GUI thread. The send tasks run on a pool thread, one at a time;
// the rest run on the GUI thread while no send task runs.
namespace LiveSender {

// One send pass to the online sub-controller, handed to the sender at once; returns its frames
// (0 when the sender is closed or the layout has nothing to send).
int sendFrameOnline(CWinPcap& pcap, const LiveSnapshot& snapshot, int extraDots, bool testColour);
// The current port's bitmap frame to the Wi-Fi debug box; while the destination is still
// broadcast, the addresses are resolved first without waiting for ARP (the frame goes to
// broadcast until the answer has come); true when the frame was sent.
bool sendFrameBox(CWinPcap& pcap, CAdapterInfo& adapterInfo, const LiveSnapshot& snapshot, int extraDots);
// A frame with no bit set for `port`; true when it was sent.
bool sendBlankPort(CWinPcap& pcap, const LiveSnapshot& snapshot, int port);
// The start command alone, resolving the addresses first while the destination is broadcast.
bool sendStartCommand(CWinPcap& pcap, CAdapterInfo& adapterInfo, int deviceIndex);
// Sends the probe and waits up to `timeoutMs` for a sub-controller's reply; true when one came.
bool probeDevice(CWinPcap& pcap, int timeoutMs = 200);

} // namespace LiveSender
