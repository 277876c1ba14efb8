#pragma once

#include <QLoggingCategory>

// Log category of the playback windows.
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
