#pragma once

#include "RelayProtocol.h"

#include <QString>

#include <chrono>
#include <optional>

// The sending end of the instance socket, for later instances and outside
// senders. Blocks the calling thread until the reply arrives or `timeout` passes;
// never call it on the thread that runs the InstanceServer it talks to.
namespace RelayClient {

// Sends one request and waits for its reply; nothing when the instance cannot be
// reached, drops the connection or does not answer in time.
std::optional<RelayProtocol::Reply> send(const QString& socketPath, const RelayProtocol::Request& request,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace RelayClient
