/*
 * Defines the logging category that the play workers and item filling write to.
 */
#include "EngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "corvane.engine")
