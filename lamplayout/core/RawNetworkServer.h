#pragma once

#include "CaptureBackend.h"
#include "RawNetworkProtocol.h"

#include <QByteArray>

#include <cstdint>
#include <map>
#include <memory>

// The network helper's side: takes the window's requests (RawNetworkProtocol) and does what
// needs raw network access through `backend`. It trusts nothing it is sent: only adapters are
// opened, only the program's own frames go out, only controller replies come back, and at
// most kMaxHandles adapters are open at once. One thread.
class RawNetworkServer
{
public:
    static constexpr std::size_t kMaxHandles = 4;

    // `backend` (not owned) outlives the server.
    explicit RawNetworkServer(CaptureBackend& backend) : m_backend(backend) {}

    // Answers one request.
    QByteArray answer(const QByteArray& request);

    // Answers the requests that arrive on `socket` (a SOCK_SEQPACKET socket) until the other
    // side closes it or it fails.
    void serve(int socket);

private:
    RawNetworkProtocol::Reply open(const RawNetworkProtocol::Request& request);
    RawNetworkProtocol::Reply send(const RawNetworkProtocol::Request& request);
    RawNetworkProtocol::Reply read(const RawNetworkProtocol::Request& request);
    RawNetworkProtocol::Reply askArp(const RawNetworkProtocol::Request& request);
    CaptureHandle* find(std::uint32_t handle) const;

    CaptureBackend& m_backend;
    std::map<std::uint32_t, std::unique_ptr<CaptureHandle>> m_handles;
    std::uint32_t m_nextHandle = 1;
};
