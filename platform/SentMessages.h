#pragma once

class ThreadContext;

// Internal to the message layer: runs, on the owner thread, every message that other
// threads have sent to its windows and are waiting on.
void runSentMessages(ThreadContext& context);
