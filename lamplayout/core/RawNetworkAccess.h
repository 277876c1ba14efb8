#pragma once

#include <QString>

// Whether this process may open adapters for raw frames (cap_net_raw in its effective set,
// which root has too), and the sentence that tells the operator how to grant it.
namespace RawNetworkAccess {

bool available();
QString missingRightsText();

} // namespace RawNetworkAccess
