#pragma once

#include "LogCapture.h"

// Messages of the playback log ("quillet.playback") while alive. One at a time.
class PlaybackLogCapture : public LogCapture
{
public:
    PlaybackLogCapture() : LogCapture("quillet.playback") {}
};
