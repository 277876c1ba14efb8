#pragma once

#include "ThreadContext.h"

// Internal to the message layer, on the owner thread: runs one message that another
// thread has sent to a window of this thread and waits on, or every such message.
void runSentMessage(ThreadContext& context, const std::shared_ptr<ThreadContext::Sent>& sent);
void runSentMessages(ThreadContext& context);
