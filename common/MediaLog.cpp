/*
 * Defines the lcMedia category that the media helpers log through.
 */
#include "MediaLog.h"

Q_LOGGING_CATEGORY(lcMedia, "common.media")
