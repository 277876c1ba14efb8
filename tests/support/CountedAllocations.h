#pragma once

#include <functional>

// Memory counted through the allocation functions of a test executable: CountedAllocations.cpp
// replaces operator new and delete for the whole executable, so an executable lists it among
// its own sources only when all it runs may be counted this way. Any thread.
namespace CountedAllocations {

// The most bytes allocated through operator new at once while `work` ran, beyond what was
// allocated before.
long long peakOf(const std::function<void()>& work);

} // namespace CountedAllocations
