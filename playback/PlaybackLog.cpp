/*
 * Defines the lcPlayback category the header declares, named quillet.playback.
 */
#include "PlaybackLog.h"

Q_LOGGING_CATEGORY(lcPlayback, "quillet.playback")
