#pragma once

#include "CaptureBackend.h"

// The capture backend on libpcap. Opening an adapter and asking ARP need raw network access
// (cap_net_raw): in the program only its network helper process has it. Without it open()
// fails with CaptureOpenError::NoPermission and no handle is made. Listing needs nothing.
//
// Only an Ethernet adapter of this machine with a hardware address of its own opens, never
// the loopback. The handle keeps to the adapter it opened, by its index, whatever the adapter is
// called later: its addresses are those of that adapter as they are at each request (read again
// when the kernel tells of a change of it), so that frames and ARP follow a change while it is
// open, and ARP goes out on it. It is opened as `options` say (the program never asks for
// promiscuous mode), its capture filter lets in nothing but controller replies, and it reads
// only what arrives.
// A controller's reply carries no address of ours where the Ethernet header would hold it, so
// an adapter is promiscuous only while a probe waits for it, from before the probe goes.
class LibpcapBackend final : public CaptureBackend
{
public:
    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error) override;
    std::unique_ptr<CaptureHandle> open(const QString& name, const CaptureOpenOptions& options,
                                        CaptureOpenError& failure, QString& error) override;
};
