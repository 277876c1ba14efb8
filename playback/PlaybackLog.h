#pragma once

#include <QLoggingCategory>

// "quillet.playback": the playback windows.
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
