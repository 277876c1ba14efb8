#pragma once

#include "Handle.h"

#include <chrono>
#include <cstdint>

// 32-bit id of a thread that uses the message layer; 0 is no thread.
using ThreadId = std::uint32_t;
constexpr ThreadId kNoThread = 0;

using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// One queued message: target window (kNoHandle for a thread message), number, parameters.
struct Message
{
    Handle window = kNoHandle;
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// Time-outs of waits, in milliseconds; kInfinite waits until the wait is satisfied or
// the waiting thread is stopped.
using Timeout = std::chrono::milliseconds;
constexpr Timeout kInfinite = Timeout::max();

enum class PostResult
{
    Posted,
    NoSuchThread, // the receiving thread has ended or never existed
    NoSuchTarget, // the window handle is stale or was never issued
    QueueFull,    // the receiver is not keeping up; the message was not queued
};
