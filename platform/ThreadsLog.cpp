/*
 * Defines the logging category that the thread and message layer logs under.
 */
#include "ThreadsLog.h"

Q_LOGGING_CATEGORY(lcThreads, "platform.threads")
