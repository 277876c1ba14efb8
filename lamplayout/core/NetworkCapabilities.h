#pragma once

#include <QString>

// The capabilities of the program's processes. Raw network access (cap_net_raw and
// cap_net_admin, from the file or from root) belongs to the network helper alone: main()
// forks the helper first, which keeps those two and nothing else, and the window's process
// then gives up every capability for good before Qt starts, so that no code named through the
// environment (a platform theme, a GTK module) runs with any. Capabilities belong to a thread:
// both calls are made while the process has one thread, so every later thread inherits the
// result.
namespace NetworkCapabilities {

// Gives up every capability of every set (effective, permitted, inheritable, ambient). Where
// the process may (cap_setpcap, as root has), it also empties the bounding set and locks the
// securebits, so that root gains none back by an exec; in every case no_new_privs keeps an
// exec of a program with file capabilities from gaining any. False, with the reason, when a
// capability is left.
bool dropAll(QString* why = nullptr);

// The same, but cap_net_raw and cap_net_admin stay effective and permitted where the process
// had them.
bool keepOnlyNetwork(QString* why = nullptr);

} // namespace NetworkCapabilities
