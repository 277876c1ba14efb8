#include "StartupLog.h"

Q_LOGGING_CATEGORY(lcStartup, "corvane.startup")
// Quiet unless asked for (QT_LOGGING_RULES="corvane.startup.companion.debug=true").
Q_LOGGING_CATEGORY(lcCompanion, "corvane.startup.companion", QtInfoMsg)
