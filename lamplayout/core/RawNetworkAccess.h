#pragma once

#include <QString>

// Whether this process may open adapters for raw frames (cap_net_raw in its permitted set,
// which root has too; in the program that is the network helper), and the sentence that tells
// the operator how to grant it.
namespace RawNetworkAccess {

bool available();
QString missingRightsText();

} // namespace RawNetworkAccess
