#pragma once

#include "Message.h"

// Thread ids and the message queue of each thread.
// A thread gets its id and queue the first time it uses this layer (or when a WorkerThread
// creates it); the queue ends with the thread, and posts to it fail from then on.
// Functions marked "own thread" act on the calling thread's queue.

// The calling thread's id (issued on first use).
ThreadId currentThreadId();
// Whether `thread` is a live thread of this layer.
bool isThreadAlive(ThreadId thread);

// Any thread. Queues a thread message (window kNoHandle). Fails, and says so, when the
// thread has ended or never existed, or when its queue is full.
PostResult postThreadMessage(ThreadId thread, MessageId message, WParam wParam, LParam lParam);

enum class GetResult
{
    Message,  // `message` holds the next message
    Quit,     // WM_QUIT was taken; `message.wParam` is its exit code
    TimedOut, // nothing arrived in time
    Stopped,  // the thread was asked to stop
};

// Own thread. Runs messages sent to this thread's windows by other threads, then takes
// the next posted message, or else a due timer tick (one per timer however late).
// Waits up to `timeout`; wakes at once when the thread is asked to stop.
GetResult getMessage(Message& message, Timeout timeout = kInfinite);

enum class PeekMode
{
    Remove,
    NoRemove
};
// Own thread. As getMessage without waiting; false when nothing is there.
bool peekMessage(Message& message, PeekMode mode = PeekMode::Remove);

// Own thread. Queues WM_QUIT with `exitCode`.
void postQuitMessage(int exitCode);

// Own thread. Whether this thread was asked to stop (WorkerThread::requestStop).
bool stopRequested();
