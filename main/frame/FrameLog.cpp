/*
 * Defines the lcFrame logging category under the name corvane.frame.
 */
#include "FrameLog.h"

Q_LOGGING_CATEGORY(lcFrame, "corvane.frame")
