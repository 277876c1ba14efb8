/*
 * Defines the two logging categories the header declares, under their names.
 */
#include "ViewLog.h"

Q_LOGGING_CATEGORY(lcPlayTest, "corvane.playtest")
Q_LOGGING_CATEGORY(lcView, "corvane.view")
