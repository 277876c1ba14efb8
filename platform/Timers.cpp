/*
 * Hands each timer call to the ThreadContext of the window's owner thread, found through the
 * window table; a stale handle or an ended owner makes the call return false.
 */
#include "Timers.h"

#include "MessageTarget.h"
#include "ThreadContext.h"

namespace {
std::shared_ptr<ThreadContext> ownerOf(Handle target)
{
    const auto object = windowTable().lookup(target);
    return object ? ThreadContext::find(object->ownerThread()) : nullptr;
}
} // namespace

bool setTimer(Handle target, WParam id, Timeout period)
{
    const auto owner = ownerOf(target);
    return owner && owner->setTimer(target, id, period);
}

bool killTimer(Handle target, WParam id)
{
    const auto owner = ownerOf(target);
    return owner && owner->killTimer(target, id);
}
