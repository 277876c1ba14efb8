#pragma once

#include <QString>

// The two capabilities raw sending needs (cap_net_raw, cap_net_admin), held in the effective
// set only while an adapter is being opened: the rest of the program (its Qt plug-ins, its
// dialogs, the lamp-type plug-in) runs without them. The permitted set keeps them for later
// opens. Capabilities belong to a thread: lowerInThisProcess() is called in main before any
// thread starts, so every later thread starts without them.
namespace NetworkCapabilities {

// Removes the two from the effective set of the calling thread; false when they were there
// and could not be removed.
bool lowerInThisProcess();

// True when the two are in the permitted set of the calling thread (they can be raised).
bool permitted();

// True when cap_net_raw is in the effective set of the calling thread.
bool effective();

// Raises the two in the effective set of the calling thread for its lifetime, as far as the
// permitted set allows, and lowers them again at its end.
class Raised
{
public:
    Raised();
    ~Raised();
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool m_raised = false;
};

} // namespace NetworkCapabilities
