/*
 * Defines the close log category, enabled from info messages upward.
 */
#include "SorbeckLog.h"

Q_LOGGING_CATEGORY(lcSorbeckClose, "sorbeck.close", QtInfoMsg)
