#pragma once

#include "Message.h"

#include <memory>
#include <vector>

// A manual- or auto-reset event. An Event is a handle: copies are the same event, a const
// copy can set it, and a waiter keeps what it waits on alive.
// Every member may be called from any thread.
class Event
{
public:
    enum class Reset
    {
        Manual,
        Auto
    };

    explicit Event(Reset reset = Reset::Manual, bool initiallySet = false);

    void set() const;
    void reset() const;
    // Looks without taking: an auto-reset event stays set.
    bool isSet() const;

    bool operator==(const Event& other) const { return m_state == other.m_state; }

private:
    struct State;
    friend struct EventWaits;
    std::shared_ptr<State> m_state;
};

enum class WaitMode
{
    Any,
    All
};

enum class WaitStatus
{
    Signalled, // `index` is the event that ended the wait (wait for any; 0 for all)
    Message,   // a message, sent message or timer tick waits for this thread
    TimedOut,
    Stopped, // the waiting thread was asked to stop
};

struct WaitResult
{
    WaitStatus status = WaitStatus::TimedOut;
    int index = -1;
};

// Waits of the calling thread. A wait that takes an auto-reset event resets it; waiting
// for all takes all of them at once or none. Every wait returns Stopped at once when the
// thread is (or becomes) asked to stop; none of them polls.
WaitResult waitForEvent(const Event& event, Timeout timeout);
WaitResult waitForEvents(const std::vector<Event>& events, WaitMode mode, Timeout timeout);
// As waitForEvents, but also ends with Message when input waits in the thread's queue:
// the worker's loop waits on its queue and its stop events together.
WaitResult waitForEventsOrMessage(const std::vector<Event>& events, WaitMode mode, Timeout timeout);
// Sleeps for `duration`; false when cut short because the thread was asked to stop.
bool interruptibleSleep(Timeout duration);
